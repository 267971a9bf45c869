// Header texts and file names are bytes, whatever they hold: JSON carries them as valid
// UTF-8 (bytes that are not UTF-8 read as Latin-1), the picture's title is drawn from the same
// text, and an exception that no code handles (memory exhausted) takes the one failure path.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KESTOV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTOV_TEST_ASAN 1
#endif
#endif

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

// A 2 x 2 ASCII transfer pair whose header line 1 holds exactly these 56 + 8 bytes.
void WriteAsciiPair(const fs::path& folder, const std::string& basename,
                    const std::string& identification, const std::string& software) {
  ASSERT_EQ(identification.size(), 56u);
  ASSERT_EQ(software.size(), 8u);
  const std::string bytes =
      identification + software +
      "\r\n   2   2   1      .00000     1.00000      .00000     1.00000      .00000\r\n"
      "     .000000    1.000000\r\n     .000000     .000000\r\n";
  WriteFileBytes(folder / (basename + ".laa"), bytes);
  WriteFileBytes(folder / (basename + ".loa"), bytes);
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(AnyBytes, InfoJsonCarriesHeaderTextsAndNamesAsUtf8) {
  struct Case {
    const char* what;
    std::string basename;
    std::string identification;  // 56 bytes
    std::string software;        // 8 bytes
    std::string jsonName;        // the latitude file as JSON gives it
    std::string jsonIdentification;
    std::string jsonSoftware;
  };
  const std::string a55(55, 'a');
  const Case cases[] = {
      {"a Latin-1 byte", "u", Padded("\xfc", 56), Padded("", 8), "u.laa", "\xc3\xbc", ""},
      {"UTF-8 kept as it is", "u", Padded("R\xc3\xa9gion \xe2\x82\xac", 56), Padded("K\xc3\xa9", 8),
       "u.laa", "R\xc3\xa9gion \xe2\x82\xac", "K\xc3\xa9"},
      {"a character cut at byte 56", "u", a55 + "\xc3", Padded("\xa9", 8), "u.laa",
       a55 + "\xc3\x83", "\xc2\xa9"},
      {"a name that is not UTF-8", "\xe9t\xe9", Padded("plain", 56), Padded("", 8),
       "\xc3\xa9t\xc3\xa9.laa", "plain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    WriteAsciiPair(run.path(), c.basename, c.identification, c.software);
    const std::set<std::string> before = NamesIn(run.path());
    const ProcessResult result =
        RunKestovArguments(run.path(), {"info", c.basename, "--json", "--report", "r.inf"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    nlohmann::json json;
    ASSERT_NO_THROW(json = nlohmann::json::parse(result.standardOutput)) << result.standardOutput;
    EXPECT_EQ(json["files"]["latitude"], c.jsonName);
    EXPECT_EQ(json["identification"], c.jsonIdentification);
    EXPECT_EQ(json["software"], c.jsonSoftware);
    std::set<std::string> expected = before;
    expected.insert("r.inf");
    EXPECT_EQ(NamesIn(run.path()), expected);
    // diff --json names the grids by their files.
    const ProcessResult diff =
        RunKestovArguments(run.path(), {"diff", c.basename, c.basename, "--json"});
    ASSERT_EQ(diff.exitStatus, 0) << diff.standardError;
    ASSERT_NO_THROW(json = nlohmann::json::parse(diff.standardOutput)) << diff.standardOutput;
    EXPECT_NE(json["a"]["grid"].get<std::string>().find(c.jsonName), std::string::npos)
        << json["a"]["grid"];
  }
}

// An NTv2 file whose sub-grid name is not UTF-8, under a name that is not either.
TEST(AnyBytes, GridFileJsonCarriesNamesAsUtf8) {
  TempDir run;
  MakeSample(run.path(), "--columns 30 --rows 9");
  ASSERT_EQ(
      RunKestovArguments(run.path(), {"convert", "kerno", "--to", "ntv2", "-o", "\xe9"}).exitStatus,
      0);
  std::string bytes = ReadFileBytes(run / "\xe9.gsb");
  // SUB_NAME: the value of the first record after the 11 of the overview.
  ASSERT_EQ(bytes.substr(11 * 16, 8), "SUB_NAME");
  bytes.replace(11 * 16 + 8, 8, "\xc9T\xc9 \xe2\x82  ");
  WriteFileBytes(run / "\xe9.gsb", bytes);
  const ProcessResult result = RunKestovArguments(run.path(), {"info", "\xe9.gsb", "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  nlohmann::json json;
  ASSERT_NO_THROW(json = nlohmann::json::parse(result.standardOutput)) << result.standardOutput;
  EXPECT_EQ(json["file"], "\xc3\xa9.gsb");
  EXPECT_EQ(json["subGrids"][0]["name"], "\xc3\x89T\xc3\x89 \xc3\xa2\xc2\x82");
}

// The picture's pixels, or none when the file is not a PNG.
std::vector<std::uint32_t> PixelsOf(const fs::path& png, int& width) {
  std::vector<std::uint32_t> pixels;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      pixels.insert(pixels.end(), row, row + width);
    }
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// The title drawn from a Latin-1 byte is the title drawn from the same character in UTF-8, and
// it is there (not a blank picture).
TEST(AnyBytes, ThePictureTitleIsDrawnFromTheSameText) {
  TempDir run;
  WriteAsciiPair(run.path(), "latin", Padded("Z\xfcrich", 56), Padded("", 8));
  WriteAsciiPair(run.path(), "utf8", Padded("Z\xc3\xbcrich", 56), Padded("", 8));
  for (const char* name : {"latin", "utf8"}) {
    const ProcessResult result =
        RunKestovArguments(run.path(), {"plot", name, "-o", std::string(name) + ".png"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  }
  EXPECT_EQ(ReadFileBytes(run / "latin.png"), ReadFileBytes(run / "utf8.png"));
  int width = 0;
  const std::vector<std::uint32_t> pixels = PixelsOf(run / "latin.png", width);
  ASSERT_FALSE(pixels.empty());
  // The title stands in the band above the panels.
  int dark = 0;
  for (int y = 10; y < 36; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) < 0x404040) ++dark;
    }
  }
  EXPECT_GT(dark, 20) << "no title drawn";
}

// A grid whose rows need more memory than the process may have: the allocation's exception
// ends the run with one message and exit status 1, and the report begun is removed.
TEST(AnyBytes, MemoryExhaustedEndsTheRunThroughTheFailurePath) {
#ifdef KESTOV_TEST_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  TempDir run;
  // 100 million columns in 2 rows: records of 400 MB, in files that hold them without using the
  // disk (sparse). A row of each file is held at once: 800 MB, beyond the limit of 768 MiB.
  const std::int32_t nc = 100000000;
  const std::int64_t recordLength = 4 * (std::int64_t{nc} + 1);
  std::string header = Padded("WIDE", 56) + Padded("TEST", 8);
  auto put = [&header](std::uint32_t word) {
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(word >> (8 * i)));
  };
  put(static_cast<std::uint32_t>(nc));
  put(2);
  put(1);
  put(0);            // west edge 0
  put(0x358637BDu);  // spacing 1e-6 degrees
  put(0);            // south edge 0
  put(0x3F800000u);  // spacing 1 degree
  put(0);            // angle
  for (const char* name : {"wide.las", "wide.los"}) {
    WriteFileBytes(run / name, header);
    fs::resize_file(run / name, static_cast<std::uintmax_t>(3 * recordLength));
  }
  const std::set<std::string> before = NamesIn(run.path());
  const std::string limit = "ulimit -v 786432 && exec '" + std::string(KESTOV_BINARY) + "'";
  struct Case {
    const char* what;
    std::string command;
  };
  const Case cases[] = {
      {"the command line", limit + " info wide --json --report r.inf"},
      {"the dialogue writing a report",
       "printf '\\n\\nB\\nwide\\n\\nI\\n\\n\\n\\n' | { " + limit + "; }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult result = RunCommand(run.path(), c.command);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "KESTOV: the run failed: out of memory\n");
    EXPECT_EQ(NamesIn(run.path()), before);
  }
}

}  // namespace
}  // namespace kestov::test
