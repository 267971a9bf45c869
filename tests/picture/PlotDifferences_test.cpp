// The picture of a comparison, judged from the decoded picture and the layout it was drawn
// from: cells in diverging colours centred on zero, grey where a node was not compared, the
// colour bar symmetric about zero with the tolerance marked, and its own titles and legend.
#include "picture/PlotDifferences.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Rgb kBlue = {5, 113, 176};
constexpr Rgb kWhite = {247, 247, 247};
constexpr Rgb kRed = {202, 0, 32};
constexpr Rgb kBlack = {0, 0, 0};

TEST(DifferenceColours, CentredOnZeroClampedAndGreyForNonNumbers) {
  struct Case {
    float value, extent;
    Rgb colour;
  };
  const Case cases[] = {
      {-2, 2, kBlue},
      {0, 2, kWhite},
      {2, 2, kRed},
      {5, 2, kRed},
      {-5, 2, kBlue},
      {1, 2, {244, 165, 130}},
      {-1, 2, {146, 197, 222}},
      {0.5f, 0, kWhite},  // no extent: every value white
      {kNaN, 2, kNotANumberGrey},
      {std::numeric_limits<float>::infinity(), 2, kNotANumberGrey},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DivergingColourOf(c.value, c.extent), c.colour) << c.value << " of " << c.extent;
  }
}

// The picture covers the outer sides of the compared nodes' cells: half a spacing beyond the
// outermost nodes each way, with the spacings and counts that tell the edges apart.
TEST(DifferencePlot, TheEdgesAreHalfASpacingBeyondTheOutermostNodes) {
  DifferencePlotRequest request;
  request.westNode = -105;
  request.eastNode = -100;
  request.southNode = 30;
  request.northNode = 32;
  request.dx = 0.5;   // 11 columns
  request.dy = 0.25;  // 9 rows
  request.columns = 11;
  request.rows = 9;
  const PlotContent content = DifferencePlotContent(request);
  EXPECT_EQ(content.west, -105.25);
  EXPECT_EQ(content.east, -99.75);
  EXPECT_EQ(content.north, 32.125);
  EXPECT_EQ(content.south, 29.875);
}

Rgb PixelAt(cairo_surface_t* surface, double x, double y) {
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      data + static_cast<std::ptrdiff_t>(std::floor(y)) * stride);
  const std::uint32_t p = row[static_cast<std::size_t>(std::floor(x))];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

// Differences of 4 rows x 6 columns: latitude +1 in columns 0 to 2 and -1 in columns 3 and 4;
// longitude 0; column 5 outside B. Tolerance 0.5.
TEST(DifferencePlot, DivergingCellsGreyOutsideAndTheToleranceOnTheBar) {
  test::TempDir run;
  const std::string name = (run / "d.png").string();
  DifferencePlotRequest request{"a.las/.los (binary, 6 x 4)",
                                "b.gsb (NTv2)",
                                -100,
                                -95,
                                30,
                                33,
                                1,
                                1,
                                4,
                                6,
                                0.5,
                                900,
                                PlotFormat::kPng,
                                name};
  DifferencePlot plot(request);
  for (std::int64_t top = 0; top < 4; ++top) {
    const std::vector<float> lat = {1, 1, 1, -1, -1, kNaN};
    const std::vector<float> lon = {0, 0, 0, 0, 0, kNaN};
    plot.AddRow(top, lat, lon);
  }
  Channel output;
  const PlotLayout layout = plot.Write(output);
  output.Close();

  cairo_surface_t* surface = cairo_image_surface_create_from_png(name.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(surface), layout.width);
  auto cell = [&](int panel, int column, int fromTop) {
    const PanelLayout& p = layout.panels[panel];
    return PixelAt(surface, p.left + (column + 0.5) * p.width / 6,
                   p.top + (fromTop + 0.5) * p.height / 4);
  };
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(cell(0, 0, row), kRed);
    EXPECT_EQ(cell(0, 2, row), kRed);
    EXPECT_EQ(cell(0, 3, row), kBlue);
    EXPECT_EQ(cell(0, 5, row), kNotANumberGrey);
    EXPECT_EQ(cell(1, 1, row), kWhite);  // a field of zeros, on a bar from -0.5 to 0.5
    EXPECT_EQ(cell(1, 5, row), kNotANumberGrey);
  }
  // The latitude bar from -1 (bottom) to +1 (top), the tolerance marked at -0.5 and +0.5.
  const Box& bar = layout.panels[0].bar;
  const double middle = (bar.left + bar.right) / 2;
  EXPECT_EQ(PixelAt(surface, middle, bar.top + 0.5), kRed);
  EXPECT_EQ(PixelAt(surface, middle, bar.bottom - 0.5), kBlue);
  EXPECT_EQ(PixelAt(surface, middle, (bar.top + bar.bottom) / 2), kWhite);
  EXPECT_EQ(PixelAt(surface, middle, bar.top + (bar.bottom - bar.top) / 4), kBlack);
  EXPECT_EQ(PixelAt(surface, middle, bar.top + 3 * (bar.bottom - bar.top) / 4), kBlack);
  EXPECT_NE(PixelAt(surface, middle, bar.top + (bar.bottom - bar.top) / 8), kBlack);
  cairo_surface_destroy(surface);

  std::vector<std::string> texts;
  for (const PlacedText& t : layout.texts) {
    if (t.role == TextRole::kPanelTitle || t.role == TextRole::kLegend) texts.push_back(t.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Latitude shift, B - A", "outside B / NaN",
                                             "Longitude shift, B - A", "outside B / NaN"}));
  EXPECT_TRUE(layout.holds);
}

}  // namespace
}  // namespace kestov
