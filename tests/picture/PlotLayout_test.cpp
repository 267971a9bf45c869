// The picture's layout on its own, with a measure of fixed proportions: what it places for a
// window it cannot draw.
#include "picture/PlotLayout.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kestov {
namespace {

// Every character 0.6 of the font size wide, ascent 0.8, descent 0.2.
TextSize Measure(std::string_view text, double fontSize) {
  const double advance = 0.6 * fontSize * static_cast<double>(text.size());
  return {advance, 0.8 * fontSize, 0.2 * fontSize, 0, advance};
}

PlotContent Content(double west, double east, double south, double north) {
  PlotContent content;
  content.identifications = {"TEST GRID"};
  content.caption = "nodes";
  content.unit = "seconds of arc";
  content.west = west;
  content.east = east;
  content.south = south;
  content.north = north;
  for (PanelRange& range : content.panels) range = {true, -1.5f, 2.5f, false};
  return content;
}

TEST(PlotLayout, AWindowWithoutExtentPlacesNothingAndDoesNotHold) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    PlotContent content;
  } cases[] = {
      {"no longitude extent", Content(33, 33, 10, 11)},
      {"no latitude extent", Content(10, 11, 33, 33)},
      {"south above north", Content(10, 11, 34, 33)},
      {"a NaN edge", Content(kNaN, 11, 10, 11)},
      {"an infinite edge", Content(10, 11, -kInfinity, 11)},
      {"an extent beyond the reals", Content(-1e308, 1e308, 10, 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlotLayout layout = ComputePlotLayout(c.content, 1400, Measure);
    EXPECT_FALSE(layout.holds);
    EXPECT_TRUE(layout.texts.empty());
    EXPECT_TRUE(layout.ticks.empty());
    EXPECT_EQ(SmallestPlotWidth(c.content, Measure), kLargestPlotWidth + 1);
  }
  // The same measure lays out a window with extent.
  EXPECT_TRUE(ComputePlotLayout(Content(10, 11, 33, 34), 1400, Measure).holds);
}

}  // namespace
}  // namespace kestov
