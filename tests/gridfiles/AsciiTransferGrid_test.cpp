/*
 * Checks the ASCII transfer form of a shift grid, a .laa and a .loa text file, against literal
 * text and by reading written grids back. MakeGrid fills a MemoryGrid, WriteAsciiPair puts it on
 * disk, and the reading tests open the pair, some after editing its bytes, and compare rows with
 * the grid in memory. An AsciiPairReader is positioned on a row first and then reads the rows that
 * follow in order. Calls that may end the program run inside test::CaptureTermination, which hands
 * back exit status and standard error.
 */
#include "gridfiles/AsciiTransferGrid.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gridfiles/BinaryGrid.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::CollectingSink;

// A grid held in memory: the header and both components, row by row (row 1 first).
struct MemoryGrid {
  GridHeader header;
  std::vector<float> lat;  // nr x nc values
  std::vector<float> lon;
  float& Lat(std::int32_t i, std::int32_t k) { return lat[Index(i, k)]; }
  float& Lon(std::int32_t i, std::int32_t k) { return lon[Index(i, k)]; }
  // Maps 1-based row and column to a 0-based position: with 13 columns, row 4 column 1 is at 3 *
  // 13 + 0 = 39. The header must be set before any access, because nc is the row stride.
  std::size_t Index(std::int32_t i, std::int32_t k) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(header.nc) +
           static_cast<std::size_t>(k - 1);
  }
};

// Shifts that are multiples of 1/64 below 10 in magnitude: F12.6 carries them exactly.
MemoryGrid MakeGrid(std::int32_t nc, std::int32_t nr) {
  MemoryGrid g;
  g.header = ExtractedRegionHeader(nc, nr, -131.0f, 0.25f, 20.0f, 0.25f);
  g.lat.resize(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr));
  g.lon.resize(g.lat.size());
  for (std::int32_t i = 1; i <= nr; ++i) {
    for (std::int32_t k = 1; k <= nc; ++k) {
      // Tests rely on literal results of this formula: row 1 column 1 gives 12 - 300 = -288, over
      // 64 = -4.5, and row 4 column 1 gives 27 - 300 = -273, over 64 = -4.265625. The remainder
      // keeps the numerator within -300 to 299, and 1/64 is 0.015625, so six decimals are enough.
      g.Lat(i, k) = static_cast<float>((k * 7 + i * 5) % 600 - 300) / 64.0f;
      g.Lon(i, k) = static_cast<float>(-((k * 3 + i * i * 11) % 600)) / 64.0f;
    }
  }
  return g;
}

// Writes the grid as an ASCII transfer pair basename.laa / basename.loa.
void WriteAsciiPair(const test::TempDir& dir, const std::string& basename, const MemoryGrid& g) {
  TextOutputFile lat, lon;
  lat.Create((dir / (basename + ".laa")).string());
  lon.Create((dir / (basename + ".loa")).string());
  WriteAsciiHeader(lat, g.header);
  WriteAsciiHeader(lon, g.header);
  const auto nc = static_cast<std::size_t>(g.header.nc);
  for (std::size_t i = 0; i < static_cast<std::size_t>(g.header.nr); ++i) {
    WriteAsciiRow(lat, std::span<const float>(g.lat).subspan(i * nc, nc));
    WriteAsciiRow(lon, std::span<const float>(g.lon).subspan(i * nc, nc));
  }
  lat.Commit();
  lon.Commit();
}

// Splits at CR LF, which each line must end with, as the writer leaves it. Two pairs in a row give
// an empty line, and the pair that closes the file adds no line after it.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", from);
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// A row takes nc / 6 + 1 lines of up to six 12-character values. When nc is a multiple of 6 the
// last line is empty: 12 columns give 72, 72 and 0 characters, 13 give 72, 72 and 12.
TEST(AsciiTransferLayout, RowShapes) {
  struct Case {
    std::int32_t nc;
    std::vector<std::size_t> lineLengths;
  };
  const Case cases[] = {
      {5, {60}}, {6, {72, 0}}, {7, {72, 12}}, {12, {72, 72, 0}}, {13, {72, 72, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiLinesPerRow(c.nc), static_cast<std::int64_t>(c.lineLengths.size())) << c.nc;
    std::vector<float> row;
    for (std::int32_t k = 1; k <= c.nc; ++k) row.push_back(static_cast<float>(k) + 0.25f);
    CollectingSink sink;
    WriteAsciiRow(sink, row);
    std::vector<std::size_t> lengths;
    for (const auto& r : sink.records) lengths.push_back(r.size());
    EXPECT_EQ(lengths, c.lineLengths) << c.nc;
  }
  EXPECT_EQ(AsciiLinesPerRow(273), 46);

  CollectingSink sink;
  // These values pin the number format: no zero before the point, and seven significant digits
  // followed by zeros, so 12.345678 becomes 12.345680 and -123.456789 becomes -123.456800. The
  // seventh value starts a second line.
  const std::vector<float> row{1.25f, -0.5f, 0.0f, 12.345678f, -123.456789f, 0.000001f, -3.0f};
  WriteAsciiRow(sink, row);
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0],
            "    1.250000    -.500000     .000000   12.345680 -123.456800     .000001");
  EXPECT_EQ(sink.records[1], "   -3.000000");
}

TEST(AsciiTransferLayout, HeaderLines) {
  CollectingSink sink;
  WriteAsciiHeader(sink, ExtractedRegionHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f));
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0], "TERVAL EXTRACTED REGION" + std::string(33, ' ') + "KESTOV  ");
  EXPECT_EQ(sink.records[1],
            "  25   5   1  -131.00000      .25000    20.00000      .25000      .00000");
}

TEST(AsciiTransferReading, HeaderLinesReadBack) {
  test::TempDir dir;
  MemoryGrid g = MakeGrid(25, 5);
  g.header.identification = MakeFixedText<56>("  leading blanks kept, trailing too");
  g.header.software = MakeFixedText<8>("ab cd");
  WriteAsciiPair(dir, "grid", g);
  TextInputFile file;
  ASSERT_TRUE(file.Open((dir / "grid.laa").string()));
  GridHeader h;
  // These fields start with values the file does not hold (there nz is 1 and the angle 0), so the
  // final comparison passes only if the two readers overwrite them.
  h.identification = MakeFixedText<56>("x");
  h.software = MakeFixedText<8>("x");
  h.nz = 7;
  h.angle = 3.0f;
  ReadAsciiHeaderLine1(file, h.identification, h.software);
  ASSERT_TRUE(ReadAsciiHeaderLine2(file, h));
  EXPECT_EQ(h, g.header);
}

TEST(AsciiTransferReading, UnreadableSecondHeaderLineIsReportedNotFatal) {
  test::TempDir dir;
  const char* const cases[] = {
      "TITLE\r\n",  // no line 2
      "TITLE\r\n  25   5   1  -131.00000      .25000    20.0000x      .25000      .00000\r\n",
      "TITLE\r\n  2.   5   1\r\n",              // I4 with a point
      "TITLE\r\n  25   5   1     1.0E+99\r\n",  // beyond a 32-bit real
  };
  for (const char* bytes : cases) {
    test::WriteFileBytes(dir / "bad.laa", bytes);
    TextInputFile file;
    ASSERT_TRUE(file.Open((dir / "bad.laa").string()));
    Identification identification{};
    Software software{};
    GridHeader h;
    bool ok = true;
    const auto ended = test::CaptureTermination([&] {
      ReadAsciiHeaderLine1(file, identification, software);
      ok = ReadAsciiHeaderLine2(file, h);
    });
    EXPECT_FALSE(ended.happened) << bytes;
    EXPECT_FALSE(ok) << bytes;
  }
}

TEST(AsciiTransferReading, EmptyFileOrBadRowEndsTheRun) {
  test::TempDir dir;
  WriteAsciiPair(dir, "grid", MakeGrid(13, 2));
  std::string bytes = test::ReadFileBytes(dir / "grid.laa");
  struct Case {
    const char* what;
    std::string content;
  };
  // The closing CR LF starts at size - 2, so a backward search from size - 3 finds the pair before
  // it; 2 more is the start of the last line, which holds value 13 of row 2.
  const std::size_t lastLine = bytes.rfind("\r\n", bytes.size() - 3) + 2;
  const Case cases[] = {
      {"empty file", ""},
      {"last line missing", bytes.substr(0, lastLine)},
      {"bad value", bytes.substr(0, lastLine) + "     1.0x000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(dir / "cut.laa", c.content);
    test::WriteFileBytes(dir / "cut.loa", c.content);
    TextInputFile lat, lon;
    ASSERT_TRUE(lat.Open((dir / "cut.laa").string()));
    ASSERT_TRUE(lon.Open((dir / "cut.loa").string()));
    std::vector<float> latRow(13), lonRow(13);
    const auto ended = test::CaptureTermination([&] {
      Identification identification{};
      Software software{};
      ReadAsciiHeaderLine1(lat, identification, software);
      AsciiPairReader reader(lat, lon, 13);
      reader.PositionAt(2);
      reader.ReadRow(latRow, lonRow);
    });
    EXPECT_TRUE(ended.happened) << c.what;
    EXPECT_EQ(ended.exitStatus, 1) << c.what;
    // Both files get the same damage, yet the message must contain 'cut.la', which the longitude
    // name cut.loa does not: the latitude file is the one reported.
    EXPECT_NE(ended.standardError.find("cut.la"), std::string::npos) << c.what;
  }
}

// Rows are read as their layout says, or the run ends naming the file and the line. The grid
// has 12 columns, so each row is two full lines and the empty line that ends it: lines 3-5 hold
// row 1, 6-8 row 2, 9-11 row 3.
TEST(AsciiTransferReading, RowsAreReadAsTheirLayoutSaysOrRefused) {
  using LineList = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(LineList&)> edit;  // applied to the lines of the latitude file
    std::int32_t firstRow;                // where reading starts
    const char* error;                    // empty: every row reads back as written
    const char* lineEnd = "\r\n";
  };
  const Case cases[] = {
      {"as written", [](LineList&) {}, 1, ""},
      {"LF line ends", [](LineList&) {}, 1, "", "\n"},
      {"trailing blanks trimmed",
       [](LineList& l) {
         // On an empty line find_last_not_of gives npos, and npos + 1 wraps to 0, so erase leaves
         // the line empty.
         for (std::string& line : l) line.erase(line.find_last_not_of(' ') + 1);
       },
       1, ""},
      {"blanks on the row-end line", [](LineList& l) { l[4] = "      \t "; }, 1, ""},
      {"row-end lines missing",
       [](LineList& l) {
         l.erase(l.begin() + 10);
         l.erase(l.begin() + 7);
         l.erase(l.begin() + 4);
       },
       1, "line 5: an empty line expected (the end of a row), 6 values found"},
      // Value 1 of row 1 is -4.5; the fast field reader leaves an exponent to the general one.
      {"exponent form", [](LineList& l) { l[2].replace(0, 12, "  -4.500E+00"); }, 1, ""},
      {"blank line after the header", [](LineList& l) { l.insert(l.begin() + 2, ""); }, 1,
       "line 3: 6 values expected, 0 found"},
      {"last value missing", [](LineList& l) { l[3].resize(60); }, 1,
       "line 4: 6 values expected, 5 found"},
      {"blank field inside", [](LineList& l) { l[2].replace(12, 12, 12, ' '); }, 1,
       "line 3: 6 values expected, 5 found"},
      {"seventh value", [](LineList& l) { l[5] += "    1.000000"; }, 1,
       "line 6: 6 values expected, 7 found"},
      {"value moved into the next columns",
       [](LineList& l) {
         // Value 2 is blanked and a seventh field added, so the count is still six; counting alone
         // would not notice this, only a check of the columns does.
         l[6] = l[6].substr(0, 12) + std::string(12, ' ') + l[6].substr(24) + "    1.000000";
       },
       1, "line 7: 6 values expected, 6 values found, not all in their columns"},
      {"file cut inside row 3", [](LineList& l) { l.resize(9); }, 1,
       "line 10: 6 values expected, the end of the file found"},
      {"not a number", [](LineList& l) { l[8].replace(0, 12, "   1.0x00000"); }, 1,
       "line 9: value 1 is not a number"},
      // A malformed line in the rows before the window ends the run as well.
      {"malformed line skipped", [](LineList& l) { l[3].resize(60); }, 3,
       "line 4: 6 values expected, 5 found"},
  };
  test::TempDir dir;
  const MemoryGrid g = MakeGrid(12, 3);
  WriteAsciiPair(dir, "grid", g);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineList lines = Lines(test::ReadFileBytes(dir / "grid.laa"));
    c.edit(lines);
    std::string bytes;
    for (const std::string& line : lines) bytes += line + c.lineEnd;
    // Only the latitude file is edited. The longitude file stays as written, so the messages name
    // edited.laa and the row check compares latitudes alone.
    test::WriteFileBytes(dir / "edited.laa", bytes);
    TextInputFile lat, lon;
    ASSERT_TRUE(lat.Open((dir / "edited.laa").string()));
    ASSERT_TRUE(lon.Open((dir / "grid.loa").string()));
    std::vector<float> latRow(12), lonRow(12);
    const auto ended = test::CaptureTermination([&] {
      AsciiPairReader reader(lat, lon, 12);
      reader.PositionAt(c.firstRow);
      for (std::int32_t i = c.firstRow; i <= 3; ++i) {
        reader.ReadRow(latRow, lonRow);
        for (std::int32_t k = 1; k <= 12; ++k) {
          ASSERT_EQ(latRow[static_cast<std::size_t>(k - 1)], g.lat[g.Index(i, k)]) << i;
        }
      }
    });
    if (*c.error == '\0') {
      EXPECT_FALSE(ended.happened) << ended.standardError;
    } else {
      EXPECT_EQ(ended.exitStatus, 1);
      EXPECT_EQ(ended.standardError, std::string("KESTOV: read failed on file '") +
                                         (dir / "edited.laa").string() + "': " + c.error + "\n");
    }
  }
}

TEST(AsciiTransferReading, PositioningSkipsWholeRowsByLines) {
  test::TempDir dir;
  const MemoryGrid g = MakeGrid(13, 5);
  WriteAsciiPair(dir, "grid", g);
  // Row 4 begins after 2 header lines and 3 rows of 3 lines.
  const auto lines = Lines(test::ReadFileBytes(dir / "grid.laa"));
  ASSERT_EQ(lines.size(), 2u + 5 * 3);
  EXPECT_EQ(lines[11].substr(0, 12), "   -4.265625");
  EXPECT_EQ(g.lat[g.Index(4, 1)], -4.265625f);

  TextInputFile lat, lon;
  ASSERT_TRUE(lat.Open((dir / "grid.laa").string()));
  ASSERT_TRUE(lon.Open((dir / "grid.loa").string()));
  AsciiPairReader reader(lat, lon, 13);
  std::vector<float> latRow(13), lonRow(13);
  // Each pass reads on to row 5, the end of the files, so the next PositionAt has to go back: from
  // the end to row 1, then from the end to row 5.
  for (std::int32_t first : {4, 1, 5}) {  // rewinds each time
    reader.PositionAt(first);
    for (std::int32_t i = first; i <= 5; ++i) {
      reader.ReadRow(latRow, lonRow);
      for (std::int32_t k = 1; k <= 13; ++k) {
        ASSERT_EQ(latRow[static_cast<std::size_t>(k - 1)], g.lat[g.Index(i, k)]) << i << "," << k;
        ASSERT_EQ(lonRow[static_cast<std::size_t>(k - 1)], g.lon[g.Index(i, k)]) << i << "," << k;
      }
    }
  }
}

TEST(AsciiTransferReading, EmptyLineOfAFullRowIsWrittenAndRead) {
  test::TempDir dir;
  const MemoryGrid g = MakeGrid(6, 3);
  WriteAsciiPair(dir, "six", g);
  const auto lines = Lines(test::ReadFileBytes(dir / "six.laa"));
  ASSERT_EQ(lines.size(), 8u);  // 2 + 3 x 2, the file ending with an empty line
  for (std::size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(lines[2 + 2 * row].size(), 72u);
    EXPECT_EQ(lines[3 + 2 * row], "");
  }
  TextInputFile lat, lon;
  ASSERT_TRUE(lat.Open((dir / "six.laa").string()));
  ASSERT_TRUE(lon.Open((dir / "six.loa").string()));
  AsciiPairReader reader(lat, lon, 6);
  std::vector<float> latRow(6), lonRow(6);
  for (std::int32_t first : {1, 3}) {
    reader.PositionAt(first);
    for (std::int32_t i = first; i <= 3; ++i) {
      reader.ReadRow(latRow, lonRow);
      for (std::int32_t k = 1; k <= 6; ++k) {
        ASSERT_EQ(latRow[static_cast<std::size_t>(k - 1)], g.lat[g.Index(i, k)]) << i;
      }
    }
  }
  // Every line was consumed, the last empty line included.
  std::string_view rest;
  // Holds only if ReadRow took the empty line behind row 3 as well; a reader that stopped at the
  // sixth value would leave it for this call.
  EXPECT_FALSE(lat.NextRecord(rest));
}

// Expects exact equality after each stage. With 29 columns a binary record has 120 bytes, and a
// row of text has four full lines and one of five values.
TEST(GridRoundTrip, BinaryToMemoryToAsciiToMemory) {
  test::TempDir dir;
  const MemoryGrid original = MakeGrid(29, 4);
  const std::int32_t nc = original.header.nc;
  const std::int32_t nr = original.header.nr;
  const auto ncSize = static_cast<std::size_t>(nc);
  {
    RecordFile lat, lon;
    lat.Create((dir / "trip.las").string(), BinaryRecordLength(nc));
    lon.Create((dir / "trip.los").string(), BinaryRecordLength(nc));
    BinaryGridWriter writer(nc);
    writer.WriteHeader(lat, original.header);
    writer.WriteHeader(lon, original.header);
    for (std::int32_t i = 1; i <= nr; ++i) {
      const std::size_t at = original.Index(i, 1);
      // Record 1 is the header, so row i goes to record i + 1. WriteRow takes the record number,
      // while ReadRow further down takes the row number.
      writer.WriteRow(lat, i + 1, std::span<const float>(original.lat).subspan(at, ncSize));
      writer.WriteRow(lon, i + 1, std::span<const float>(original.lon).subspan(at, ncSize));
    }
    lat.Commit();
    lon.Commit();
  }

  MemoryGrid fromBinary;
  {
    RecordFile lat, lon;
    // The record length depends on nc, which a reader learns only from the header. So the header
    // is read with a provisional length of 256, and the files are opened anew with the real length
    // before the rows are read.
    ASSERT_TRUE(lat.OpenForReading((dir / "trip.las").string(), 256));
    ASSERT_TRUE(lon.OpenForReading((dir / "trip.los").string(), 256));
    fromBinary.header = ReadBinaryHeader(lat);
    EXPECT_EQ(fromBinary.header, original.header);
    EXPECT_EQ(ReadBinaryHeader(lon), original.header);
    ASSERT_TRUE(lat.OpenForReading((dir / "trip.las").string(), BinaryRecordLength(nc)));
    ASSERT_TRUE(lon.OpenForReading((dir / "trip.los").string(), BinaryRecordLength(nc)));
    BinaryRowReader latReader(nc), lonReader(nc);
    fromBinary.lat.resize(original.lat.size());
    fromBinary.lon.resize(original.lon.size());
    for (std::int32_t i = 1; i <= nr; ++i) {
      const std::size_t at = original.Index(i, 1);
      latReader.ReadRow(lat, i, std::span<float>(fromBinary.lat).subspan(at, ncSize));
      lonReader.ReadRow(lon, i, std::span<float>(fromBinary.lon).subspan(at, ncSize));
    }
  }
  EXPECT_EQ(fromBinary.lat, original.lat);
  EXPECT_EQ(fromBinary.lon, original.lon);

  WriteAsciiPair(dir, "trip", fromBinary);
  TextInputFile lat, lon;
  ASSERT_TRUE(lat.Open((dir / "trip.laa").string()));
  ASSERT_TRUE(lon.Open((dir / "trip.loa").string()));
  GridHeader h;
  ReadAsciiHeaderLine1(lat, h.identification, h.software);
  ASSERT_TRUE(ReadAsciiHeaderLine2(lat, h));
  EXPECT_EQ(h, original.header);
  AsciiPairReader reader(lat, lon, nc);
  // Header lines were read from the latitude file only, so the two files stand at different places
  // here; PositionAt brings both to row 1.
  reader.PositionAt(1);
  std::vector<float> fromAsciiLat, fromAsciiLon;
  std::vector<float> latRow(ncSize), lonRow(ncSize);
  for (std::int32_t i = 1; i <= nr; ++i) {
    reader.ReadRow(latRow, lonRow);
    fromAsciiLat.insert(fromAsciiLat.end(), latRow.begin(), latRow.end());
    fromAsciiLon.insert(fromAsciiLon.end(), lonRow.begin(), lonRow.end());
  }
  EXPECT_EQ(fromAsciiLat, original.lat);
  EXPECT_EQ(fromAsciiLon, original.lon);
}

}  // namespace
}  // namespace kestov
