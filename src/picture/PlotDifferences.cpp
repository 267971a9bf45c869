/*
 * Turns the differences of two grids into a picture of two panels. The constructor fixes the
 * texts, the extent, the width and the raster sizes before any value is known. Rows then reach the
 * sampler through AddRow, and Write, called after the last of them, settles the colour ranges and
 * draws.
 */
#include "picture/PlotDifferences.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov {
namespace {

// The shortest digits that read back as the same float: 0.1 gives "0.1", without the tail of a
// double.
std::string Short(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
  return std::string(text, end);
}

int WidthFor(const DifferencePlotRequest& request, const PlotContent& content) {
  // The requested width is the lower bound, so it must not exceed kLargestPlotWidth; where no
  // width holds the layout, the largest is taken.
  return std::clamp(SmallestPlotWidth(content), request.width, kLargestPlotWidth);
}

}  // namespace

PlotContent DifferencePlotContent(const DifferencePlotRequest& r) {
  PlotContent content;
  // File names need not be UTF-8; the picture's texts must be.
  content.identifications = {"B - A, B: " + AsUtf8(r.b), "A: " + AsUtf8(r.a)};
  content.unit = "seconds of arc";
  content.caption =
      "Nodes of A " + EdgesText(r.southNode, r.northNode, r.westNode, r.eastNode) + " (" +
      std::to_string(r.columns) + " x " + std::to_string(r.rows) +
      "), differences in seconds of arc; " +
      (r.tolerance > 0 ? "the tolerance ±" + Short(r.tolerance) + " marked on the colour bars; "
                       : std::string()) +
      "grey: outside B or not a number";
  content.panelTitles[0] = "Latitude shift, B - A";
  content.panelTitles[1] = "Longitude shift, B - A";
  content.legend = "outside B / NaN";
  // Nodes are cell centres, so the extent reaches half a spacing beyond them: 3 columns from 10 at
  // spacing 1 span 9.5 to 12.5.
  content.west = r.westNode - r.dx / 2;
  content.east = content.west + static_cast<double>(r.columns) * r.dx;
  content.north = r.northNode + r.dy / 2;
  content.south = content.north - static_cast<double>(r.rows) * r.dy;
  return content;
}

// Each member is computed from those before it, so their declaration order matters.
DifferencePlot::DifferencePlot(const DifferencePlotRequest& request)
    : request_(request),
      content_(DifferencePlotContent(request)),
      width_(WidthFor(request, content_)),
      sizes_(ComputePlotLayout(content_, width_)),
      sampler_(sizes_.panels[0].width, sizes_.panels[0].height, request.rows, request.columns) {}

PlotLayout DifferencePlot::Write(Channel& output) {
  sampler_.Finish();
  for (int panel = 0; panel < 2; ++panel) {
    PanelRange& range = sampler_.panels[panel].range;
    // Centred on zero, and reaching the tolerance so that its marks show.
    const float extent = std::max({std::fabs(range.minimum), std::fabs(range.maximum),
                                   static_cast<float>(request_.tolerance)});
    if (range.anyNumber) {
      // From -0.2 to 0.5 with tolerance 1 becomes -1 to 1.
      range.minimum = -extent;
      range.maximum = extent;
    }
    content_.panels[panel] = range;
  }
  // Laid out again because the bar labels and the legend depend on the ranges just set.
  const PlotLayout layout = ComputePlotLayout(content_, width_);
  DrawPlot(output, layout, sampler_.panels, {true, request_.tolerance}, request_.format,
           request_.name);
  return layout;
}

}  // namespace kestov
