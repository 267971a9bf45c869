#include "picture/PlotPair.hpp"

#include <cairo-svg.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/PairRows.hpp"
#include "io/Fatal.hpp"
#include "textrec/FieldReaders.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov {
namespace {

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

// Picture layout, pixels.
constexpr int kMarginLeft = 80;
constexpr int kMarginRight = 20;
constexpr int kTitleHeight = 90;
constexpr int kBottom = 60;
constexpr int kBarArea = 150;  // colour bar and its labels, right of each panel
constexpr int kGap = 50;
constexpr int kMinHeight = 420;

double NodeLon(const GridGeometry& g, std::int32_t column) {
  return static_cast<double>(g.xmin) + static_cast<double>(g.dx) * (column - 1);
}
double NodeLat(const GridGeometry& g, std::int32_t row) {
  return static_cast<double>(g.ymin) + static_cast<double>(g.dy) * (row - 1);
}

std::string ValueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A round step for about five to eight ticks over `extent` degrees.
double TickStep(double extent) {
  static const double steps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.25,
                                 0.5,   1,     2,     5,    10,   15,   30,  45,  90};
  for (double step : steps) {
    if (extent / step <= 8) return step;
  }
  return 180;
}

struct StreamTarget {
  int descriptor;
  int error = 0;
};

cairo_status_t WriteToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
  auto* target = static_cast<StreamTarget*>(closure);
  while (length > 0) {
    const ssize_t written = write(target->descriptor, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      target->error = written < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

void SetColour(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
}

void Text(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - alignX * extents.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

// A drawing that failed (memory, a text Cairo refused) would leave a blank or partial picture:
// the run fails instead, and no picture takes the name.
[[noreturn]] void DrawingFailed(std::string_view name, cairo_status_t status) {
  FatalIoError("drawing the picture", FileLabel(name), cairo_status_to_string(status));
}

// One panel's values, one per pixel of its cell raster, with the finite extremes of the nodes.
struct PanelValues {
  std::vector<float> values;
  float minimum = std::numeric_limits<float>::infinity();
  float maximum = -std::numeric_limits<float>::infinity();
};

}  // namespace

PlotFormat PlotFormatOf(std::string_view name) {
  if (name.size() >= 4) {
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".svg") return PlotFormat::kSvg;
  }
  return PlotFormat::kPng;
}

const std::array<Rgb, 256>& Viridis() { return kViridis; }

Rgb ColourOf(float value, float minimum, float maximum) {
  if (!std::isfinite(value)) return kNotANumberGrey;
  if (!(maximum > minimum)) return kViridis[128];
  const double t =
      (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum);
  const long index = std::lround(std::clamp(t, 0.0, 1.0) * 255.0);
  return kViridis[static_cast<std::size_t>(index)];
}

PlotLayout ComputePlotLayout(const GridGeometry& geometry, const ExtractionWindow& window,
                             int width) {
  PlotLayout layout;
  const std::int32_t columns = window.lastColumn - window.firstColumn + 1;
  const std::int32_t rows = window.lastRow - window.firstRow + 1;
  const double lonExtent = columns * static_cast<double>(geometry.dx);
  const double latExtent = rows * static_cast<double>(geometry.dy);
  int panelWidth = std::max(20, (width - kMarginLeft - kMarginRight - 2 * kBarArea - kGap) / 2);
  double scale = panelWidth / lonExtent;
  double panelHeight = latExtent * scale;
  // A very tall window keeps its aspect by growing narrower, up to twice the picture's
  // width in height.
  const double maxHeight = 2.0 * width;
  if (panelHeight > maxHeight) {
    scale = maxHeight / latExtent;
    panelWidth = std::max(1, static_cast<int>(std::lround(lonExtent * scale)));
    panelHeight = maxHeight;
  }
  layout.width = width;
  layout.panelWidth = panelWidth;
  layout.panelHeight = std::max(1, static_cast<int>(std::lround(panelHeight)));
  layout.height = std::max(kMinHeight, kTitleHeight + layout.panelHeight + kBottom);
  layout.panelLeft[0] = kMarginLeft;
  layout.panelLeft[1] = kMarginLeft + panelWidth + kBarArea + kGap;
  layout.panelTop = kTitleHeight;
  layout.pixelsPerDegree = scale;
  layout.westEdge = NodeLon(geometry, window.firstColumn) - geometry.dx / 2.0;
  layout.northEdge = NodeLat(geometry, window.lastRow) + geometry.dy / 2.0;
  return layout;
}

void PlotPair(Channels& channels, const PlotRequest& request, RowProgress* progress) {
  const GridGeometry& g = request.pair.geometry;
  const ExtractionWindow& w = request.window;
  const PlotLayout layout = ComputePlotLayout(g, w, request.width);
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  const int pw = layout.panelWidth;
  const int ph = layout.panelHeight;

  // Each pixel takes its nearest node: the window's column of pixel x, and the pixel rows of
  // each node row (counted from the north), which are consecutive.
  std::vector<std::int32_t> columnOf(static_cast<std::size_t>(pw));
  for (int x = 0; x < pw; ++x) {
    columnOf[static_cast<std::size_t>(x)] =
        std::min<std::int32_t>(columns - 1, static_cast<std::int32_t>((x + 0.5) * columns / pw));
  }
  std::vector<int> firstPixelRow(static_cast<std::size_t>(rows) + 1, ph);
  for (int y = ph - 1; y >= 0; --y) {
    const auto top =
        std::min<std::int32_t>(rows - 1, static_cast<std::int32_t>((y + 0.5) * rows / ph));
    firstPixelRow[static_cast<std::size_t>(top)] = y;
  }
  for (std::int32_t top = rows - 1; top >= 0; --top) {
    // A node row no pixel row takes (more rows than pixels) starts where the next one does.
    auto& first = firstPixelRow[static_cast<std::size_t>(top)];
    first = std::min(first, firstPixelRow[static_cast<std::size_t>(top) + 1]);
  }

  PanelValues panels[2];
  for (PanelValues& p : panels) {
    p.values.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0.0f);
  }
  const bool inMetres = request.units == ShiftUnits::kMetres;
  const UnitTable& units = channels.units();
  PairRowReader reader(channels[units.inLat], channels[units.inLon], request.pair.form, g.nc);
  reader.Begin(w.firstRow);
  const auto first = static_cast<std::size_t>(w.firstColumn - 1);
  const auto count = static_cast<std::size_t>(columns);
  for (std::int64_t r = w.firstRow; r <= w.lastRow; ++r) {
    reader.ReadNext();
    std::span<float> lat = reader.lat().subspan(first, count);
    std::span<float> lon = reader.lon().subspan(first, count);
    if (inMetres) RowToMetres(g.ymin, g.dy, reader.row(), lat, lon);
    const auto top = static_cast<std::size_t>(w.lastRow - r);
    const int y0 = firstPixelRow[top];
    const int y1 = firstPixelRow[top + 1] > y0 ? firstPixelRow[top + 1] : y0;
    for (int panel = 0; panel < 2; ++panel) {
      std::span<float> values = panel == 0 ? lat : lon;
      PanelValues& p = panels[panel];
      for (float v : values) {
        if (std::isfinite(v)) {
          p.minimum = std::min(p.minimum, v);
          p.maximum = std::max(p.maximum, v);
        }
      }
      if (y1 == y0) continue;
      float* line = p.values.data() + static_cast<std::size_t>(y0) * pw;
      for (int x = 0; x < pw; ++x)
        line[x] = values[static_cast<std::size_t>(columnOf[static_cast<std::size_t>(x)])];
      for (int y = y0 + 1; y < y1; ++y) {
        std::copy(line, line + pw, p.values.data() + static_cast<std::size_t>(y) * pw);
      }
    }
    if (progress != nullptr) progress->RowDone();
  }

  // The picture goes to the channel's temporary file through its descriptor.
  TextOutputFile& file = channels[units.outLat].CreateTextOutput(request.name);
  StreamTarget target{file.Descriptor()};
  cairo_surface_t* surface =
      request.format == PlotFormat::kSvg
          ? cairo_svg_surface_create_for_stream(WriteToDescriptor, &target, layout.width,
                                                layout.height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // The title: the grid's identification, the window and the unit.
  const std::string identification =
      AsUtf8(WithoutTrailingBlanks(View(request.pair.identification)));
  const double south = NodeLat(g, w.firstRow), north = NodeLat(g, w.lastRow);
  const double west = NodeLon(g, w.firstColumn), east = NodeLon(g, w.lastColumn);
  const char* unit = inMetres ? "metres" : "seconds of arc";
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, 18);
  Text(cr, kMarginLeft, 30,
       identification.empty() ? std::string("(no identification)") : identification);
  cairo_set_font_size(cr, 13);
  Text(cr, kMarginLeft, 52,
       "Nodes " + DegreesText(south, true) + " .. " + DegreesText(north, true) + ", " +
           DegreesText(west, false) + " .. " + DegreesText(east, false) + "  (" +
           std::to_string(columns) + " x " + std::to_string(rows) + "), shifts in " + unit +
           "; cells to scale in degrees");

  const double lonExtent = columns * static_cast<double>(g.dx);
  const double latExtent = rows * static_cast<double>(g.dy);
  for (int panel = 0; panel < 2; ++panel) {
    const PanelValues& p = panels[panel];
    const bool anyNumber = p.minimum <= p.maximum;
    const float minimum = anyNumber ? p.minimum : 0.0f;
    const float maximum = anyNumber ? p.maximum : 0.0f;
    const double left = layout.panelLeft[panel];
    const double topEdge = layout.panelTop;

    // The cells, as a raster of the panel's own pixels.
    cairo_surface_t* cells = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    if (const cairo_status_t status = cairo_surface_status(cells)) {
      cairo_surface_destroy(cells);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      DrawingFailed(request.name, status);
    }
    cairo_surface_flush(cells);
    unsigned char* data = cairo_image_surface_get_data(cells);
    const int stride = cairo_image_surface_get_stride(cells);
    for (int y = 0; y < ph; ++y) {
      auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      const float* values = p.values.data() + static_cast<std::size_t>(y) * pw;
      for (int x = 0; x < pw; ++x) {
        const Rgb c = ColourOf(values[x], minimum, maximum);
        pixel[x] = 0xFF000000u | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
      }
    }
    cairo_surface_mark_dirty(cells);
    cairo_set_source_surface(cr, cells, left, topEdge);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, left, topEdge, pw, ph);
    cairo_fill(cr);
    cairo_surface_destroy(cells);

    // Frame, panel title and axes.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left - 0.5, topEdge - 0.5, pw + 1, ph + 1);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 15);
    Text(cr, left, topEdge - 12, panel == 0 ? "Latitude shift" : "Longitude shift");
    cairo_set_font_size(cr, 11);
    const double xStep = TickStep(lonExtent);
    for (double lon = std::ceil(layout.westEdge / xStep) * xStep;
         lon <= layout.westEdge + lonExtent + 1e-9; lon += xStep) {
      const double x = left + (lon - layout.westEdge) * pw / lonExtent;
      cairo_move_to(cr, x, topEdge + ph);
      cairo_line_to(cr, x, topEdge + ph + 5);
      cairo_stroke(cr);
      Text(cr, x, topEdge + ph + 18, DegreesText(lon, false), 0.5);
    }
    const double yStep = TickStep(latExtent);
    const double southEdge = layout.northEdge - latExtent;
    for (double lat = std::ceil(southEdge / yStep) * yStep; lat <= layout.northEdge + 1e-9;
         lat += yStep) {
      const double y = topEdge + (layout.northEdge - lat) * ph / latExtent;
      cairo_move_to(cr, left - 5, y);
      cairo_line_to(cr, left, y);
      cairo_stroke(cr);
      Text(cr, left - 8, y + 4, DegreesText(lat, true), 1.0);
    }

    // The colour bar: the minimum at the bottom, the maximum at the top, three ticks between.
    const double barLeft = left + pw + 20;
    const double barTop = topEdge;
    const double barHeight = std::max(200.0, std::min(static_cast<double>(ph), 400.0));
    for (int n = 0; n < 256; ++n) {
      SetColour(cr, anyNumber && maximum > minimum ? kViridis[static_cast<std::size_t>(n)]
                                                   : kViridis[128]);
      const double y = barTop + barHeight * (255 - n) / 256.0;
      cairo_rectangle(cr, barLeft, y, 18, barHeight / 256.0 + 0.5);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, barLeft - 0.5, barTop - 0.5, 19, barHeight + 1);
    cairo_stroke(cr);
    for (int n = 0; n <= 4; ++n) {
      const double y = barTop + barHeight * (4 - n) / 4.0;
      const double value =
          anyNumber ? minimum + (static_cast<double>(maximum) - minimum) * n / 4.0 : 0.0;
      cairo_move_to(cr, barLeft + 18, y);
      cairo_line_to(cr, barLeft + 23, y);
      cairo_stroke(cr);
      Text(cr, barLeft + 26, y + 4, anyNumber ? ValueText(value) : std::string("-"));
    }
    Text(cr, barLeft, barTop + barHeight + 20, unit);
    // The legend of the grey.
    SetColour(cr, kNotANumberGrey);
    cairo_rectangle(cr, barLeft, barTop + barHeight + 32, 18, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, barLeft + 24, barTop + barHeight + 43, "NaN / infinite");
  }

  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (drawn != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    DrawingFailed(request.name, drawn);
  }
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (request.format == PlotFormat::kPng) {
    status = cairo_surface_write_to_png_stream(surface, WriteToDescriptor, &target);
  } else {
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    FatalIoError("write", FileLabel(request.name),
                 target.error != 0 ? std::strerror(target.error) : cairo_status_to_string(status));
  }
}

}  // namespace kestov
