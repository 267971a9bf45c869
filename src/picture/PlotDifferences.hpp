// The picture of a comparison of two grids: the differences B - A of both components at A's
// nodes, in seconds of arc, side by side as kestov plot draws shifts, in diverging colours
// centred on zero (the colour bar symmetric about zero), the tolerance marked on the colour
// bars, and A's nodes outside B, or where A or B holds no number, grey.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/Channels.hpp"
#include "picture/PlotPair.hpp"

namespace kestov {

struct DifferencePlotRequest {
  std::string a;  // how the two grids are named in the title
  std::string b;
  // The compared nodes: the outermost ones (degrees, east-positive) and their spacings.
  double westNode = 0, eastNode = 0, southNode = 0, northNode = 0;
  double dx = 0, dy = 0;
  std::int64_t rows = 0, columns = 0;
  double tolerance = 0;  // seconds of arc
  int width = 1400;      // pixels; widened to the smallest width at which the layout holds
  PlotFormat format = PlotFormat::kPng;
  std::string_view name;  // the picture's file
};

class DifferencePlot {
 public:
  explicit DifferencePlot(const DifferencePlotRequest& request);
  // Row `fromTop` (0 the northernmost) of the differences, `columns` values each, NaN where a
  // node is not compared.
  void AddRow(std::int64_t fromTop, std::span<const float> lat, std::span<const float> lon) {
    sampler_.AddRow(fromTop, lat, lon);
  }
  // Draws the picture and writes it on `output`; it takes its name when the channel is closed.
  // Returns the layout drawn.
  PlotLayout Write(Channel& output);

 private:
  DifferencePlotRequest request_;
  PlotContent content_;
  int width_;
  PlotLayout sizes_;  // the cell rasters' sizes, which do not depend on the values
  PlotSampler sampler_;
};

// The content (texts and extent) of such a picture, with the panels' values unknown.
PlotContent DifferencePlotContent(const DifferencePlotRequest& request);

}  // namespace kestov
