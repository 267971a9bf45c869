/*
 * Checks the text grid format, first as lines gathered in memory and then as the bytes of a real
 * file. The writing functions only need something that takes records, so the same calls go to a
 * collecting sink or to a TextOutputFile, whose lines end in CR LF. Numbers are expected in fields
 * of 12 characters, with no zero before the decimal point.
 */
#include "gridfiles/GraphicsGrid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/Files.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using Lines = test::CollectingSink;

TEST(GraphicsGrid, HeaderOfAWindowOf25By5) {
  Lines file;
  // The last argument, 1.749998, must round to 1.7500 at four decimals.
  WriteGraphicsHeader(file, 25, 5, -131.0f, -125.0f, 20.0f, 21.0f, 0.25f, 1.749998f);
  const std::vector<std::string> expected = {
      "DSAA",
      "          25           5",
      "   -131.0000   -125.0000",
      "     20.0000     21.0000",
      "       .2500      1.7500",
  };
  EXPECT_EQ(file.records, expected);
}

TEST(GraphicsGrid, ARowIsOneLineOfTwelveCharactersPerValue) {
  Lines file;
  const std::vector<float> row = {0.5f, -1.25f, 12.345678f, 0.0f, -0.0000004f};
  WriteGraphicsRow(file, row);
  ASSERT_EQ(file.records.size(), 1u);
  // Only seven significant digits are kept, so 12.345678 comes out as 12.345680, and a value that
  // rounds to zero loses its minus sign.
  EXPECT_EQ(file.records[0], "     .500000   -1.250000   12.345680     .000000     .000000");
}

// Rows wider than 1024 values (the widest one layout line holds) still make one line each.
TEST(GraphicsGrid, RowsOfEveryWidthStayOnOneLine) {
  for (std::size_t width : {1u, 25u, 1024u, 1025u, 3000u}) {
    std::vector<float> row(width);
    // These multiples of 0.125 are exact in 32 bits and fit the field, so the text can be parsed
    // back and compared for equality.
    for (std::size_t k = 0; k < width; ++k) row[k] = static_cast<float>(k) * 0.125f - 40.0f;
    Lines file;
    WriteGraphicsRow(file, row);
    WriteGraphicsRow(file, row);
    ASSERT_EQ(file.records.size(), 2u) << width;
    ASSERT_EQ(file.records[0].size(), 12 * width) << width;
    EXPECT_EQ(file.records[1], file.records[0]);
    EXPECT_EQ(file.records[0].substr(0, 12), "  -40.000000") << width;
    const std::string last = file.records[0].substr(12 * (width - 1));
    EXPECT_EQ(std::stod(last), static_cast<double>(row.back())) << width;
  }
}

// A row of 22000 values (264000 characters) is longer than the file's 256 KiB write buffer: it
// reaches the file byte for byte, between records that go through the buffer.
TEST(GraphicsGrid, ARowLongerThanTheWriteBufferIsWrittenWhole) {
  test::TempDir dir;
  std::vector<float> row(22000);
  // Equal values lie a multiple of 977 apart, so a piece of 256 KiB, or of any other power of two,
  // written twice or lost would show.
  for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<float>(k % 977) * 0.25f - 99.0f;
  Lines expected;
  WriteGraphicsRow(expected, row);
  ASSERT_EQ(expected.records[0].size(), 264000u);
  TextOutputFile file;
  file.Create((dir / "wide.lag").string());
  WriteGraphicsHeader(file, 22000, 2, -131.0f, -125.0f, 20.0f, 21.0f, 0.25f, 1.75f);
  WriteGraphicsRow(file, row);
  WriteGraphicsRow(file, row);
  file.Commit();
  const std::string header =
      "DSAA\r\n       22000           2\r\n   -131.0000   -125.0000\r\n"
      "     20.0000     21.0000\r\n       .2500      1.7500\r\n";
  const std::string bytes = test::ReadFileBytes(dir / "wide.lag");
  EXPECT_TRUE(bytes == header + expected.records[0] + "\r\n" + expected.records[0] + "\r\n")
      << test::DescribeDifference(
             header + expected.records[0] + "\r\n" + expected.records[0] + "\r\n", bytes);
}

}  // namespace
}  // namespace kestov
