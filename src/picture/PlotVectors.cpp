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
constexpr std::uint32_t kNoGrid = std::numeric_limits<std::uint32_t>::max();

// The nearest node of a lattice axis to `position`, 0-based, when it lies within the window's
// nodes first..last (each node taking the half spacing either side of it); -1 otherwise.
std::int64_t NearestNode(double position, double node0, double spacing, std::int64_t first,
                         std::int64_t last) {
  const double at = std::floor((position - node0) / spacing + 0.5);
  if (!(at >= static_cast<double>(first) && at <= static_cast<double>(last))) return -1;
  return static_cast<std::int64_t>(at);
}

// The first and last of the nodes first..last of a lattice axis that lie within [low, high].
std::pair<std::int64_t, std::int64_t> NodesWithin(double node0, double spacing, std::int64_t first,
                                                  std::int64_t last, double low, double high) {
  const double from = std::ceil((low - node0) / spacing - 1e-9);
  const double to = std::floor((high - node0) / spacing + 1e-9);
  return {std::max(first, static_cast<std::int64_t>(std::max(from, -1.0))),
          std::min(last, static_cast<std::int64_t>(std::min(to, static_cast<double>(last) + 1)))};
}

std::int64_t NearestColumn(const VectorGrid& g, double longitude) {
  return NearestNode(longitude, g.lattice.west, g.lattice.lonSpacing, g.window.firstColumn - 1,
                     g.window.lastColumn - 1);
}

std::int64_t NearestRow(const VectorGrid& g, double latitude) {
  return NearestNode(latitude, g.lattice.south, g.lattice.latSpacing, g.window.firstRow - 1,
                     g.window.lastRow - 1);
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

VectorSampler::VectorSampler(std::span<const VectorGrid> grids, double west, double east,
                             double south, double north, int panelWidth, int panelHeight,
                             double spacing)
    : grids_(grids),
      west_(west),
      east_(east),
      south_(south),
      north_(north),
      width_(panelWidth),
      height_(panelHeight) {
  // The finest grid first (the smallest cells), then the earlier in the set.
  std::vector<std::size_t> byFineness(grids.size());
  for (std::size_t k = 0; k < grids.size(); ++k) byFineness[k] = k;
  std::stable_sort(byFineness.begin(), byFineness.end(), [&](std::size_t a, std::size_t b) {
    return grids[a].lattice.lonSpacing * grids[a].lattice.latSpacing <
           grids[b].lattice.lonSpacing * grids[b].lattice.latSpacing;
  });
  rank_.resize(grids.size());
  for (std::size_t r = 0; r < byFineness.size(); ++r) rank_[byFineness[r]] = r;
  const std::size_t pixels = static_cast<std::size_t>(panelWidth) * panelHeight;
  owner_.assign(pixels, kNoGrid);
  panels[0].values.assign(pixels, std::numeric_limits<float>::quiet_NaN());

  // The arrows stand on each grid's own nodes, every so many of them so that two are about
  // `spacing` pixels apart (every node of a grid coarser than that), centred in the window; a
  // node where a finer grid covers the picture gives none.
  for (std::size_t k = 0; k < grids.size(); ++k) {
    const VectorGrid& g = grids[k];
    const SubGrid& lattice = g.lattice;
    const std::int64_t across =
        ArrowStride(lattice.lonSpacing * panelWidth / (east - west), spacing);
    const std::int64_t down =
        ArrowStride(lattice.latSpacing * panelHeight / (north - south), spacing);
    // Nodes whose arrows could reach past the panel are left out, and the others' pattern is
    // centred between them.
    const double insetX = kArrowInset * spacing / panelWidth * (east - west);
    const double insetY = kArrowInset * spacing / panelHeight * (north - south);
    const auto [firstColumn, lastColumn] =
        NodesWithin(lattice.west, lattice.lonSpacing, g.window.firstColumn - 1,
                    g.window.lastColumn - 1, west + insetX, east - insetX);
    const auto [firstRow, lastRow] =
        NodesWithin(lattice.south, lattice.latSpacing, g.window.firstRow - 1, g.window.lastRow - 1,
                    south + insetY, north - insetY);
    if (firstColumn > lastColumn || firstRow > lastRow) continue;
    for (std::int64_t row = firstRow + (lastRow - firstRow) % down / 2; row <= lastRow;
         row += down) {
      const double latitude = lattice.Latitude(row);
      for (std::int64_t column = firstColumn + (lastColumn - firstColumn) % across / 2;
           column <= lastColumn; column += across) {
        const double longitude = lattice.Longitude(column);
        const auto finest = std::find_if(byFineness.begin(), byFineness.end(), [&](std::size_t f) {
          return NearestRow(grids[f], latitude) >= 0 && NearestColumn(grids[f], longitude) >= 0;
        });
        if (finest == byFineness.end() || *finest != k) continue;
        arrows.push_back({k, row, column, (longitude - west) / (east - west) * panelWidth,
                          (north - latitude) / (north - south) * panelHeight, kNaN, kNaN});
      }
    }
  }
}

VectorSampler::Cover VectorSampler::CoverOf(const VectorGrid& grid) const {
  Cover cover;
  cover.columnOf.resize(static_cast<std::size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    cover.columnOf[static_cast<std::size_t>(x)] =
        NearestColumn(grid, west_ + (x + 0.5) / width_ * (east_ - west_));
  }
  cover.rowOf.resize(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    cover.rowOf[static_cast<std::size_t>(y)] =
        NearestRow(grid, north_ - (y + 0.5) / height_ * (north_ - south_));
  }
  return cover;
}

void VectorSampler::Begin(std::size_t k) {
  current_ = k;
  cover_ = CoverOf(grids_[k]);
  // The rows come from the south: the pixel rows from the bottom, those south of the grid
  // skipped.
  nextPixelRow_ = height_ - 1;
  while (nextPixelRow_ >= 0 && cover_.rowOf[static_cast<std::size_t>(nextPixelRow_)] < 0) {
    --nextPixelRow_;
  }
  // The arrows come by grid, then row.
  const auto first = std::lower_bound(arrows.begin(), arrows.end(), k,
                                      [](const NodeArrow& a, std::size_t g) { return a.grid < g; });
  nextArrow_ = static_cast<std::size_t>(first - arrows.begin());
  const std::size_t columns =
      static_cast<std::size_t>(grids_[k].window.lastColumn - grids_[k].window.firstColumn + 1);
  magnitudes_.resize(columns);
}

void VectorSampler::AddRow(std::int64_t row, std::span<const float> lat,
                           std::span<const float> lon) {
  const VectorGrid& grid = grids_[current_];
  const std::int64_t at = row - 1;
  const std::int64_t firstColumn = grid.window.firstColumn - 1;
  const MetresFactors factors = RowFactors(grid.lattice.Latitude(at));
  PanelRange& range = panels[0].range;
  for (std::size_t j = 0; j < lat.size(); ++j) {
    const ShiftMetres metres = ShiftToMetres(factors, lat[j], lon[j]);
    const auto magnitude = static_cast<float>(
        std::hypot(static_cast<double>(metres.north), static_cast<double>(metres.alongParallel)));
    magnitudes_[j] = magnitude;
    if (!std::isfinite(magnitude)) {
      range.anyNotANumber = true;
    } else {
      range.minimum = std::min(range.minimum, magnitude);
      range.maximum = std::max(range.maximum, magnitude);
    }
  }
  const auto rank = static_cast<std::uint32_t>(rank_[current_]);
  while (nextPixelRow_ >= 0 && cover_.rowOf[static_cast<std::size_t>(nextPixelRow_)] == at) {
    const std::size_t line = static_cast<std::size_t>(nextPixelRow_) * width_;
    for (int x = 0; x < width_; ++x) {
      const std::int64_t column = cover_.columnOf[static_cast<std::size_t>(x)];
      if (column < 0 || owner_[line + x] <= rank) continue;
      owner_[line + x] = rank;
      panels[0].values[line + x] = magnitudes_[static_cast<std::size_t>(column - firstColumn)];
    }
    --nextPixelRow_;
  }
  while (nextArrow_ < arrows.size() && arrows[nextArrow_].grid == current_ &&
         arrows[nextArrow_].row <= at) {
    NodeArrow& arrow = arrows[nextArrow_++];
    if (arrow.row < at) continue;
    const auto j = static_cast<std::size_t>(arrow.column - firstColumn);
    const ShiftMetres metres = ShiftToMetres(factors, lat[j], lon[j]);
    // The longitude shift comes positive west: east on the ground is its opposite.
    arrow.east = -static_cast<double>(metres.alongParallel);
    arrow.north = metres.north;
  }
}

void VectorSampler::Finish() {
  PanelRange& range = panels[0].range;
  // A pixel no grid covers is shown as one without a number.
  if (std::find(owner_.begin(), owner_.end(), kNoGrid) != owner_.end()) range.anyNotANumber = true;
  range.anyNumber = range.minimum <= range.maximum;
  if (!range.anyNumber) range.minimum = range.maximum = 0;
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
  VectorSampler sampler(request.grids, content.west, content.east, content.south, content.north,
                        cells.width, cells.height, sizes.spacing);
  for (std::size_t k = 0; k < request.grids.size(); ++k) {
    const VectorGrid& grid = request.grids[k];
    sampler.Begin(k);
    ForEachWindowRow(
        request.input.Rows(grid.index), grid.window,
        [&](std::int64_t row, std::span<float> lat, std::span<float> lon) {
          sampler.AddRow(row, lat, lon);
        },
        progress);
  }
  sampler.Finish();
  content.panels[0] = sampler.panels[0].range;

  const double largest = LargestShift(sampler.arrows);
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
  PlaceArrows(layout, sampler.arrows);
  DrawVectorPlot(channels[channels.units().outLat], layout, sampler.panels, request.format,
                 request.name);
  return layout;
}

}  // namespace kestov
