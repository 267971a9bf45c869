#include "gridfiles/GraphicsGrid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using Lines = test::CollectingSink;

TEST(GraphicsGrid, HeaderOfAWindowOf25By5) {
  Lines file;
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
  EXPECT_EQ(file.records[0], "     .500000   -1.250000   12.345680     .000000     .000000");
}

// Rows wider than 1024 values (the widest one layout line holds) still make one line each.
TEST(GraphicsGrid, RowsOfEveryWidthStayOnOneLine) {
  for (std::size_t width : {1u, 25u, 1024u, 1025u, 3000u}) {
    std::vector<float> row(width);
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

}  // namespace
}  // namespace kestov
