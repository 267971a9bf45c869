// The picture's layout on its own, with a measure of fixed proportions: what it places for a
// window it cannot draw.
#include "picture/PlotLayout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

// Degrees as an axis labels them: "170 E", "5 W", "0".
double DegreesOf(const std::string& label) {
  const double magnitude = std::stod(label);
  return label.ends_with(" W") || label.ends_with(" S") ? -magnitude : magnitude;
}

// Both axes of both panels take at least three labels at a round step of degrees (1, 2, 2.5 or
// 5 x 10^k) wherever the axis has room for them, whatever the edges: real grids' windows, a few
// minutes, across 180 degrees; and no text stands over another.
TEST(PlotLayout, AxesAreLabelledAtARoundStepWithoutOverlap) {
  struct Case {
    const char* what;
    PlotContent content;
    int width;
    std::size_t least;  // labels of each axis
  };
  // The outer sides of the outer cells of a lattice of nodes.
  auto cells = [](double westNode, double eastNode, double dx, double southNode, double northNode,
                  double dy) {
    return Content(westNode - dx / 2, eastNode + dx / 2, southNode - dy / 2, northNode + dy / 2);
  };
  const PlotContent nz = cells(166, 180, 0.1, -48, -34, 0.1);
  const PlotContent france = cells(-5.5, 10, 0.1, 41, 52, 0.1);
  const PlotContent chenyx =
      cells(5.55, 11.05, 1.0 / 120, 45 + 28.0 / 60, 48 + 4.0 / 60, 1.0 / 120);
  const PlotContent minutes =
      cells(7, 7 + 5.0 / 60, 1.0 / 120, 45 + 28.0 / 60, 45 + 31.0 / 60, 1.0 / 120);
  const PlotContent across = cells(175, 185, 0.25, -45, -35, 0.25);
  const Case cases[] = {
      {"New Zealand, 800", nz, 800, 3},
      {"New Zealand, 320", nz, 320, 3},
      {"France, 800", france, 800, 3},
      {"France, 320", france, 320, 3},
      {"CHENYX06, 800", chenyx, 800, 3},
      {"CHENYX06, 320", chenyx, 320, 3},
      {"a few minutes, 800", minutes, 800, 3},
      // Five minutes 150 pixels wide: two labels of seven characters.
      {"a few minutes, 320", minutes, 320, 2},
      {"across 180 degrees, 800", across, 800, 3},
      {"across 180 degrees, 320", across, 320, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlotLayout layout = ComputePlotLayout(c.content, c.width, Measure);
    EXPECT_TRUE(layout.holds);
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
      for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
        EXPECT_FALSE(layout.texts[i].box.Overlaps(layout.texts[j].box))
            << layout.texts[i].text << " / " << layout.texts[j].text;
      }
    }
    for (int panel = 0; panel < 2; ++panel) {
      for (const TextRole role : {TextRole::kLongitudeTick, TextRole::kLatitudeTick}) {
        SCOPED_TRACE(role == TextRole::kLongitudeTick ? "longitudes" : "latitudes");
        std::vector<double> values;
        for (const PlacedText& t : layout.texts) {
          if (t.role != role || t.panel != panel) continue;
          double v = DegreesOf(t.text);
          // East of 180 degrees the labels read west.
          if (!values.empty() && v < values.back() - 180) v += 360;
          values.push_back(v);
        }
        ASSERT_GE(values.size(), c.least);
        const double step = values[1] - values[0];
        for (std::size_t i = 2; i < values.size(); ++i) {
          EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9 * step);
        }
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << step;
      }
    }
  }
}

// A set's sub-grids over the cells: each child outlined (the top-level grid, whose outline is the
// cells' frame, not), each named on the cells, near its outline's top left corner, no two names
// over each other.
TEST(PlotLayout, SubGridsAreOutlinedAndNamedOnTheCells) {
  PlotContent content = Content(0, 10, 40, 50);
  content.outlines = {
      {"PARENT", 0, 10, 40, 50}, {"CITY", 2, 6, 42, 47}, {"TOWN", 2.1, 2.3, 46, 46.9}};
  const PlotLayout layout = ComputePlotLayout(content, 800, Measure);
  EXPECT_TRUE(layout.holds);
  for (int panel = 0; panel < 2; ++panel) {
    const PanelLayout& p = layout.panels[panel];
    const Box cells{static_cast<double>(p.left), static_cast<double>(p.top),
                    static_cast<double>(p.left + p.width), static_cast<double>(p.top + p.height)};
    ASSERT_EQ(p.outlines.size(), 2u);
    const Box& city = p.outlines[0];
    EXPECT_NEAR(city.left, p.left + 0.2 * p.width, 1);
    EXPECT_NEAR(city.top, p.top + 0.3 * p.height, 1);
    std::vector<Box> names;
    for (const PlacedText& t : layout.texts) {
      if (t.role != TextRole::kSubGridName || t.panel != panel) continue;
      EXPECT_TRUE(t.box.Inside(cells)) << t.text;
      for (const Box& other : names) EXPECT_FALSE(t.box.Overlaps(other)) << t.text;
      names.push_back(t.box);
      if (t.text == "CITY") {
        // Inside the outline, at its top left.
        EXPECT_TRUE(t.box.Inside(city));
        EXPECT_LT(t.box.top - city.top, 10);
      }
    }
    EXPECT_EQ(names.size(), 3u);
  }
}

}  // namespace
}  // namespace kestov
