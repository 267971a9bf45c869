// kestov plot, judged from the decoded picture: its size, the colour at the centre of chosen
// nodes' cells, the grey of NaN, one colour for a constant field, and a window's nodes only.
#include "picture/PlotPair.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"
#include "window/ChooseWindow.hpp"

namespace kestov {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  Rgb At(double x, double y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(std::floor(y)) * width +
                                   static_cast<std::size_t>(std::floor(x))];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
  }
};

Picture Decode(const std::filesystem::path& png) {
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << png;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

// The centre of the cell of node (k, i) in a panel (0 latitude, 1 longitude).
std::pair<double, double> CellCentre(const PlotLayout& layout, const ExtractionWindow& w, int panel,
                                     std::int32_t k, std::int32_t i) {
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  return {layout.panelLeft[panel] + (k - w.firstColumn + 0.5) * layout.panelWidth / columns,
          layout.panelTop + (w.lastRow - i + 0.5) * layout.panelHeight / rows};
}

struct Case {
  const char* what;
  test::NodeShifts shifts;
  std::vector<std::string> extra;  // more arguments
  ExtractionWindow window;         // the nodes expected in the picture
};

TEST(Plot, CellsTakeTheColourOfTheirNodes) {
  const GridHeader header = test::InputHeader(30, 20, -100.0f, 0.5f, 30.0f, 0.5f);
  const GridGeometry geometry = test::GeometryOf(header);
  auto ramp = [](std::int32_t k, std::int32_t i) {
    if (k == 7 && i == 5) return std::pair{kNaN, std::numeric_limits<float>::infinity()};
    return std::pair{0.1f * static_cast<float>(k) + 0.02f * static_cast<float>(i),
                     -3.0f + 0.05f * static_cast<float>(i * i) - 0.01f * static_cast<float>(k)};
  };
  const Case cases[] = {
      {"whole grid, a NaN and an infinity", ramp, {}, WholeGridWindow(geometry)},
      {"constant field",
       [](std::int32_t, std::int32_t) {
         return std::pair{0.75f, -1.25f};
       },
       {},
       WholeGridWindow(geometry)},
      // Rounded out to whole degrees: 33..37 N, 96..91 W, columns 9-19, rows 7-15.
      {"a window",
       ramp,
       {"--window", "33.2N,36.8N,95.5W,91.5W"},
       WindowFromEdges(geometry, {33, 37}, {-96, -91})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    test::WriteInputPair(kBinaryKind, run / "pair", header, c.shifts);
    std::vector<std::string> arguments = {"plot",    "pair", "-o",     "out.png",
                                          "--width", "900",  "--quiet"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const test::ProcessResult made = test::RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const Picture picture = Decode(run / "out.png");
    const PlotLayout layout = ComputePlotLayout(geometry, c.window, 900);
    EXPECT_EQ(picture.width, 900);
    ASSERT_EQ(picture.height, layout.height);
    // One degree of longitude as wide as one degree of latitude is tall.
    const double columns = c.window.lastColumn - c.window.firstColumn + 1;
    const double rows = c.window.lastRow - c.window.firstRow + 1;
    EXPECT_NEAR(layout.panelWidth / columns, layout.panelHeight / rows, 1.0);
    for (int panel = 0; panel < 2; ++panel) {
      SCOPED_TRACE(panel == 0 ? "latitude" : "longitude");
      // The extremes of the window's finite nodes span the colour map.
      float minimum = std::numeric_limits<float>::infinity();
      float maximum = -minimum;
      for (std::int32_t i = c.window.firstRow; i <= c.window.lastRow; ++i) {
        for (std::int32_t k = c.window.firstColumn; k <= c.window.lastColumn; ++k) {
          const auto [lat, lon] = c.shifts(k, i);
          const float v = panel == 0 ? lat : lon;
          if (std::isfinite(v)) {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
          }
        }
      }
      for (std::int32_t i = c.window.firstRow; i <= c.window.lastRow; i += 2) {
        for (std::int32_t k = c.window.firstColumn; k <= c.window.lastColumn; k += 3) {
          const auto [lat, lon] = c.shifts(k, i);
          const float v = panel == 0 ? lat : lon;
          const auto [x, y] = CellCentre(layout, c.window, panel, k, i);
          const Rgb expected = ColourOf(v, minimum, maximum);
          const Rgb actual = picture.At(x, y);
          EXPECT_EQ(actual, expected) << "node " << k << ", " << i << " value " << v;
        }
      }
      if (std::string(c.what).find("NaN") != std::string::npos) {
        const auto [x, y] = CellCentre(layout, c.window, panel, 7, 5);
        EXPECT_EQ(picture.At(x, y), kNotANumberGrey);
      }
      if (std::string(c.what) == "constant field") {
        const auto [x, y] = CellCentre(layout, c.window, panel, 1, 1);
        EXPECT_EQ(picture.At(x, y), Viridis()[128]);
      }
    }
  }
}

TEST(Plot, SvgHoldsTheCellsAsAnEmbeddedRaster) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 40 --rows 20");
  const test::ProcessResult made =
      test::RunKestovArguments(run.path(), {"plot", "kerno", "-o", "out.svg", "--units", "metres"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  const std::string svg = test::ReadFileBytes(run / "out.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<image"), std::string::npos);
  EXPECT_NE(svg.find("width=\"1400\""), std::string::npos);
  EXPECT_NE(made.standardError.find("metres"), std::string::npos);
}

}  // namespace
}  // namespace kestov
