// The drawing of the pictures and the measures of their texts, by Cairo.
#include <cairo-svg.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "io/Fatal.hpp"
#include "picture/PlotCairo.hpp"
#include "picture/PlotPair.hpp"
#include "picture/PlotVectors.hpp"

namespace kestov {
namespace {

struct StreamTarget {
  int descriptor;
  int error = 0;
  // Written once after the first '>' that follows "<svg" (the end of the SVG's opening tag);
  // empty when written or when there is nothing to insert.
  std::string insert;
  std::size_t matched = 0;  // of "<svg", 4 once found
};

bool WriteAll(StreamTarget* target, const unsigned char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(target->descriptor, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      target->error = written < 0 ? errno : EIO;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

cairo_status_t WriteToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
  auto* target = static_cast<StreamTarget*>(closure);
  static constexpr std::string_view kOpening = "<svg";
  for (unsigned int i = 0; i < length && !target->insert.empty(); ++i) {
    const char c = static_cast<char>(data[i]);
    if (target->matched < kOpening.size()) {
      target->matched = c == kOpening[target->matched] ? target->matched + 1 : (c == '<' ? 1 : 0);
      continue;
    }
    if (c != '>') continue;
    const std::string insert = std::move(target->insert);
    target->insert.clear();
    if (!WriteAll(target, data, i + 1) ||
        !WriteAll(target, reinterpret_cast<const unsigned char*>(insert.data()), insert.size())) {
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += i + 1;
    length -= i + 1;
    break;
  }
  return WriteAll(target, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// `text` as XML character data.
std::string XmlText(std::string_view text) {
  std::string xml;
  for (const char c : text) {
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      default:
        xml.push_back(c);
    }
  }
  return xml;
}

// The one font of the picture, for measuring and for drawing.
void SelectFont(cairo_t* cr) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

// Text measures from Cairo, on a surface of its own, kept for texts measured again.
class CairoMeasure {
 public:
  CairoMeasure()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)),
        cr_(cairo_create(surface_)) {
    SelectFont(cr_);
  }
  ~CairoMeasure() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoMeasure(const CairoMeasure&) = delete;
  CairoMeasure& operator=(const CairoMeasure&) = delete;

  TextSize operator()(std::string_view text, double fontSize) {
    auto key = std::make_pair(std::string(text), fontSize);
    const auto known = sizes_.find(key);
    if (known != sizes_.end()) return known->second;
    cairo_set_font_size(cr_, fontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, key.first.c_str(), &extents);
    const TextSize size{extents.x_advance, font.ascent, font.descent, extents.x_bearing,
                        extents.x_bearing + extents.width};
    sizes_.emplace(std::move(key), size);
    return size;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::map<std::pair<std::string, double>, TextSize> sizes_;
};

MeasureText Measuring(CairoMeasure& measure) {
  return [&measure](std::string_view text, double fontSize) { return measure(text, fontSize); };
}

void SetColour(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
}

// Every text of the picture is drawn here, in black, at its place in the layout.
void DrawText(cairo_t* cr, const PlacedText& text) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, text.fontSize);
  cairo_move_to(cr, text.x, text.y);
  cairo_show_text(cr, text.text.c_str());
}

// A raster of whole pixels at (left, top), one colour per pixel from `colour(x, y)`; false
// when Cairo could not make it.
template <typename ColourAt>
bool DrawRaster(cairo_t* cr, double left, double top, int width, int height,
                const ColourAt& colour) {
  cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(raster) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(raster);
    return false;
  }
  cairo_surface_flush(raster);
  unsigned char* data = cairo_image_surface_get_data(raster);
  const int stride = cairo_image_surface_get_stride(raster);
  for (int y = 0; y < height; ++y) {
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      pixel[x] = 0xFF000000u | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
    }
  }
  cairo_surface_mark_dirty(raster);
  cairo_set_source_surface(cr, raster, left, top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, left, top, width, height);
  cairo_fill(cr);
  cairo_surface_destroy(raster);
  return true;
}

// A frame just outside a box of whole pixels, leaving the box's own pixels as they are.
void Frame(cairo_t* cr, const Box& box, double lineWidth) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, lineWidth);
  cairo_rectangle(cr, box.left - lineWidth / 2, box.top - lineWidth / 2,
                  box.right - box.left + lineWidth, box.bottom - box.top + lineWidth);
  cairo_stroke(cr);
}

// A drawing that failed (memory, a text Cairo refused) would leave a blank or partial picture:
// the run fails instead, and no picture takes the name.
[[noreturn]] void DrawingFailed(std::string_view name, cairo_status_t status) {
  FatalIoError("drawing the picture", FileLabel(name), cairo_status_to_string(status));
}

// Everything of the picture on `cr`: false when a cell raster could not be made.
bool Draw(cairo_t* cr, const PlotLayout& layout, const PanelPixels (&panels)[2],
          const PlotColouring& colouring) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  SelectFont(cr);

  for (int panel = 0; panel < layout.panelCount; ++panel) {
    const PanelPixels& p = panels[panel];
    const PanelLayout& place = layout.panels[panel];
    const int pw = place.width;
    const int ph = place.height;
    const float minimum = p.range.minimum;
    const float maximum = p.range.maximum;
    // A diverging bar runs from -extent to +extent (the range given is made symmetric by the
    // caller).
    const float extent = std::max(std::fabs(minimum), std::fabs(maximum));
    auto colourOf = [&](float value) {
      return colouring.diverging ? DivergingColourOf(value, extent)
                                 : ColourOf(value, minimum, maximum);
    };
    const bool cells = DrawRaster(cr, place.left, place.top, pw, ph, [&](int x, int y) {
      return colourOf(p.values[static_cast<std::size_t>(y) * pw + x]);
    });
    // A set's sub-grids outlined over the cells: white on black, seen on every colour.
    for (const double width : {3 * layout.lineWidth, layout.lineWidth}) {
      if (place.outlines.empty()) break;
      cairo_set_line_width(cr, width);
      const double grey = width > layout.lineWidth ? 0 : 1;
      cairo_set_source_rgb(cr, grey, grey, grey);
      for (const Box& o : place.outlines) {
        cairo_rectangle(cr, o.left, o.top, o.right - o.left, o.bottom - o.top);
      }
      cairo_stroke(cr);
    }
    Frame(cr,
          {static_cast<double>(place.left), static_cast<double>(place.top),
           static_cast<double>(place.left + pw), static_cast<double>(place.top + ph)},
          layout.lineWidth);
    // The colour bar: the maximum's colour in its top pixel row, the minimum's in its bottom
    // row, evenly between; one colour for a constant field, the grey for a panel without
    // numbers.
    const Box& bar = place.bar;
    const int barWidth = static_cast<int>(bar.right - bar.left);
    const bool colourBar = DrawRaster(cr, bar.left, bar.top, barWidth, ph, [&](int, int y) {
      if (!p.range.anyNumber) return kNotANumberGrey;
      const double t = ph > 1 ? static_cast<double>(y) / (ph - 1) : 0.5;
      const double value = maximum - t * (static_cast<double>(maximum) - minimum);
      return colourOf(static_cast<float>(value));
    });
    if (!cells || !colourBar) return false;
    // Marks across the bar at -marks and +marks, where the bar reaches them.
    if (colouring.marks > 0 && p.range.anyNumber && maximum > minimum) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 2 * layout.lineWidth);
      for (const double mark : {-colouring.marks, colouring.marks}) {
        if (mark < minimum || mark > maximum) continue;
        const double y = bar.bottom - (mark - minimum) / (static_cast<double>(maximum) - minimum) *
                                          (bar.bottom - bar.top);
        cairo_move_to(cr, bar.left, y);
        cairo_line_to(cr, bar.right, y);
      }
      cairo_stroke(cr);
    }
    Frame(cr, bar, layout.lineWidth);
    if (place.swatch.right > place.swatch.left) {
      SetColour(cr, kNotANumberGrey);
      cairo_rectangle(cr, place.swatch.left, place.swatch.top,
                      place.swatch.right - place.swatch.left,
                      place.swatch.bottom - place.swatch.top);
      cairo_fill(cr);
    }
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, layout.lineWidth);
  for (const Segment& tick : layout.ticks) {
    cairo_move_to(cr, tick.x0, tick.y0);
    cairo_line_to(cr, tick.x1, tick.y1);
  }
  cairo_stroke(cr);
  for (const PlacedText& text : layout.texts) {
    // A name on the cells stands on a light ground of its own.
    if (text.role == TextRole::kSubGridName) {
      const double pad = text.fontSize / 8;
      cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
      cairo_rectangle(cr, text.box.left - pad, text.box.top,
                      text.box.right - text.box.left + 2 * pad, text.box.bottom - text.box.top);
      cairo_fill(cr);
    }
    DrawText(cr, text);
  }

  return true;
}

}  // namespace

PlotLayout ComputePlotLayout(const PlotContent& content, int width) {
  CairoMeasure measure;
  return ComputePlotLayout(content, width, Measuring(measure));
}

int SmallestPlotWidth(const PlotContent& content) {
  CairoMeasure measure;
  return SmallestPlotWidth(content, Measuring(measure));
}

bool DrawPlotInMemory(const PlotLayout& layout, const PanelPixels (&panels)[2],
                      const PlotColouring& colouring) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS && Draw(cr, layout, panels, colouring);
  drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return drawn;
}

MeasureText PlotTextMeasure() {
  auto measure = std::make_shared<CairoMeasure>();
  return [measure](std::string_view text, double fontSize) { return (*measure)(text, fontSize); };
}

void DrawPlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
              const PlotColouring& colouring, PlotFormat format, std::string_view name) {
  WritePlot(output, layout, panels, colouring, format, name, {});
}

void WritePlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
               const PlotColouring& colouring, PlotFormat format, std::string_view name,
               const DrawOver& over) {
  // The picture goes to the channel's temporary file through its descriptor.
  TextOutputFile& file = output.CreateTextOutput(name);
  StreamTarget target{file.Descriptor(), 0, {}, 0};
  // An SVG says its title and caption in words too, for readers that do not see the picture.
  if (format == PlotFormat::kSvg) {
    target.insert = "\n<title>" + XmlText(layout.title) + "</title>\n<desc>" +
                    XmlText(layout.description) + "</desc>";
  }
  cairo_surface_t* surface =
      format == PlotFormat::kSvg
          ? cairo_svg_surface_create_for_stream(WriteToDescriptor, &target, layout.width,
                                                layout.height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  // A surface Cairo could not make (too large, memory) gives a context that draws nothing:
  // stopped here, before the cell rasters are made for it.
  if (const cairo_status_t made = cairo_status(cr); made != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    DrawingFailed(name, made);
  }
  if (!Draw(cr, layout, panels, colouring) || (over && !over(cr))) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    DrawingFailed(name, CAIRO_STATUS_NO_MEMORY);
  }

  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (drawn != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    DrawingFailed(name, drawn);
  }
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (format == PlotFormat::kPng) {
    status = cairo_surface_write_to_png_stream(surface, WriteToDescriptor, &target);
  } else {
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    FatalIoError("write", FileLabel(name),
                 target.error != 0 ? std::strerror(target.error) : cairo_status_to_string(status));
  }
}

}  // namespace kestov
