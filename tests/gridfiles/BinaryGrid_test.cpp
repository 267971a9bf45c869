/*
 * Checks the bytes of the binary grid form and how they are read back. A file is a run of equal
 * records of 4 * (nc + 1) bytes: record 1 starts with the 96-byte header, and row i is record i +
 * 1, a leading word followed by nc values. WriteGrid builds such a file, and the tests compare its
 * bytes at computed offsets or hand changed or shortened copies to ReadBinaryHeader and
 * BinaryRowReader.
 */
#include "gridfiles/BinaryGrid.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

// Shift of column k (1-based) in row i (1-based): distinct in every node.
float Shift(std::int32_t k, std::int32_t i) { return static_cast<float>(i * 100 + k) + 0.5f; }

// Writes a binary grid of nc x nr nodes with the shifts above and returns the file's bytes.
std::string WriteGrid(const test::TempDir& dir, std::int32_t nc, std::int32_t nr) {
  const std::string name = (dir / "grid.las").string();
  RecordFile file;
  file.Create(name, BinaryRecordLength(nc));
  BinaryGridWriter writer(nc);
  writer.WriteHeader(file, ExtractedRegionHeader(nc, nr, -131.0f, 0.25f, 20.0f, 0.25f));
  std::vector<float> row(static_cast<std::size_t>(nc));
  for (std::int32_t i = 1; i <= nr; ++i) {
    for (std::int32_t k = 1; k <= nc; ++k) row[static_cast<std::size_t>(k - 1)] = Shift(k, i);
    writer.WriteRow(file, i + 1, row);
  }
  file.Commit();
  return test::ReadFileBytes(name);
}

// The four bytes a value takes in the file, lowest first, cut out by shifts so that the byte order
// of the machine plays no part. 101.5, the shift at row 1 column 1, is 0x42CB0000 and gives 00 00
// CB 42.
std::string Word(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes from 80 up positive; as a signed char FE would be -2, and c >> 4 a
  // negative index.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(BinaryGridLayout, TwentyFiveColumnsByFiveRows) {
  test::TempDir dir;
  EXPECT_EQ(BinaryRecordLength(25), 104);
  // Row i starts at byte i * 104, and column k lies 4 * k bytes further, past the leading word:
  // row 2 column 3 is at 208 + 12 = 220.
  const std::string bytes = WriteGrid(dir, 25, 5);
  ASSERT_EQ(bytes.size(), 624u);  // (5 + 1) x 104
  const auto header =
      EncodeBinaryHeader(ExtractedRegionHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f));
  EXPECT_EQ(bytes.substr(0, 96), std::string(header.begin(), header.end()));
  EXPECT_EQ(bytes.substr(96, 8), std::string(8, '\0'));   // zero tail of record 1
  EXPECT_EQ(bytes.substr(104, 4), std::string(4, '\0'));  // leading word of row 1
  EXPECT_EQ(bytes.substr(108, 4), Word(Shift(1, 1)));     // row 1, column 1
  EXPECT_EQ(bytes.substr(204, 4), Word(Shift(25, 1)));    // row 1, column 25: record full
  EXPECT_EQ(bytes.substr(208, 4), std::string(4, '\0'));  // leading word of row 2
  EXPECT_EQ(bytes.substr(220, 4), Word(Shift(3, 2)));     // row 2, column 3
  EXPECT_EQ(bytes.substr(620, 4), Word(Shift(25, 5)));    // last value of the file
}

TEST(BinaryGridLayout, TwentyThreeColumnsFillTheHeaderRecordExactly) {
  test::TempDir dir;
  EXPECT_EQ(BinaryRecordLength(23), 96);
  const std::string bytes = WriteGrid(dir, 23, 2);
  // Three records of 96 bytes. The record is just as long as the header, so there is no zero tail
  // and row 1 starts at byte 96.
  ASSERT_EQ(bytes.size(), 288u);
  const auto header =
      EncodeBinaryHeader(ExtractedRegionHeader(23, 2, -131.0f, 0.25f, 20.0f, 0.25f));
  EXPECT_EQ(bytes.substr(0, 96), std::string(header.begin(), header.end()));
  EXPECT_EQ(bytes.substr(96, 4), std::string(4, '\0'));  // row 1 follows at once
  EXPECT_EQ(bytes.substr(100, 4), Word(Shift(1, 1)));
}

TEST(BinaryGridLayout, HeaderFieldsAreLittleEndianAtTheirOffsets) {
  GridHeader h;
  h.identification = MakeFixedText<56>("KESTOV TEST GRID");
  h.software = MakeFixedText<8>("KTEST");
  h.nc = 25;
  // A negative count is encoded as it stands, neither refused nor changed.
  h.nr = -2;
  h.nz = 1;
  h.xmin = -131.0f;
  h.dx = 0.25f;
  h.ymin = 20.0f;
  // Differs from dx so that swapped fields would show.
  h.dy = 0.5f;
  h.angle = 0.0f;
  const auto encoded = EncodeBinaryHeader(h);
  const std::string bytes(encoded.begin(), encoded.end());
  EXPECT_EQ(bytes.substr(0, 56), "KESTOV TEST GRID" + std::string(40, ' '));
  EXPECT_EQ(bytes.substr(56, 8), "KTEST   ");
  EXPECT_EQ(Hex(bytes.substr(64, 4)), "19 00 00 00");  // nc 25
  EXPECT_EQ(Hex(bytes.substr(68, 4)), "FE FF FF FF");  // nr -2, two's complement
  EXPECT_EQ(Hex(bytes.substr(72, 4)), "01 00 00 00");  // nz
  EXPECT_EQ(Hex(bytes.substr(76, 4)), "00 00 03 C3");  // xmin -131.0
  EXPECT_EQ(Hex(bytes.substr(80, 4)), "00 00 80 3E");  // dx 0.25
  EXPECT_EQ(Hex(bytes.substr(84, 4)), "00 00 A0 41");  // ymin 20.0
  EXPECT_EQ(Hex(bytes.substr(88, 4)), "00 00 00 3F");  // dy 0.5
  EXPECT_EQ(Hex(bytes.substr(92, 4)), "00 00 00 00");  // angle 0.0

  EXPECT_EQ(DecodeBinaryHeader(encoded), h);
}

// With 40 columns a row record would take 164 bytes, so this file ends inside its first record;
// the header must still be read from the 96 bytes it needs.
TEST(BinaryGridReading, HeaderComesFromTheFirst96BytesOfAShortFile) {
  test::TempDir dir;
  const auto header = EncodeBinaryHeader(ExtractedRegionHeader(40, 3, -80.0f, 0.5f, 40.0f, 0.5f));
  // 100 bytes: less than the provisional record of 256 and less than one row record.
  test::WriteFileBytes(dir / "short.las", std::string(header.begin(), header.end()) + "abcd");
  RecordFile file;
  ASSERT_TRUE(file.OpenForReading((dir / "short.las").string(), 256));
  EXPECT_EQ(ReadBinaryHeader(file), ExtractedRegionHeader(40, 3, -80.0f, 0.5f, 40.0f, 0.5f));
}

TEST(BinaryGridReading, LeadingWordIsIgnoredWhateverItHolds) {
  test::TempDir dir;
  std::string bytes = WriteGrid(dir, 25, 2);
  // Byte 208 is 2 * 104. This form of replace measures the literal up to its first zero byte, so
  // the four bytes must all be nonzero.
  bytes.replace(208, 4, "\xDE\xAD\xBE\xEF");  // leading word of row 2
  test::WriteFileBytes(dir / "odd.las", bytes);
  RecordFile file;
  ASSERT_TRUE(file.OpenForReading((dir / "odd.las").string(), BinaryRecordLength(25)));
  BinaryRowReader reader(25);
  // Filled with -1, which no shift equals, so a column the reader leaves out is noticed.
  std::vector<float> row(25, -1.0f);
  reader.ReadRow(file, 2, row);
  for (std::int32_t k = 1; k <= 25; ++k)
    EXPECT_EQ(row[static_cast<std::size_t>(k - 1)], Shift(k, 2)) << k;
  reader.ReadRow(file, 1, row);  // rows may be read in any order
  EXPECT_EQ(row[0], Shift(1, 1));
  EXPECT_EQ(row[24], Shift(25, 1));
}

// The cuts sit at the limits: 95 is one below the header's 96, 415 leaves row 3, which begins at
// byte 312, one byte short, and row 4 would begin at 416, where the file ends. Opening succeeds
// even for the empty file; it is the read that ends the run.
TEST(BinaryGridReading, ShortFilesEndTheRun) {
  test::TempDir dir;
  const std::string bytes = WriteGrid(dir, 25, 3);  // 416 bytes
  struct Case {
    const char* what;
    std::size_t keep;
    std::int32_t row;  // 0: read the header
  };
  const Case cases[] = {
      {"empty file, header", 0, 0},
      {"95 bytes, header", 95, 0},
      {"last row one byte short", 415, 3},
      {"row past the end of the file", 416, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(dir / "cut.las", bytes.substr(0, c.keep));
    RecordFile file;
    ASSERT_TRUE(file.OpenForReading((dir / "cut.las").string(), BinaryRecordLength(25)));
    BinaryRowReader reader(25);
    std::vector<float> row(25);
    const auto ended = test::CaptureTermination([&] {
      if (c.row == 0) {
        ReadBinaryHeader(file);
      } else {
        reader.ReadRow(file, c.row, row);
      }
    });
    EXPECT_TRUE(ended.happened) << c.what;
    EXPECT_EQ(ended.exitStatus, 1) << c.what;
    EXPECT_NE(ended.standardError.find("cut.las"), std::string::npos) << c.what;
  }
  // The rows the file does hold are still read.
  test::WriteFileBytes(dir / "cut.las", bytes.substr(0, 415));
  RecordFile file;
  ASSERT_TRUE(file.OpenForReading((dir / "cut.las").string(), BinaryRecordLength(25)));
  BinaryRowReader reader(25);
  std::vector<float> row(25);
  // Row 2 takes bytes 208 to 311, all present, so the short record behind it does not matter.
  const auto ended = test::CaptureTermination([&] { reader.ReadRow(file, 2, row); });
  EXPECT_FALSE(ended.happened);
  EXPECT_EQ(row[2], Shift(3, 2));
}

}  // namespace
}  // namespace kestov
