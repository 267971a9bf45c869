// The layout's rules that hold whatever the font: texts broken into lines, and the panels'
// headers, measured by a fixed-pitch stand-in for the font (each byte as wide as half the font
// size).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/PlotLayout.hpp"

namespace kestov {
namespace {

TextSize FixedPitch(std::string_view text, double fontSize) {
  const double advance = 0.5 * fontSize * static_cast<double>(text.size());
  return {advance, 0.8 * fontSize, 0.2 * fontSize, 0, advance};
}

// Font size 2: one unit a byte.
TEST(PlotLayout, TextsAreWrappedAtBlanksAndInsideWordsOnlyWhenTheyMust) {
  struct Case {
    const char* what;
    std::string text;
    double width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits", "aaa bbb", 7, {"aaa bbb"}},
      {"the word after a break starts the next line", "aaa bbb ccc ddd", 7, {"aaa bbb", "ccc ddd"}},
      {"one word a line", "aaa bbb ccc", 5, {"aaa", "bbb", "ccc"}},
      {"blanks in a row", "aa  bb", 5, {"aa bb"}},
      {"a word wider than the line", "abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
      {"narrower than one character: one a line", "abc d", 0.5, {"a", "b", "c", "d"}},
      {"a UTF-8 sequence stays whole",
       "a\xC2\xB1"
       "b",
       2,
       {"a", "\xC2\xB1", "b"}},
      {"nothing", "", 7, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapText(c.text, c.width, 2, FixedPitch), c.lines);
  }
}

// A wide window stacks the panels; each panel's title then stands in a header as tall as that
// title's own lines, whatever the other panel's title is.
TEST(PlotLayout, InTheStackedLayoutEachHeaderFitsItsOwnTitle) {
  PlotContent content;
  content.identifications = {"grid"};
  content.caption = "caption";
  content.unit = "seconds of arc";
  content.west = 0;
  content.east = 100;
  content.south = 0;
  content.north = 10;
  for (PanelRange& range : content.panels) range = {true, -1, 1, false};
  std::string longTitle = "Latitude";
  for (int k = 0; k < 60; ++k) longTitle += " shift";
  PlotContent shortTitles = content;
  PlotContent longFirst = content;
  longFirst.panelTitles[0] = longTitle;
  PlotContent longSecond = content;
  longSecond.panelTitles[1] = longTitle;
  const PlotLayout s = ComputePlotLayout(shortTitles, 1400, FixedPitch);
  const PlotLayout f = ComputePlotLayout(longFirst, 1400, FixedPitch);
  const PlotLayout l = ComputePlotLayout(longSecond, 1400, FixedPitch);
  ASSERT_TRUE(s.stacked && f.stacked && l.stacked);
  // The gap from the panel's own title (its first line) down to its cells.
  auto header = [](const PlotLayout& layout, int panel) {
    double titleTop = 1e9;
    for (const PlacedText& t : layout.texts) {
      if (t.role == TextRole::kPanelTitle && t.panel == panel)
        titleTop = std::min(titleTop, t.box.top);
    }
    return layout.panels[panel].top - titleTop;
  };
  EXPECT_GT(header(f, 0), header(s, 0) + 10);
  // Equal but for the cells' top, which stands on a whole pixel.
  EXPECT_NEAR(header(f, 1), header(s, 1), 1.0);
  EXPECT_NEAR(header(l, 0), header(s, 0), 1.0);
  EXPECT_GT(header(l, 1), header(s, 1) + 10);
}

}  // namespace
}  // namespace kestov
