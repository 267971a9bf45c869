/*
 * Runs the grid-pair writer on small input pairs and judges it by the latitude and longitude files
 * left on disk, the screen text, or the way the run ends. A test first puts an input pair on the
 * fixture's channels together with its header and geometry, then picks a window and writes it out,
 * and finally reads the output back as raw bytes or text lines. Expected values come from
 * re-reading the input files apart from those channels, or from constants worked out by hand. The
 * input channels stay open between writes, so a test that changes its input closes them first. The
 * disk-failure test goes round the fixture's write helper and opens new channels for each run.
 */
#include "output/WriteGridPair.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Tables.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::DescribeDifference;
using test::GeometryOf;
using test::InputHeader;
using test::OpenInputPair;
using test::ReadFileBytes;
using test::TempDir;

// Output names are relative (32 characters hold no temporary folder), so each test works in
// its own folder.
class WriteGridPairTest : public ::testing::Test {
 protected:
  // dir_ is declared before previous_, so the folder exists by the time this body enters it. The
  // destructor body leaves the folder again before the members, dir_ among them, are destroyed.
  WriteGridPairTest() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~WriteGridPairTest() override { fs::current_path(previous_); }

  // A sample pair made by the generator, opened on the input channels.
  void UseSample(const std::string& arguments, InputForm kind, std::int32_t nc, std::int32_t nr,
                 float west = -131.0f, float south = 20.0f) {
    // Arguments without a --basename give files called kerno, the name opened below. The column
    // and row counts must repeat what the arguments ask for, because the header is built from nc
    // and nr and not read from the files.
    test::MakeSample(dir_.path(), arguments);
    header_ = InputHeader(nc, nr, west, 0.25f, south, 0.25f);
    geometry_ = GeometryOf(header_);
    input_ = OpenInputPair(channels_, kind, "kerno");
  }

  // Columns and rows are 1-based and inclusive, with row 1 the southernmost, and the edges are the
  // coordinates of the outer nodes. With the default origin and 0.25 spacing, Window(3, 27, 37,
  // 41) runs from -131 + 2 x 0.25 = -130.5 to -124.5 in longitude and from 29 to 30 in latitude.
  ExtractionWindow Window(std::int32_t c1, std::int32_t c2, std::int32_t r1,
                          std::int32_t r2) const {
    ExtractionWindow w;
    w.firstColumn = c1;
    w.lastColumn = c2;
    w.firstRow = r1;
    w.lastRow = r2;
    w.west = geometry_.xmin + static_cast<float>(c1 - 1) * geometry_.dx;
    w.east = geometry_.xmin + static_cast<float>(c2 - 1) * geometry_.dx;
    w.south = geometry_.ymin + static_cast<float>(r1 - 1) * geometry_.dy;
    w.north = geometry_.ymin + static_cast<float>(r2 - 1) * geometry_.dy;
    return w;
  }

  // Runs the writer and closes the outputs as the driver does; returns the screen.
  std::string Write(OutputKind kind, const ExtractionWindow& window, const char* latName,
                    const char* lonName, ShiftUnits units = ShiftUnits::kArcSeconds) {
    // The keyboard stream is empty, so the writer has no answers to read.
    std::istringstream keys;
    std::ostringstream screen;
    {
      Console console(keys, screen);
      InputPair input = input_;
      // The fixture's geometry goes into a copy, so input_ keeps what OpenInputPair returned.
      input.geometry = geometry_;
      const OutputChoice output{&cli::CommandLineOutput(kind), MakeFixedText<32>(latName),
                                MakeFixedText<32>(lonName), units};
      WriteGridPair(console, channels_, input, output, window, statistics_);
    }
    // Closing completes the files before a test reads them and frees both output units for the
    // next Write in the same test.
    channels_[units_.outLat].Close();
    channels_[units_.outLon].Close();
    return screen.str();
  }

  // Input row i (1-based) of both files, read straight from the input pair.
  std::pair<std::vector<float>, std::vector<float>> InputRow(std::int32_t i) {
    std::vector<float> lat(static_cast<std::size_t>(header_.nc));
    std::vector<float> lon(lat.size());
    // These files are separate from channels_, so reading expected rows does not disturb the
    // writer's open input.
    RecordFile latFile, lonFile;
    if (input_.form->form != InputForm::kBinary)
      ADD_FAILURE() << "input rows are read from a binary sample";
    // The name and the record length come from the sample, not from input_'s own files: this works
    // only after UseSample has made a binary kerno pair and while header_ still describes it.
    EXPECT_TRUE(latFile.OpenForReading("kerno.las", BinaryRecordLength(header_.nc)));
    EXPECT_TRUE(lonFile.OpenForReading("kerno.los", BinaryRecordLength(header_.nc)));
    BinaryRowReader reader(header_.nc);
    reader.ReadRow(latFile, i, lat);
    reader.ReadRow(lonFile, i, lon);
    return {lat, lon};
  }

  TempDir dir_;
  fs::path previous_;
  // units_ must stay above channels_, which is initialised from it.
  UnitTable units_;
  Channels channels_{units_};
  GridHeader header_;
  GridGeometry geometry_;
  InputPair input_;
  // Tests of the graphics form fill this by hand: the ranges in those headers are expected to come
  // from here, not from a scan of the rows.
  ShiftStatistics statistics_;
};

// Splits at CR LF and keeps empty lines, which count as records: "a\r\n\r\n" gives "a" and "". A
// tail without CR LF fails the test and is dropped.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a record without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The values of a line of F12.6 fields.
std::vector<float> Fields(const std::string& line) {
  // An empty line passes and gives no values. A length that is no multiple of 12 is reported, and
  // the whole fields before the odd tail are still read.
  EXPECT_EQ(line.size() % 12, 0u) << line;
  std::vector<float> values;
  for (std::size_t p = 0; p + 12 <= line.size(); p += 12)
    values.push_back(std::stof(line.substr(p, 12)));
  return values;
}

// Turns 1-based inclusive columns into a half-open range: 3 to 27 becomes offsets 2 up to but not
// including 27, which is 25 values.
std::vector<float> Slice(const std::vector<float>& row, std::int32_t c1, std::int32_t c2) {
  return std::vector<float>(row.begin() + (c1 - 1), row.begin() + c2);
}

// The way back can match only if each value, written as text with six decimals, reads back as the
// same 32-bit real.
TEST_F(WriteGridPairTest, BinaryToAsciiAndBackIsByteIdenticalButForTheHeaderTexts) {
  UseSample("--columns 31 --rows 7", InputForm::kBinary, 31, 7);
  const ExtractionWindow whole = Window(1, 31, 1, 7);
  Write(OutputKind::kAscii, whole, "copy.laa", "copy.loa");
  const std::vector<std::string> lat = Lines(ReadFileBytes("copy.laa"));
  // Two header lines, then 31 values a row at six to a line: five full lines and one holding the
  // last value, so six lines for each of 7 rows.
  ASSERT_EQ(lat.size(), 2u + 7u * 6u);
  EXPECT_EQ(lat[0], "TERVAL EXTRACTED REGION                                 KESTOV  ");
  EXPECT_EQ(lat[1], "  31   7   1  -131.00000      .25000    20.00000      .25000      .00000");

  // Back to binary, from the ASCII transfer pair just written.
  channels_[units_.inLat].Close();
  channels_[units_.inLon].Close();
  // header_ and geometry_ stay as they are, since the copy covers the same whole grid.
  input_ = OpenInputPair(channels_, InputForm::kAscii, "copy");
  Write(OutputKind::kBinary, whole, "back.las", "back.los");
  for (const char* ext : {".las", ".los"}) {
    std::string original = ReadFileBytes(std::string("kerno") + ext);
    const std::string back = ReadFileBytes(std::string("back") + ext);
    ASSERT_EQ(back.size(), original.size()) << ext;
    EXPECT_EQ(back.substr(0, 64),
              "TERVAL EXTRACTED REGION                                 KESTOV  ");
    // The first 64 bytes are the two texts, 56 and 8 characters. The rest, the header's numbers
    // and every row, must survive both conversions.
    EXPECT_TRUE(back.substr(64) == original.substr(64))
        << ext << ": " << DescribeDifference(original.substr(64), back.substr(64));
  }
}

TEST_F(WriteGridPairTest, AsciiRowsStartAtTheWindowsFirstColumn) {
  struct Case {
    std::int32_t c1, c2;
    std::vector<std::size_t> valuesPerLine;
  };
  const Case cases[] = {
      {157, 181, {6, 6, 6, 6, 1}},  // 25 columns: four full lines and column 181 alone
      {10, 13, {4}},                // narrower than one line
      {30, 53, {6, 6, 6, 6, 0}},    // 24 columns: four full lines and an empty line
  };
  UseSample("--columns 273 --rows 5", InputForm::kBinary, 273, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE("columns " + std::to_string(c.c1) + " to " + std::to_string(c.c2));
    Write(OutputKind::kAscii, Window(c.c1, c.c2, 2, 4), "cut.laa", "cut.loa");
    for (bool latitude : {true, false}) {
      const std::vector<std::string> lines = Lines(ReadFileBytes(latitude ? "cut.laa" : "cut.loa"));
      // For 25 columns this is 2 + 3 x 5 = 17 lines, and 24 columns give 17 too because the empty
      // closing line counts. The four-column window gives 2 + 3 = 5.
      ASSERT_EQ(lines.size(), 2 + 3 * c.valuesPerLine.size()) << c.c1;
      // Runs on through all three rows, so a row that took a line too many or too few would shift
      // every row after it.
      std::size_t line = 2;
      for (std::int32_t i = 2; i <= 4; ++i) {
        const auto input = InputRow(i);
        const std::vector<float> expected =
            Slice(latitude ? input.first : input.second, c.c1, c.c2);
        std::vector<float> got;
        for (std::size_t count : c.valuesPerLine) {
          // Checks the exact width, so a count of 0 asks for a line that is there but empty.
          EXPECT_EQ(lines[line].size(), 12 * count) << "column " << c.c1 << ", line " << line;
          for (float v : Fields(lines[line])) got.push_back(v);
          ++line;
        }
        EXPECT_EQ(got, expected) << "column " << c.c1 << ", row " << i;
      }
    }
  }
}

TEST_F(WriteGridPairTest, BinaryWindowRowsBecomeRecordsFromTwo) {
  UseSample("--columns 30 --rows 45", InputForm::kBinary, 30, 45);
  const ExtractionWindow window = Window(3, 27, 37, 41);
  const std::string screen = Write(OutputKind::kBinary, window, "cut.las", "cut.los");
  EXPECT_EQ(screen,
            "\r\nKESTOV is now creating the 'cut.las' and 'cut.los' files."
            "\r\nThis process may take several minutes."
            "\r\n\r\nBinary files 'cut.las' and 'cut.los' have been created.");
  const std::int64_t length = BinaryRecordLength(25);
  for (bool latitude : {true, false}) {
    const std::string bytes = ReadFileBytes(latitude ? "cut.las" : "cut.los");
    // One header record and five row records, all of the same length.
    ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), 6 * length);
    std::array<std::uint8_t, kBinaryHeaderBytes> head{};
    std::memcpy(head.data(), bytes.data(), head.size());
    EXPECT_EQ(DecodeBinaryHeader(head),
              ExtractedRegionHeader(25, 5, window.west, 0.25f, window.south, 0.25f));
    // The header takes 96 bytes, and what is left of its 104-byte record (4 bytes and 25 values of
    // 4) is filled with zeros.
    EXPECT_EQ(bytes.substr(96, 8), std::string(8, '\0'));
    for (std::int32_t n = 2; n <= 6; ++n) {
      const std::string record = bytes.substr(static_cast<std::size_t>((n - 1) * length),
                                              static_cast<std::size_t>(length));
      EXPECT_EQ(record.substr(0, 4), std::string(4, '\0')) << n;
      // Record 2 holds the window's first row, 37, and record 6 its last, 41, hence n + 35.
      const auto input = InputRow(n + 35);
      const std::vector<float> expected = Slice(latitude ? input.first : input.second, 3, 27);
      std::vector<float> got(25);
      // Skips the record's four leading zero bytes and takes 25 values of 4 bytes in the machine's
      // own float layout.
      std::memcpy(got.data(), record.data() + 4, 100);
      EXPECT_EQ(got, expected) << "record " << n;
    }
  }
}

// An ASCII transfer input read from a row above 1 gives the same output as the binary input.
TEST_F(WriteGridPairTest, AsciiInputSkipsToTheWindowsFirstRow) {
  // Its own base name keeps this pair beside the binary kerno pair that UseSample makes next. Both
  // ask for the same size, so the two forms should carry the same grid.
  test::MakeSample(dir_.path(), "--basename asc --form ascii --columns 40 --rows 9");
  UseSample("--columns 40 --rows 9", InputForm::kBinary, 40, 9);
  const ExtractionWindow window = Window(5, 34, 4, 8);
  Write(OutputKind::kBinary, window, "frombin.las", "frombin.los");
  // The second pair is opened on the same input units, so the first has to be released.
  channels_[units_.inLat].Close();
  channels_[units_.inLon].Close();
  input_ = OpenInputPair(channels_, InputForm::kAscii, "asc");
  Write(OutputKind::kBinary, window, "fromasc.las", "fromasc.los");
  EXPECT_TRUE(ReadFileBytes("fromasc.las") == ReadFileBytes("frombin.las"));
  EXPECT_TRUE(ReadFileBytes("fromasc.los") == ReadFileBytes("frombin.los"));
}

TEST_F(WriteGridPairTest, GraphicsInSecondsOfArc) {
  UseSample("--columns 25 --rows 5", InputForm::kBinary, 25, 5);
  statistics_.arcSeconds.minLat = 0.25f;
  statistics_.arcSeconds.maxLat = 1.5f;
  statistics_.arcSeconds.minLon = -2.875f;
  statistics_.arcSeconds.maxLon = -1.0f;
  statistics_.metres.minLat = 99.0f;  // must not be taken for seconds of arc
  const ExtractionWindow window = Window(1, 25, 1, 5);
  const std::string screen = Write(OutputKind::kGraphics, window, "plot.lag", "plot.log");
  // Looks only at what follows the last CR LF, which is the closing message.
  EXPECT_EQ(screen.substr(screen.rfind("\r\n") + 2),
            "ASCII files 'plot.lag' and 'plot.log' have been created.");
  const std::vector<std::string> lat = Lines(ReadFileBytes("plot.lag"));
  const std::vector<std::string> lon = Lines(ReadFileBytes("plot.log"));
  // The limits are those of the outer nodes: -131 + 24 x 0.25 = -125 in the east and 20 + 4 x 0.25
  // = 21 in the north. Both files share these four lines and differ from the fifth, the range of
  // their own shift.
  const std::vector<std::string> header = {"DSAA", "          25           5",
                                           "   -131.0000   -125.0000", "     20.0000     21.0000"};
  ASSERT_EQ(lat.size(), 10u);
  ASSERT_EQ(lon.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lat.begin(), lat.begin() + 4), header);
  EXPECT_EQ(std::vector<std::string>(lon.begin(), lon.begin() + 4), header);
  EXPECT_EQ(lat[4], "       .2500      1.5000");
  EXPECT_EQ(lon[4], "     -2.8750     -1.0000");
  for (std::int32_t i = 1; i <= 5; ++i) {
    const auto input = InputRow(i);
    // Five header lines take indexes 0 to 4, so input row 1, the southernmost, stands at index 5.
    const std::size_t line = static_cast<std::size_t>(4 + i);
    // A graphics row stays on one line, 25 fields of 12 characters, where the ASCII transfer form
    // breaks after six.
    EXPECT_EQ(lat[line].size(), 300u);
    EXPECT_EQ(Fields(lat[line]), input.first) << i;
    EXPECT_EQ(Fields(lon[line]), input.second) << i;
  }
}

// A constant 1.0-second grid: the window's first row is input row 3, at latitude 40.
TEST_F(WriteGridPairTest, GraphicsInMetresUseTheLatitudeOfTheInputRow) {
  // Row 3 lies at 39.5 + 2 x 0.25 = 40 degrees. Counting rows from the window instead of the grid
  // would put it at 39.5 and change the expected metres.
  header_ = InputHeader(25, 4, -100.0f, 0.25f, 39.5f, 0.25f);
  geometry_ = GeometryOf(header_);
  test::WriteInputPair(InputForm::kBinary, dir_ / "ones", header_, [](std::int32_t, std::int32_t) {
    return std::pair{1.0f, 1.0f};
  });
  input_ = OpenInputPair(channels_, InputForm::kBinary, "ones");
  statistics_.metres.minLat = 30.842953f;
  statistics_.metres.maxLat = 30.869938f;
  statistics_.metres.minLon = 23.400002f;
  statistics_.metres.maxLon = 23.720516f;
  // Differs from the metre range, so a header that took the wrong unit's statistics would show
  // 1.0000.
  statistics_.arcSeconds.minLat = 1.0f;
  Write(OutputKind::kGraphics, Window(2, 11, 3, 4), "ones.lam", "ones.lom", ShiftUnits::kMetres);
  const std::vector<std::string> lat = Lines(ReadFileBytes("ones.lam"));
  const std::vector<std::string> lon = Lines(ReadFileBytes("ones.lom"));
  ASSERT_EQ(lat.size(), 7u);
  ASSERT_EQ(lon.size(), 7u);
  EXPECT_EQ(lat[4], "     30.8430     30.8699");
  EXPECT_EQ(lon[4], "     23.4000     23.7205");
  std::string latRow40, lonRow40;
  for (int k = 0; k < 10; ++k) {
    // The value is cut to 7 significant digits before it is set with six decimals: 30.842953
    // becomes 30.84295 and prints as 30.842950, and 23.720516 prints as 23.720520.
    latRow40 += "   30.842950";
    lonRow40 += "   23.720520";
  }
  EXPECT_EQ(lat[5], latRow40);
  EXPECT_EQ(lon[5], lonRow40);
  // Row 4 lies at 40.25 degrees: a second of arc is 30.844289 m north and 23.633784 m along
  // the parallel on GRS 80; as 32-bit reals 30.84428978 and 23.63378525, written to 7
  // significant digits.
  std::string latRow4025, lonRow4025;
  for (int k = 0; k < 10; ++k) {
    latRow4025 += "   30.844290";
    lonRow4025 += "   23.633790";
  }
  EXPECT_EQ(lat[6], latRow4025);
  EXPECT_EQ(lon[6], lonRow4025);
  // Guards against one conversion factor being used for the whole window.
  EXPECT_NE(lat[6], lat[5]);
}

TEST_F(WriteGridPairTest, ABinaryWindowTooNarrowForItsHeaderEndsTheRunAndWritesNothing) {
  UseSample("--columns 30 --rows 3", InputForm::kBinary, 30, 3);
  // With 22 columns a record has 4 + 22 x 4 = 92 bytes, fewer than the 96 of the header.
  const test::Termination t = test::CaptureTermination(
      [&] { Write(OutputKind::kBinary, Window(1, 22, 1, 3), "n.las", "n.los"); });
  EXPECT_TRUE(t.happened);
  EXPECT_EQ(t.exitStatus, 1);
  EXPECT_NE(t.standardError.find("n.las"), std::string::npos) << t.standardError;
  EXPECT_FALSE(fs::exists("n.las"));
  EXPECT_FALSE(fs::exists("n.los"));
}

// Success is shown only once every byte of both files is written: a disk that fills at any
// write, the last of the longitude file included, ends the run with nothing shown as created
// and nothing left. Each run has channels of its own, as each process has.
TEST_F(WriteGridPairTest, AWriteThatFailsAnywhereEndsTheRunBeforeSuccessIsShown) {
  UseSample("", InputForm::kBinary, 273, 121);
  // Taken after the sample is made and before any output, as the list the folder must return to
  // after each failed run.
  const std::set<std::string> inputs = test::NamesIn(dir_.path());
  struct Case {
    OutputKind kind;
    const char* lat;
    const char* lon;
  };
  const Case cases[] = {{OutputKind::kBinary, "out.las", "out.los"},
                        {OutputKind::kAscii, "out.laa", "out.loa"},
                        {OutputKind::kGraphics, "out.lag", "out.log"}};
  for (const Case& c : cases) {
    int failures = 0;
    bool succeeded = false;
    // Each pass lets one more write through before the failure, until a run gets by untouched. The
    // limit of 16 stops the loop if that never happens, and succeeded then stays false.
    for (std::int64_t n = 1; n <= 16; ++n) {
      SCOPED_TRACE(std::string(c.lat) + ", write " + std::to_string(n) + " fails");
      std::istringstream keys;
      std::ostringstream screen;
      Channels channels(units_);
      const InputPair input = test::OpenInputPair(channels, InputForm::kBinary, "kerno");
      PlanOutputWriteFailure(n);
      const test::Termination t = test::CaptureTermination([&] {
        Console console(keys, screen);
        const OutputChoice output{&cli::CommandLineOutput(c.kind), MakeFixedText<32>(c.lat),
                                  MakeFixedText<32>(c.lon), ShiftUnits::kArcSeconds};
        WriteGridPair(console, channels, input, output, Window(1, 273, 1, 121), statistics_);
        // Closing belongs inside the capture, so that a write made only at Close can fail here
        // too. If success had already been shown by then, the screen check below would catch it.
        channels[units_.outLat].Close();
        channels[units_.outLon].Close();
      });
      // Disarms the planned failure, so it cannot strike a later run.
      PlanOutputWriteFailure(0);
      succeeded = !t.happened;  // the run made fewer than n writes
      if (succeeded) break;
      ++failures;
      EXPECT_EQ(t.exitStatus, 1);
      EXPECT_NE(t.standardError.find("No space left on device"), std::string::npos)
          << t.standardError;
      EXPECT_EQ(screen.str().find("have been created"), std::string::npos) << screen.str();
      EXPECT_EQ(test::NamesIn(dir_.path()), inputs);
    }
    EXPECT_TRUE(succeeded) << c.lat;
    EXPECT_GE(failures, 2) << c.lat;  // a write of each file at least
    EXPECT_TRUE(fs::exists(c.lat) && fs::exists(c.lon)) << c.lat;
    // The next case compares the folder with inputs again, so the files of this successful run
    // have to go.
    fs::remove(c.lat);
    fs::remove(c.lon);
  }
}

}  // namespace
}  // namespace kestov
