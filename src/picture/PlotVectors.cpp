#include "picture/PlotVectors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geodesy/ShiftToMetres.hpp"

namespace kestov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The arrows stand about this many tick-label font sizes apart, and never much closer than the
// least spacing, so that an arrow and its head can be told from its neighbours.
constexpr double kArrowSpacing = 3.0;
constexpr double kLeastArrowSpacing = 30.0;
// The largest arrow is drawn this part of the spacing long, centred on its node; no arrow's node
// is nearer the panel's sides than half of that.
constexpr double kLongestArrow = 0.85;
constexpr double kArrowInset = kLongestArrow / 2;
// The widest label the legend's scale is laid out for before the shifts are known.
constexpr std::string_view kWidestScaleText = "0.0005 m";

// The first and last of the nodes first..last of a lattice axis that lie within [low, high].
std::pair<std::int64_t, std::int64_t> NodesWithin(double node0, double spacing, std::int64_t first,
                                                  std::int64_t last, double low, double high) {
  const double from = std::ceil((low - node0) / spacing - 1e-9);
  const double to = std::floor((high - node0) / spacing + 1e-9);
  return {std::max(first, static_cast<std::int64_t>(std::max(from, -1.0))),
          std::min(last, static_cast<std::int64_t>(std::min(to, static_cast<double>(last) + 1)))};
}

// The largest finite shift of the arrows, metres; 0 when none is.
double LargestShift(const std::vector<NodeArrow>& arrows) {
  double largest = 0;
  for (const NodeArrow& a : arrows) {
    const double length = std::hypot(a.east, a.north);
    if (std::isfinite(length)) largest = std::max(largest, length);
  }
  return largest;
}

}  // namespace

PlotContent VectorPlotContent(std::vector<std::string> identifications, std::string caption,
                              double west, double east, double south, double north) {
  PlotContent content;
  content.identifications = std::move(identifications);
  content.caption = std::move(caption);
  content.unit = "metres";
  content.panelCount = 1;
  content.panelTitles[0] = "Horizontal shift on the ground (magnitude and direction)";
  content.panelTitles[1].clear();
  content.legend = "no grid / NaN";
  content.west = west;
  content.east = east;
  content.south = south;
  content.north = north;
  return content;
}

VectorLayout ComputeVectorLayout(const PlotContent& content, int width, const MeasureText& measure,
                                 std::string_view scaleText, double scaleLength) {
  VectorLayout v;
  v.plot = ComputePlotLayout(content, width, measure);
  const PanelLayout& panel = v.plot.panels[0];
  if (panel.width == 0) return v;
  // The legend's font is that of the colour bar's unit.
  double em = 0;
  double lowest = panel.top + panel.height;
  for (const PlacedText& t : v.plot.texts) {
    if (t.role == TextRole::kBarUnit) em = t.fontSize;
    lowest = std::max(lowest, t.box.bottom);
  }
  v.spacing = std::max(kLeastArrowSpacing, kArrowSpacing * em);
  v.longest = kLongestArrow * v.spacing;
  // Below everything, under the colour bar: the scale arrow, then its label beside it, or under
  // it where the picture ends first.
  const TextSize sample = measure("0", em);
  const double textHeight = sample.ascent + sample.descent;
  const double margin = std::ceil(0.8 * em);
  const double top = lowest + 0.5 * em;
  const double x0 = panel.bar.left;
  const double y = top + textHeight / 2;
  v.scale = {x0, y, x0 + std::clamp(scaleLength, 0.0, v.longest), y};
  const std::string text(scaleText.empty() ? std::string_view("no arrows") : scaleText);
  const double advance = measure(text, em).advance;
  double labelX = x0 + v.longest + 0.5 * em;
  double baseline = top + sample.ascent;
  if (labelX + advance > width - margin) {
    labelX = x0;
    baseline += 1.1 * textHeight;
  }
  PlacedText label{TextRole::kLegend, 0, text, em, labelX, baseline, {}};
  label.box = {labelX, baseline - sample.ascent, labelX + advance, baseline + sample.descent};
  v.plot.texts.push_back(label);
  v.plot.height = static_cast<int>(std::ceil(label.box.bottom + margin));
  const Box picture{0, 0, static_cast<double>(width), static_cast<double>(v.plot.height)};
  const Box arrow{x0, top, x0 + v.longest, top + textHeight};
  v.holds = v.plot.holds && label.box.Inside(picture) && arrow.Inside(picture);
  return v;
}

int SmallestVectorWidth(const PlotContent& content, const MeasureText& measure) {
  const auto holds = [&](int width) {
    return ComputeVectorLayout(content, width, measure, kWidestScaleText, 0).holds;
  };
  if (!holds(kLargestPlotWidth)) return kLargestPlotWidth + 1;
  int fails = 1;
  int held = kLargestPlotWidth;
  while (held - fails > 1) {
    const int middle = fails + (held - fails) / 2;
    (holds(middle) ? held : fails) = middle;
  }
  return held;
}

ScaleLength ScaleLengthFor(double largest) {
  if (!(largest > 0) || !std::isfinite(largest)) return {};
  int exponent = static_cast<int>(std::floor(std::log10(largest)));
  // log10 may round across a power of ten.
  if (std::pow(10.0, exponent) > largest) --exponent;
  const double power = std::pow(10.0, exponent);
  int mantissa = 1;
  for (const int m : {2, 5, 10}) {
    if (m * power <= largest) mantissa = m;
  }
  if (mantissa == 10) {
    mantissa = 1;
    ++exponent;
  }
  const std::string text = RoundValueText(1, mantissa, exponent);
  return {mantissa * std::pow(10.0, exponent), text.empty() ? text : text + " m"};
}

std::int64_t ArrowStride(double nodePixels, double spacing) {
  if (!(nodePixels > 0)) return 1;
  // A little closer than the spacing rather than nearly twice as far.
  return std::max<std::int64_t>(1,
                                static_cast<std::int64_t>(std::ceil(spacing / nodePixels - 0.25)));
}

ArrowLine ArrowOf(double x, double y, double east, double north, double pixelsPerMetre) {
  // Pixels run down the picture: a northward shift points up.
  const double dx = east * pixelsPerMetre;
  const double dy = -north * pixelsPerMetre;
  return {x - dx / 2, y - dy / 2, x + dx / 2, y + dy / 2};
}

std::vector<NodeArrow> ArrowNodes(std::span<const SubGrid> subGrids,
                                  std::span<const SubGridPart> parts, const RasterExtent& extent,
                                  std::span<const std::int32_t> owners, double spacing) {
  const double west = extent.west, east = extent.east, south = extent.south, north = extent.north;
  const int width = extent.width, height = extent.height;
  // Nodes whose arrows could reach past the panel are left out, and the others' pattern is
  // centred between them.
  const double insetX = kArrowInset * spacing / width * (east - west);
  const double insetY = kArrowInset * spacing / height * (north - south);
  std::vector<NodeArrow> arrows;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const SubGrid& lattice = subGrids[parts[p].index];
    const RowWindow& nodes = parts[p].nodes;
    const std::int64_t across = ArrowStride(lattice.lonSpacing * width / (east - west), spacing);
    const std::int64_t down = ArrowStride(lattice.latSpacing * height / (north - south), spacing);
    const auto [firstColumn, lastColumn] =
        NodesWithin(lattice.west, lattice.lonSpacing, nodes.firstColumn - 1, nodes.lastColumn - 1,
                    west + insetX, east - insetX);
    const auto [firstRow, lastRow] =
        NodesWithin(lattice.south, lattice.latSpacing, nodes.firstRow - 1, nodes.lastRow - 1,
                    south + insetY, north - insetY);
    if (firstColumn > lastColumn || firstRow > lastRow) continue;
    for (std::int64_t row = firstRow + (lastRow - firstRow) % down / 2; row <= lastRow;
         row += down) {
      const double y = (north - lattice.Latitude(row)) / (north - south) * height;
      const int pixelRow = std::clamp(static_cast<int>(std::floor(y)), 0, height - 1);
      for (std::int64_t column = firstColumn + (lastColumn - firstColumn) % across / 2;
           column <= lastColumn; column += across) {
        const double x = (lattice.Longitude(column) - west) / (east - west) * width;
        const int pixelColumn = std::clamp(static_cast<int>(std::floor(x)), 0, width - 1);
        // Where the picture shows another sub-grid, that one's nodes carry the arrows.
        const std::size_t pixel = static_cast<std::size_t>(pixelRow) * width + pixelColumn;
        if (owners[pixel] != static_cast<std::int32_t>(p)) continue;
        arrows.push_back({p, row, column, x, y, kNaN, kNaN});
      }
    }
  }
  return arrows;
}

VectorSamples SampleVectors(GridInput& set, std::span<const SubGridPart> parts,
                            const RasterExtent& extent, double spacing, RowProgress* progress) {
  VectorSamples samples;
  const std::vector<std::int32_t> owners = PixelOwners(set.subGrids(), parts, extent);
  samples.arrows = ArrowNodes(set.subGrids(), parts, extent, owners, spacing);
  std::vector<NodeArrow>& arrows = samples.arrows;
  std::size_t next = 0;  // the first arrow not yet given its shift
  // Each row to metres on the ground: the arrows' nodes keep their shifts, every node its
  // magnitude as the value drawn.
  const auto toMagnitudes = [&](std::size_t p, const SubGrid& grid, std::int64_t row,
                                std::span<float> lat, std::span<float> lon) {
    const std::int64_t at = row - 1;
    const std::int64_t firstColumn = parts[p].nodes.firstColumn - 1;
    const MetresFactors factors = RowFactors(grid.Latitude(at));
    for (; next < arrows.size() &&
           (arrows[next].part < p || (arrows[next].part == p && arrows[next].row <= at));
         ++next) {
      NodeArrow& arrow = arrows[next];
      if (arrow.part < p || arrow.row < at) continue;
      const auto j = static_cast<std::size_t>(arrow.column - firstColumn);
      const ShiftMetres metres = ShiftToMetres(factors, lat[j], lon[j]);
      // The longitude shift comes positive west: east on the ground is its opposite.
      arrow.east = -static_cast<double>(metres.alongParallel);
      arrow.north = metres.north;
    }
    for (std::size_t j = 0; j < lat.size(); ++j) {
      const ShiftMetres metres = ShiftToMetres(factors, lat[j], lon[j]);
      lat[j] = static_cast<float>(
          std::hypot(static_cast<double>(metres.north), static_cast<double>(metres.alongParallel)));
    }
  };
  SampleSubGrids(set, parts, extent, owners, toMagnitudes, std::span(samples.panels, 1), progress);
  // A pixel no sub-grid covers is shown as one without a number.
  if (std::find(owners.begin(), owners.end(), -1) != owners.end()) {
    samples.panels[0].range.anyNotANumber = true;
  }
  return samples;
}

double PlaceArrows(VectorLayout& layout, const std::vector<NodeArrow>& arrows) {
  const double largest = LargestShift(arrows);
  layout.arrows.clear();
  if (!(largest > 0)) return largest;
  const PanelLayout& panel = layout.plot.panels[0];
  const double pixelsPerMetre = layout.longest / largest;
  for (const NodeArrow& a : arrows) {
    if (!std::isfinite(std::hypot(a.east, a.north))) continue;
    layout.arrows.push_back(
        ArrowOf(panel.left + a.x, panel.top + a.y, a.east, a.north, pixelsPerMetre));
  }
  return largest;
}

VectorLayout PlotVectors(Channels& channels, const VectorRequest& request, RowProgress* progress) {
  const MeasureText measure = PlotTextMeasure();
  PlotContent content = request.content;
  // The cells' size does not depend on the values, which are known only after the rows; the
  // room of the legend of pixels without a number is kept whether it is shown or not.
  content.panels[0].anyNotANumber = true;
  const VectorLayout sizes = ComputeVectorLayout(content, request.width, measure, "", 0);
  const PanelLayout& cells = sizes.plot.panels[0];
  const VectorSamples samples = SampleVectors(
      request.input, request.parts,
      {content.west, content.east, content.south, content.north, cells.width, cells.height},
      sizes.spacing, progress);
  content.panels[0] = samples.panels[0].range;

  const double largest = LargestShift(samples.arrows);
  const ScaleLength scale = ScaleLengthFor(largest);
  const double scaleLength = largest > 0 ? scale.metres / largest * sizes.longest : 0;
  VectorLayout layout =
      ComputeVectorLayout(content, request.width, measure, scale.text, scaleLength);
  const PanelLayout& drawn = layout.plot.panels[0];
  if (drawn.width != cells.width || drawn.height != cells.height) {
    // The cells keep the size they were sampled at: with the legend's room, as above.
    content.panels[0].anyNotANumber = true;
    layout = ComputeVectorLayout(content, request.width, measure, scale.text, scaleLength);
  }
  PlaceArrows(layout, samples.arrows);
  DrawVectorPlot(channels[channels.units().outLat], layout, samples.panels, request.format,
                 request.name);
  return layout;
}

}  // namespace kestov
