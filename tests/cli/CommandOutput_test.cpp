#include "cli/CommandOutput.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "window/ChooseWindow.hpp"
#include "window/WindowScreens.hpp"

namespace kestov::cli {
namespace {

// A pair's info writes its 32-bit values as the shortest decimals that read them back, a grid
// file's info widened to 64 bits; neither writes NaN or an infinity, which JSON lacks.
TEST(CommandOutput, JsonOfAWindowAndItsStatistics) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ExtractionWindow w{0.1f, 40.5f, -std::numeric_limits<float>::infinity(), nan, 1, 2, 3, 4};
  ShiftStatistics s;
  s.nodeCount = 8;
  s.arcSeconds.minLat = 0.1f;
  s.metres.maxLon = nan;
  s.averageLat[0] = 0.25;

  const nlohmann::json shortest = WindowJson(w);
  EXPECT_EQ(shortest.dump(),
            R"({"east":null,"firstColumn":3,"firstRow":1,"lastColumn":4,"lastRow":2,)"
            R"("north":40.5,"south":0.1,"west":null})");

  const nlohmann::json a = StatisticsJson(s);
  EXPECT_EQ(a["nodes"], 8);
  EXPECT_EQ(a["arcSeconds"]["latitude"]["minimum"].dump(), "0.1");
  EXPECT_EQ(a["arcSeconds"]["latitude"]["average"].dump(), "0.25");
  EXPECT_TRUE(a["metres"]["longitude"]["maximum"].is_null());
}

// The progress bar of info counts every row its passes read: a report of a window that is not
// the whole grid takes a pass over the whole grid of its own.
TEST(CommandOutput, InfoRowsCountEveryPass) {
  const GridGeometry g = test::MakeGeometry(0, 1, 5, 0, 1, 4);
  const ExtractionWindow whole = WholeGridWindow(g);
  ExtractionWindow part = whole;
  part.lastRow = 2;
  struct Case {
    const ExtractionWindow& window;
    bool report;
    std::int64_t rows;
  };
  for (const Case& c :
       {Case{whole, false, 4}, Case{whole, true, 4}, Case{part, false, 2}, Case{part, true, 6}}) {
    EXPECT_EQ(InfoRows(g, c.window, c.report), c.rows)
        << "rows " << c.window.firstRow << "-" << c.window.lastRow << ", report " << c.report;
  }
}

}  // namespace
}  // namespace kestov::cli
