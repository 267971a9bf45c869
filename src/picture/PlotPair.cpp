/*
 * Turns a window of a pair of shift grids into one picture with a latitude and a longitude panel,
 * and maps values to colours. PlotPair lays the content out once to learn the raster sizes, passes
 * the window's rows through a PlotSampler, then lays it out again with the value ranges found and
 * draws. The sampler keeps one value per pixel instead of the window's nodes, so large windows
 * need little memory. Its order of use is constructor, AddRow for the rows, then Finish, before
 * which the ranges are not ready. The two colour functions share one grey for NaN and infinite
 * values.
 */
#include "picture/PlotPair.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/GridInput.hpp"
#include "textrec/FieldReaders.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov {
namespace {

// Ordered from the colour of the minimum at index 0 to that of the maximum at 255. ColourOf scales
// by 255 and names entry 128 directly, so the length and that code must change together.
constexpr std::array<Rgb, 256> kViridis = {{
    {68, 1, 84},    {68, 2, 86},    {69, 4, 87},    {69, 5, 89},    {70, 7, 90},    {70, 8, 92},
    {70, 10, 93},   {70, 11, 94},   {71, 13, 96},   {71, 14, 97},   {71, 16, 99},   {71, 17, 100},
    {71, 19, 101},  {72, 20, 103},  {72, 22, 104},  {72, 23, 105},  {72, 24, 106},  {72, 26, 108},
    {72, 27, 109},  {72, 28, 110},  {72, 29, 111},  {72, 31, 112},  {72, 32, 113},  {72, 33, 115},
    {72, 35, 116},  {72, 36, 117},  {72, 37, 118},  {72, 38, 119},  {72, 40, 120},  {72, 41, 121},
    {71, 42, 122},  {71, 44, 122},  {71, 45, 123},  {71, 46, 124},  {71, 47, 125},  {70, 48, 126},
    {70, 50, 126},  {70, 51, 127},  {70, 52, 128},  {69, 53, 129},  {69, 55, 129},  {69, 56, 130},
    {68, 57, 131},  {68, 58, 131},  {68, 59, 132},  {67, 61, 132},  {67, 62, 133},  {66, 63, 133},
    {66, 64, 134},  {66, 65, 134},  {65, 66, 135},  {65, 68, 135},  {64, 69, 136},  {64, 70, 136},
    {63, 71, 136},  {63, 72, 137},  {62, 73, 137},  {62, 74, 137},  {62, 76, 138},  {61, 77, 138},
    {61, 78, 138},  {60, 79, 138},  {60, 80, 139},  {59, 81, 139},  {59, 82, 139},  {58, 83, 139},
    {58, 84, 140},  {57, 85, 140},  {57, 86, 140},  {56, 88, 140},  {56, 89, 140},  {55, 90, 140},
    {55, 91, 141},  {54, 92, 141},  {54, 93, 141},  {53, 94, 141},  {53, 95, 141},  {52, 96, 141},
    {52, 97, 141},  {51, 98, 141},  {51, 99, 141},  {50, 100, 142}, {50, 101, 142}, {49, 102, 142},
    {49, 103, 142}, {49, 104, 142}, {48, 105, 142}, {48, 106, 142}, {47, 107, 142}, {47, 108, 142},
    {46, 109, 142}, {46, 110, 142}, {46, 111, 142}, {45, 112, 142}, {45, 113, 142}, {44, 113, 142},
    {44, 114, 142}, {44, 115, 142}, {43, 116, 142}, {43, 117, 142}, {42, 118, 142}, {42, 119, 142},
    {42, 120, 142}, {41, 121, 142}, {41, 122, 142}, {41, 123, 142}, {40, 124, 142}, {40, 125, 142},
    {39, 126, 142}, {39, 127, 142}, {39, 128, 142}, {38, 129, 142}, {38, 130, 142}, {38, 130, 142},
    {37, 131, 142}, {37, 132, 142}, {37, 133, 142}, {36, 134, 142}, {36, 135, 142}, {35, 136, 142},
    {35, 137, 142}, {35, 138, 141}, {34, 139, 141}, {34, 140, 141}, {34, 141, 141}, {33, 142, 141},
    {33, 143, 141}, {33, 144, 141}, {33, 145, 140}, {32, 146, 140}, {32, 146, 140}, {32, 147, 140},
    {31, 148, 140}, {31, 149, 139}, {31, 150, 139}, {31, 151, 139}, {31, 152, 139}, {31, 153, 138},
    {31, 154, 138}, {30, 155, 138}, {30, 156, 137}, {30, 157, 137}, {31, 158, 137}, {31, 159, 136},
    {31, 160, 136}, {31, 161, 136}, {31, 161, 135}, {31, 162, 135}, {32, 163, 134}, {32, 164, 134},
    {33, 165, 133}, {33, 166, 133}, {34, 167, 133}, {34, 168, 132}, {35, 169, 131}, {36, 170, 131},
    {37, 171, 130}, {37, 172, 130}, {38, 173, 129}, {39, 173, 129}, {40, 174, 128}, {41, 175, 127},
    {42, 176, 127}, {44, 177, 126}, {45, 178, 125}, {46, 179, 124}, {47, 180, 124}, {49, 181, 123},
    {50, 182, 122}, {52, 182, 121}, {53, 183, 121}, {55, 184, 120}, {56, 185, 119}, {58, 186, 118},
    {59, 187, 117}, {61, 188, 116}, {63, 188, 115}, {64, 189, 114}, {66, 190, 113}, {68, 191, 112},
    {70, 192, 111}, {72, 193, 110}, {74, 193, 109}, {76, 194, 108}, {78, 195, 107}, {80, 196, 106},
    {82, 197, 105}, {84, 197, 104}, {86, 198, 103}, {88, 199, 101}, {90, 200, 100}, {92, 200, 99},
    {94, 201, 98},  {96, 202, 96},  {99, 203, 95},  {101, 203, 94}, {103, 204, 92}, {105, 205, 91},
    {108, 205, 90}, {110, 206, 88}, {112, 207, 87}, {115, 208, 86}, {117, 208, 84}, {119, 209, 83},
    {122, 209, 81}, {124, 210, 80}, {127, 211, 78}, {129, 211, 77}, {132, 212, 75}, {134, 213, 73},
    {137, 213, 72}, {139, 214, 70}, {142, 214, 69}, {144, 215, 67}, {147, 215, 65}, {149, 216, 64},
    {152, 216, 62}, {155, 217, 60}, {157, 217, 59}, {160, 218, 57}, {162, 218, 55}, {165, 219, 54},
    {168, 219, 52}, {170, 220, 50}, {173, 220, 48}, {176, 221, 47}, {178, 221, 45}, {181, 222, 43},
    {184, 222, 41}, {186, 222, 40}, {189, 223, 38}, {192, 223, 37}, {194, 223, 35}, {197, 224, 33},
    {200, 224, 32}, {202, 225, 31}, {205, 225, 29}, {208, 225, 28}, {210, 226, 27}, {213, 226, 26},
    {216, 226, 25}, {218, 227, 25}, {221, 227, 24}, {223, 227, 24}, {226, 228, 24}, {229, 228, 25},
    {231, 228, 25}, {234, 229, 26}, {236, 229, 27}, {239, 229, 28}, {241, 229, 29}, {244, 230, 30},
    {246, 230, 32}, {248, 230, 33}, {251, 231, 35}, {253, 231, 37},
}};

// Columns count from 1, so column 1 lies at xmin itself. The factors are widened first, so that
// the product is formed in double.
double NodeLon(const GridGeometry& g, std::int32_t column) {
  return static_cast<double>(g.xmin) + static_cast<double>(g.dx) * (column - 1);
}
// Rows count from 1 at ymin, which makes the window's last row its northern one when dy is
// positive.
double NodeLat(const GridGeometry& g, std::int32_t row) {
  return static_cast<double>(g.ymin) + static_cast<double>(g.dy) * (row - 1);
}

std::string IdentificationText(const Identification& identification) {
  // NULs are removed before blanks: in a field padded with blanks and then NULs, the blanks only
  // become trailing once the NULs are gone.
  std::string_view bytes = View(identification);
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  const std::string text = AsUtf8(WithoutTrailingBlanks(bytes));
  return text.empty() ? std::string("(no identification)") : text;
}

}  // namespace

// Looks at the last four characters only, without regard to case: "a.SVG" gives SVG, while any
// other ending, or a name shorter than four characters, gives PNG.
PlotFormat PlotFormatOf(std::string_view name) {
  if (name.size() >= 4) {
    std::string tail(name.substr(name.size() - 4));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be where char is signed.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".svg") return PlotFormat::kSvg;
  }
  return PlotFormat::kPng;
}

const std::array<Rgb, 256>& Viridis() { return kViridis; }

Rgb ColourOf(float value, float minimum, float maximum) {
  // Must come before the scaling: a NaN would pass through clamp and reach lround, whose result is
  // then unspecified and unfit as an index.
  if (!std::isfinite(value)) return kNotANumberGrey;
  // A range of one value, which would divide by zero, takes the middle colour. It is the same
  // entry as the midpoint of a real range: 5 in 0 to 10 gives 127.5, rounded to 128.
  if (!(maximum > minimum)) return kViridis[128];
  // The differences are taken in double, as the span of two large floats of opposite sign can
  // overflow a float.
  const double t =
      (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum);
  const long index = std::lround(std::clamp(t, 0.0, 1.0) * 255.0);
  return kViridis[static_cast<std::size_t>(index)];
}

// Fills in everything known before the rows are read. The panels' ranges keep their defaults, and
// PlotPair sets them after sampling.
PlotContent PlotContentOf(const InputPair& pair, const ExtractionWindow& w, ShiftUnits units,
                          std::string_view edges, std::string_view title) {
  const GridGeometry& g = pair.geometry;
  PlotContent content;
  content.identifications = {IdentificationText(pair.latIdentification)};
  const std::string lon = IdentificationText(pair.identification);
  if (lon != content.identifications.front()) content.identifications.push_back(lon);
  // A given title replaces both identifications, even when they differ.
  if (!title.empty()) content.identifications = {std::string(title)};
  content.unit = units == ShiftUnits::kMetres ? "metres" : "seconds of arc";
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  // The edges in the caption are positions of the outer nodes, whereas west to north below are the
  // outer sides of their cells, half a step further out.
  content.caption = "Nodes " +
                    (edges.empty() ? EdgesText(NodeLat(g, w.firstRow), NodeLat(g, w.lastRow),
                                               NodeLon(g, w.firstColumn), NodeLon(g, w.lastColumn))
                                   : std::string(edges)) +
                    " (" + std::to_string(columns) + " x " + std::to_string(rows) +
                    "), shifts in " + content.unit + "; cells to scale in degrees";
  // With nodes at 0, 1 and 2 and dx 1, west is -0.5 and east is -0.5 + 3 = 2.5: each node owns a
  // full cell, so even a single column has a width.
  content.west = NodeLon(g, w.firstColumn) - g.dx / 2.0;
  content.east = content.west + columns * static_cast<double>(g.dx);
  content.north = NodeLat(g, w.lastRow) + g.dy / 2.0;
  content.south = content.north - rows * static_cast<double>(g.dy);
  return content;
}

PlotSampler::PlotSampler(int panelWidth, int panelHeight, std::int64_t rows, std::int64_t columns)
    : width_(panelWidth) {
  // Each pixel takes its nearest node: the window's column of pixel x, and the pixel rows of
  // each node row (counted from the north), which are consecutive.
  const int pw = panelWidth;
  const int ph = panelHeight;
  columnOf_.resize(static_cast<std::size_t>(pw));
  for (int x = 0; x < pw; ++x) {
    // The pixel's centre decides: with 3 columns on 6 pixels, pixel 1 gives 1.5 * 3 / 6 = 0.75,
    // column 0, and pixel 2 gives 1.25, column 1. The minimum guards the last index against
    // rounding.
    columnOf_[static_cast<std::size_t>(x)] =
        std::min<std::int64_t>(columns - 1, static_cast<std::int64_t>((x + 0.5) * columns / pw));
  }
  // One entry more than there are rows, holding the panel height, so that the last row's end can
  // be read like any other as the start of the next.
  firstPixelRow_.assign(static_cast<std::size_t>(rows) + 1, ph);
  // Runs upwards from the bottom, so the last write to each entry is the topmost pixel row of that
  // node row.
  for (int y = ph - 1; y >= 0; --y) {
    const auto top =
        std::min<std::int64_t>(rows - 1, static_cast<std::int64_t>((y + 0.5) * rows / ph));
    firstPixelRow_[static_cast<std::size_t>(top)] = y;
  }
  // Goes from the south so that each entry sees its successor already settled. With 4 node rows on
  // 2 pixel rows, the starts 2, 0, 2, 1, 2 become 0, 0, 1, 1, 2: rows 1 and 3 get a pixel row
  // each, rows 0 and 2 none.
  for (std::int64_t top = rows - 1; top >= 0; --top) {
    // A node row no pixel row takes (more rows than pixels) starts where the next one does.
    auto& first = firstPixelRow_[static_cast<std::size_t>(top)];
    first = std::min(first, firstPixelRow_[static_cast<std::size_t>(top) + 1]);
  }
  for (PanelPixels& p : panels) {
    p.values.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0.0f);
  }
}

// Takes one node row, counted from 0 at the north, with a value for every column of the window.
// Rows may come in any order, since each writes only its own pixel rows.
void PlotSampler::AddRow(std::int64_t fromTop, std::span<const float> lat,
                         std::span<const float> lon) {
  const auto top = static_cast<std::size_t>(fromTop);
  const int y0 = firstPixelRow_[top];
  const int y1 = firstPixelRow_[top + 1] > y0 ? firstPixelRow_[top + 1] : y0;
  const int pw = width_;
  for (int panel = 0; panel < 2; ++panel) {
    std::span<const float> values = panel == 0 ? lat : lon;
    PanelPixels& p = panels[panel];
    // The range covers every node, including those no pixel shows, so the colour bar spans the
    // true extremes of the window.
    for (float v : values) {
      if (!std::isfinite(v)) {
        p.range.anyNotANumber = true;
      } else {
        p.range.minimum = std::min(p.range.minimum, v);
        p.range.maximum = std::max(p.range.maximum, v);
      }
    }
    // Leaves only after the range is updated, because a row without pixels still counts towards
    // it.
    if (y1 == y0) continue;
    float* line = p.values.data() + static_cast<std::size_t>(y0) * pw;
    for (int x = 0; x < pw; ++x)
      line[x] = values[static_cast<std::size_t>(columnOf_[static_cast<std::size_t>(x)])];
    // All pixel rows of one node row are alike, so the columns are looked up once and the finished
    // line is copied.
    for (int y = y0 + 1; y < y1; ++y) {
      std::copy(line, line + pw, p.values.data() + static_cast<std::size_t>(y) * pw);
    }
  }
}

void PlotSampler::Finish() {
  for (PanelPixels& p : panels) {
    PanelRange& range = p.range;
    // This test relies on ranges that start with the minimum above the maximum: they stay inverted
    // when no finite value arrived, and are then reset to 0.
    range.anyNumber = range.minimum <= range.maximum;
    if (!range.anyNumber) range.minimum = range.maximum = 0;
  }
}

PlotLayout PlotPair(Channels& channels, const PlotRequest& request, RowProgress* progress) {
  const GridGeometry& g = request.pair.geometry;
  const ExtractionWindow& w = request.window;
  PlotContent content = PlotContentOf(request.pair, w, request.units, request.edges, request.title);
  // The cells' size does not depend on the values, which are known only after the rows.
  const PlotLayout sizes = ComputePlotLayout(content, request.width);
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  // Both panels are sampled at the first panel's size.
  PlotSampler sampler(sizes.panels[0].width, sizes.panels[0].height, rows, columns);

  const bool inMetres = request.units == ShiftUnits::kMetres;
  const UnitTable& units = channels.units();
  ForEachWindowRow(
      request.pair.rows(), RowsOf(w, g),
      [&](std::int64_t r, std::span<float> lat, std::span<float> lon) {
        // Converts in place before sampling, so the ranges and the pixels are both in the unit the
        // caption names. It is given the grid's own row number r, not the row's place in the
        // window.
        if (inMetres) RowToMetres(g.ymin, g.dy, static_cast<std::int32_t>(r), lat, lon);
        // Row numbers grow northwards but pixel rows grow downwards, so the last row becomes 0.
        sampler.AddRow(w.lastRow - r, lat, lon);
      },
      progress);
  sampler.Finish();
  for (int panel = 0; panel < 2; ++panel) content.panels[panel] = sampler.panels[panel].range;
  // Repeated because the bar labels and the legend depend on the ranges. The raster sizes must
  // come out as in the first pass, since the sampled pixels are already fixed to them.
  const PlotLayout layout = ComputePlotLayout(content, request.width);
  // Both panels go into a single picture, written to the one channel that outLat selects.
  DrawPlot(channels[units.outLat], layout, sampler.panels, {}, request.format, request.name);
  return layout;
}

// Here extent is the magnitude at which either end colour is reached, and larger values are
// clamped to it. An extent of zero or NaN gives the middle colour for every finite value.
Rgb DivergingColourOf(float value, float extent) {
  // Blue below zero, white at zero, red above, as a colour-blind-safe diverging scheme.
  static constexpr Rgb kAnchors[5] = {
      {5, 113, 176}, {146, 197, 222}, {247, 247, 247}, {244, 165, 130}, {202, 0, 32}};
  if (!std::isfinite(value)) return kNotANumberGrey;
  if (!(extent > 0)) return kAnchors[2];
  // Maps -extent to 0, zero to 2 and +extent to 4, the positions of the five anchors.
  const double t = std::clamp(static_cast<double>(value) / extent, -1.0, 1.0) * 2 + 2;
  // Capped at 3 so that low + 1 stays a valid anchor: at t = 4, low is 3 and f is 1, which is
  // exactly the last one.
  const int low = std::min(3, static_cast<int>(std::floor(t)));
  const double f = t - low;
  Rgb c{};
  // A value of a quarter of the extent has t = 2.5, halfway between anchors 2 and 3, giving 246,
  // 206, 189.
  for (int i = 0; i < 3; ++i) {
    c[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::lround(kAnchors[low][static_cast<std::size_t>(i)] * (1 - f) +
                                              kAnchors[low + 1][static_cast<std::size_t>(i)] * f));
  }
  return c;
}

}  // namespace kestov
