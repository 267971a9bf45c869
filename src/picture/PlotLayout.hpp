// Where everything of a picture of a grid pair stands: every text with its box, the two panels
// of cells, their colour bars, tick marks and frames. Computed without drawing, from the texts'
// measured sizes, so that the drawing only follows it and tests can hold it against the rules
// (no text overlaps another, nothing leaves the picture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestov {

// A rectangle in pixels from the picture's top-left corner.
struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  // True when the two share more than an edge.
  bool Overlaps(const Box& other) const;
  bool Inside(const Box& other) const;
};

// A text's measures at one font size, in pixels: its advance and the font's ascent and descent
// (the same for every text of that size), and the horizontal extent of its ink from the origin.
struct TextSize {
  double advance = 0;
  double ascent = 0;
  double descent = 0;
  double inkLeft = 0;
  double inkRight = 0;
};
using MeasureText = std::function<TextSize(std::string_view text, double fontSize)>;

enum class TextRole {
  kTitle,          // the identifications of the pair
  kCaption,        // the nodes, their edges and count, and the unit
  kPanelTitle,     // "Latitude shift (positive north)", "Longitude shift (positive west)"
  kLongitudeTick,  // below a panel
  kLatitudeTick,   // left of a panel
  kBarTick,        // right of a colour bar
  kBarUnit,        // below a colour bar
  kLegend,         // beside the grey swatch of NaN and infinite nodes
  kSubGridName,    // inside a sub-grid's outline, over the cells
};

struct PlacedText {
  TextRole role;
  int panel = -1;  // 0 latitude, 1 longitude, -1 the picture's own
  std::string text;
  double fontSize = 0;
  double x = 0;  // the origin of the text: the left end of its baseline
  double y = 0;
  Box box;  // the text's advance and the font's ascent and descent, widened to its ink
};

struct Segment {
  double x0, y0, x1, y1;
};

// The values of one panel, as far as the layout needs them.
struct PanelRange {
  bool anyNumber = false;  // any finite value; then minimum <= maximum
  float minimum = 0;
  float maximum = 0;
  bool anyNotANumber = false;  // any NaN or infinite value: the legend is shown
};

// A sub-grid of a set drawn whole: its name and the outer sides of its cells (degrees,
// east-positive), outlined over the cells.
struct SubGridOutline {
  std::string name;
  double west = 0, east = 0, south = 0, north = 0;
};

// What a picture shows, apart from its cells.
struct PlotContent {
  std::vector<std::string> identifications;  // one, or those of both files when they differ
  std::string caption;
  std::string unit;  // "seconds of arc" or "metres"
  // The outer sides of the window's outer cells, degrees, east-positive (east > west).
  double west = 0, east = 0, south = 0, north = 0;
  PanelRange panels[2];  // latitude, longitude
  std::string panelTitles[2] = {"Latitude shift (positive north)",
                                "Longitude shift (positive west)"};
  std::string legend = "NaN / infinite";  // beside the grey swatch
  int panelCount = 2;                     // 1: the first panel alone, across the whole width
  std::vector<SubGridOutline> outlines;   // a set's sub-grids, in set order; empty for one grid
};

struct PanelLayout {
  // The cell raster, whole pixels: one pixel of it per picture pixel.
  int left = 0, top = 0, width = 0, height = 0;
  Box bar;                    // the colour bar, as tall as the cells
  Box swatch;                 // the grey of the legend (empty when there is no legend)
  std::vector<Box> outlines;  // the sub-grids' outlines over the cells, as PlotContent's
};

struct PlotLayout {
  int width = 0;
  int height = 0;
  bool stacked = false;  // the longitude panel below the latitude panel, not beside it
  int panelCount = 2;    // the panels laid out (the content's)
  double lineWidth = 1;
  PanelLayout panels[2];
  std::vector<Segment> ticks;  // tick marks, stroked with lineWidth
  std::vector<PlacedText> texts;
  // What the picture says in words, for the SVG's title and description: the identifications
  // (one a line) and the caption.
  std::string title;
  std::string description;
  // Every text inside the picture, no two overlapping, each axis and bar with a labelled tick
  // and cells at least a few characters wide.
  bool holds = false;
};

// The layout of a picture `width` pixels wide. The sizes of the cell rasters depend on the
// window, the width and the measures of the texts, never on the panels' values, so that the
// rows can be sampled before the values are known. Text and lines grow with the width. A window
// whose extent is zero or not finite places nothing, and its layout does not hold.
PlotLayout ComputePlotLayout(const PlotContent& content, int width, const MeasureText& measure);

inline constexpr int kLargestPlotWidth = 6000;

// The smallest width up to kLargestPlotWidth at which the layout of this content holds (with the
// widest labels a colour bar may need); kLargestPlotWidth + 1 when there is none.
int SmallestPlotWidth(const PlotContent& content, const MeasureText& measure);

// The labels of a colour bar's ticks and of the degrees axes, exposed for their tests: a round
// value n x step, step = mantissa x 10^exponent (mantissa 1, 2 or 5), as exact decimal text
// ("-1.05", "0", "2e-07"); at most kValueTextLength characters.
std::string RoundValueText(std::int64_t n, int mantissa, int exponent);
inline constexpr int kValueTextLength = 13;

// `text` in lines of at most `width` pixels at this font size, broken at blanks (inside a word
// only when the word alone is wider, never inside a UTF-8 sequence): at least one character a
// line, however narrow the width. Exposed for its tests.
std::vector<std::string> WrapText(const std::string& text, double width, double fontSize,
                                  const MeasureText& measure);

}  // namespace kestov
