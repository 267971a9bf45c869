// What the exports refuse and how they fail. Under a file-size limit (its signal ignored, as
// kestov does, so that the system's write itself fails) the write that fails ends
// the run with exit status 1 and KESTOV's one message (the system's reason, as for every output;
// never the TIFF library's own line), and no file is left, under its final name or a temporary
// one. A datum name must fit an NTv2 name field: 8 bytes of printable ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

TEST(ExportFailures, AFileSizeLimitEndsTheRunWithOneMessageAndNoFile) {
  struct Case {
    const char* input;
    const char* to;
    const char* file;
    int kilobytes;        // the limit
    const char* threads;  // --threads
  };
  // The sample pair gives a .gsb of 528,896 bytes and a .tif of about 41 KB: limits that stop
  // the header, the first rows and the last ones. A grid file's GeoTIFF export fails the same
  // way: its header, its directory, its tiles.
  const Case cases[] = {
      {"kerno", "ntv2", "out.gsb", 0, "1"},
      {"kerno", "ntv2", "out.gsb", 8, "1"},
      {"kerno", "ntv2", "out.gsb", 516, "4"},
      {"kerno", "geotiff", "out.tif", 0, "1"},
      {"kerno", "geotiff", "out.tif", 8, "4"},
      {"kerno", "geotiff", "out.tif", 40, "4"},
      {"kerno.gsb", "geotiff", "out.tif", 0, "1"},
      {"kerno.gsb", "geotiff", "out.tif", 1, "1"},
      {"kerno.gsb", "geotiff", "out.tif", 8, "4"},
      {"kerno.tif", "geotiff", "out.tif", 1, "1"},
      {"kerno.tif", "geotiff", "out.tif", 8, "4"},
      // The pairs: the binary one (133,712 bytes a file) written record by record, the text ones
      // in lines on one thread and in pieces on several.
      {"kerno", "binary", "out.las", 0, "1"},
      {"kerno", "binary", "out.las", 8, "1"},
      {"kerno", "binary", "out.las", 128, "4"},
      {"kerno", "ascii", "out.laa", 0, "1"},
      {"kerno", "ascii", "out.laa", 8, "1"},
      {"kerno", "ascii", "out.laa", 8, "4"},
      {"kerno", "graphics", "out.lag", 8, "1"},
      {"kerno", "graphics", "out.lag", 8, "4"},
  };
  TempDir run;
  MakeSample(run.path(), "");
  for (const char* to : {"ntv2", "geotiff"}) {
    ASSERT_EQ(
        RunKestovArguments(run.path(), {"convert", "kerno", "--to", to, "-o", "kerno"}).exitStatus,
        0);
  }
  const std::set<std::string> before = NamesIn(run.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " to " + c.to + " under " + std::to_string(c.kilobytes) +
                 " KiB on " + c.threads + " threads");
    // The limit holds for kestov alone; its messages go through a pipe, which no limit stops.
    const ProcessResult result = RunCommand(
        run.path(), "(ulimit -f " + std::to_string(c.kilobytes) +
                        " && exec '" KESTOV_BINARY "' convert " + c.input + " --to " + c.to +
                        " -o out --threads " + c.threads + ") 2>&1 | cat; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(result.exitStatus, 1);
    const std::string said =
        "kestov: write failed on file '" + std::string(c.file) + "': File too large\n";
    // Where both files of a pair fail on several threads, either may be the one named.
    std::string other = said;
    if (std::string_view(c.threads) != "1" && other.find(".la") != std::string::npos) {
      other[other.find(".la") + 2] = 'o';
    }
    EXPECT_TRUE(result.standardOutput == said || result.standardOutput == other)
        << result.standardOutput;
    EXPECT_EQ(NamesIn(run.path()), before);
  }
}

TEST(ExportFailures, DatumNamesAreEightBytesOfPrintableAscii) {
  struct Case {
    std::string option;
    std::string name;
    std::string message;  // empty: accepted
  };
  const std::string tooLong = ": at most 8 bytes (an NTv2 name field holds 8)";
  const std::string notAscii = ": printable ASCII characters only (an NTv2 name field)";
  const Case cases[] = {
      {"--source-datum", "ABCDEFGH", ""},
      {"--target-datum", "A B~", ""},
      {"--source-datum", "ABCDEFGHI", tooLong},
      {"--target-datum", "\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89",
       tooLong},                                                         // 5 characters, 10 bytes
      {"--source-datum", "\xc3\x89\xc3\x89\xc3\x89\xc3\x89", notAscii},  // 8 bytes
      {"--target-datum", "A\tB", notAscii},
      {"--source-datum", "A\x7f", notAscii},
  };
  TempDir run;
  MakeSample(run.path(), "--columns 30 --rows 9");
  const std::set<std::string> before = NamesIn(run.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.name);
    const ProcessResult result = RunKestovArguments(
        run.path(), {"convert", "kerno", "--to", "ntv2", "-o", "out", c.option, c.name, "--quiet"});
    if (c.message.empty()) {
      EXPECT_EQ(result.exitStatus, 0) << result.standardError;
      EXPECT_NE(ReadFileBytes(run / "out.gsb").find(c.name), std::string::npos);
      std::filesystem::remove(run / "out.gsb");
    } else {
      EXPECT_EQ(result.exitStatus, 2);
      EXPECT_EQ(result.standardError, "kestov: " + c.option + c.message + "\n");
    }
    EXPECT_EQ(NamesIn(run.path()), before);
  }
}

}  // namespace
}  // namespace kestov::test
