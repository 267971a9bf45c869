// kestov plot --vectors: the magnitude of each pixel against ShiftToMetres and a child drawn over
// its parent; the arrows' directions on the ground from inputs of either sign convention; their
// thinning; the scale arrow and its label as drawn in the SVG; a nested file drawn by the program.
#include "picture/PlotVectors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "cli/CommandOutput.hpp"
#include "cli/GridSets.hpp"
#include "geodesy/ShiftToMetres.hpp"
#include "support/GridFileMakers.hpp"
#include "support/MemoryGridSet.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

SubGridPart Whole(std::size_t index, const SubGrid& g) {
  return {index, {1, g.rows, 1, g.columns, g.columns}};
}

float Metres(double latitude, double longitude, std::pair<float, float> shift) {
  const ShiftMetres m = ShiftToMetres(latitude, longitude, shift.first, shift.second);
  return static_cast<float>(std::hypot(static_cast<double>(m.north), m.alongParallel));
}

// The picture of a text file of 3 x 4 nodes, 0.5 degrees apart from 45 N, 10 E, each with the
// same shifts, in the convention `positive` ("east" or "west") of its longitudes and shifts.
VectorLayout DrawUniform(const test::TempDir& run, const std::string& positive, double dlat,
                         double dlon, PlotFormat format, const std::string& file) {
  {
    std::ofstream text(run / "grid.txt");
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        const double longitude = 10 + 0.5 * column;
        text << 45 + 0.5 * row << " " << (positive == "west" ? -longitude : longitude) << " "
             << dlat << " " << dlon << "\n";
      }
    }
  }
  const UnitTable units;
  Channels channels(units);
  const cli::GridSet set =
      cli::OpenGridSet(channels[units.inLat], channels[units.inLon], (run / "grid.txt").string(),
                       "text", "", "PAIR", {"lat,lon,dlat,dlon", positive});
  const std::vector<SubGridPart> parts = {Whole(0, set.subGrids()[0])};
  const std::string name = (run / file).string();
  const VectorLayout layout = PlotVectors(
      channels,
      {*set.grids, parts, VectorPlotContent({"grid"}, "caption", 9.75, 11.75, 44.75, 46.25), 800,
       format, name},
      nullptr);
  cli::CloseAll(channels);
  return layout;
}

// A parent of 5 x 6 nodes 1 degree apart from 0 N, 10 E, and a child of 5 x 5 nodes half a
// degree apart from 1 N, 11 E; 20 pixels a degree.
TEST(PlotVectors, APixelTakesTheMagnitudeInMetresOfTheInnermostSubGridThatCoversIt) {
  const test::NodeShifts shifts = [](std::size_t grid, std::int64_t row, std::int64_t column) {
    if (grid == 1) return std::pair<float, float>(10.0f, 10.0f);
    return std::pair<float, float>(1.0f + 0.1f * static_cast<float>(row),
                                   -2.0f + 0.3f * static_cast<float>(column));
  };
  test::MemoryGridSet set(
      {test::TestLattice(0, 10, 1, 5, 6), test::TestLattice(1, 11, 0.5, 5, 5, "CHILD")}, shifts);
  const std::vector<SubGridPart> parts = {Whole(0, set.subGrids()[0]), Whole(1, set.subGrids()[1])};
  const VectorSamples sampler =
      SampleVectors(set, parts, {9.5, 15.5, -0.5, 4.5, 120, 100}, 30, nullptr);
  const auto pixel = [&](double latitude, double longitude) {
    const auto x = static_cast<std::size_t>((longitude - 9.5) * 20);
    const auto y = static_cast<std::size_t>((4.5 - latitude) * 20);
    return sampler.panels[0].values[y * 120 + x];
  };
  struct Case {
    const char* what;
    double latitude, longitude;
    float metres;
  };
  const Case cases[] = {
      {"a node of the parent alone", 0, 10, Metres(0, 10, shifts(0, 0, 0))},
      {"the parent beside the child", 2, 14, Metres(2, 14, shifts(0, 2, 4))},
      {"the child over its parent", 2, 12, Metres(2, 12, shifts(1, 2, 2))},
      {"the child's edge cell", 3.2, 13.2, Metres(3, 13, shifts(1, 4, 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pixel(c.latitude, c.longitude), c.metres);
  }
  const PanelRange& range = sampler.panels[0].range;
  EXPECT_TRUE(range.anyNumber);
  EXPECT_FALSE(range.anyNotANumber);
  EXPECT_EQ(range.maximum, Metres(1, 11, shifts(1, 0, 0)));
  // Each row read once.
  EXPECT_EQ(set.rowsRead, (std::vector<int>{5, 5}));
  // An arrow stands on a node of the child where the child covers it, never the parent's, and
  // holds the shift on the ground there.
  ASSERT_FALSE(sampler.arrows.empty());
  for (const NodeArrow& a : sampler.arrows) {
    const SubGrid& g = set.subGrids()[a.part];
    const bool inChild = g.Latitude(a.row) > 0.75 && g.Latitude(a.row) < 3.25 &&
                         g.Longitude(a.column) > 10.75 && g.Longitude(a.column) < 13.25;
    EXPECT_EQ(a.part == 1, inChild) << a.part << " " << a.row << " " << a.column;
    const ShiftMetres m = ShiftToMetres(g.Latitude(a.row), g.Longitude(a.column),
                                        shifts(a.part, a.row, a.column).first,
                                        shifts(a.part, a.row, a.column).second);
    EXPECT_NEAR(a.north, m.north, 1e-6);
    EXPECT_NEAR(a.east, -static_cast<double>(m.alongParallel), 1e-6);
  }
}

// The arrows of uniform shifts read from text files in either convention: an east shift points
// Two overlapping top-level sub-grids, the later the coarser: where they overlap, the colours
// and the arrows both come from the later in set order, not from the finer.
TEST(PlotVectors, TheColoursAndTheArrowsTakeTheSameSubGrid) {
  const test::NodeShifts shifts = [](std::size_t grid, std::int64_t, std::int64_t) {
    return grid == 0 ? std::pair<float, float>(1.0f, 0.0f) : std::pair<float, float>(0.0f, 5.0f);
  };
  // 0 .. 2 degrees each way a quarter degree apart, then 1 .. 4 a degree apart.
  test::MemoryGridSet set({test::TestLattice(0, 0, 0.25, 9, 9), test::TestLattice(1, 1, 1, 4, 4)},
                          shifts);
  const std::vector<SubGridPart> parts = {Whole(0, set.subGrids()[0]), Whole(1, set.subGrids()[1])};
  // 20 pixels a degree over -0.5 .. 4.5.
  const VectorSamples samples =
      SampleVectors(set, parts, {-0.5, 4.5, -0.5, 4.5, 100, 100}, 30, nullptr);
  const auto pixel = [&](double latitude, double longitude) {
    const auto x = static_cast<std::size_t>((longitude + 0.5) * 20);
    const auto y = static_cast<std::size_t>((4.5 - latitude) * 20);
    return samples.panels[0].values[y * 100 + x];
  };
  EXPECT_EQ(pixel(1, 1), Metres(1, 1, shifts(1, 0, 0)));
  EXPECT_EQ(pixel(0.2, 0.2), Metres(0.25, 0.25, shifts(0, 1, 1)));
  ASSERT_FALSE(samples.arrows.empty());
  for (const NodeArrow& a : samples.arrows) {
    const SubGrid& g = set.subGrids()[a.part];
    const bool inSecond = g.Latitude(a.row) >= 0.5 && g.Longitude(a.column) >= 0.5;
    EXPECT_EQ(a.part == 1, inSecond) << a.part << " " << a.row << " " << a.column;
  }
}

// right, a north shift up, a shift east and north at the slope of its metres on the ground.
TEST(PlotVectors, ArrowsPointWhereTheShiftMovesOnTheGroundWhateverTheInputsSign) {
  struct Case {
    const char* what;
    const char* positive;  // the text file's convention of longitudes and their shifts
    double dlat, dlon;     // as the file holds them
    double east, north;    // seconds of arc on the ground
  };
  const Case cases[] = {
      {"east, positive east", "east", 0, 2, 2, 0},
      {"east, positive west", "west", 0, -2, 2, 0},
      {"west, positive east", "east", 0, -2, -2, 0},
      {"west, positive west", "west", 0, 2, -2, 0},
      {"north", "west", 3, 0, 0, 3},
      {"north-east, positive west", "west", 1.5, -2.5, 2.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    const VectorLayout layout =
        DrawUniform(run, c.positive, c.dlat, c.dlon, PlotFormat::kPng, "v.png");
    ASSERT_EQ(layout.arrows.size(), 12u);
    double longest = 0;
    for (const ArrowLine& a : layout.arrows) {
      const double right = a.x1 - a.x0;
      const double up = a.y0 - a.y1;
      const double length = std::hypot(right, up);
      longest = std::max(longest, length);
      // The direction on the ground of the shift at the arrow's node, along the meridian and the
      // parallel.
      const PanelLayout& p = layout.plot.panels[0];
      const double latitude = 46.25 - ((a.y0 + a.y1) / 2 - p.top) / p.height * 1.5;
      const ShiftMetres m = ShiftToMetres(latitude, 10, c.north, c.east);
      const double metres = std::hypot(m.north, m.alongParallel);
      EXPECT_NEAR(right / length, m.alongParallel / metres, 1e-6);
      EXPECT_NEAR(up / length, m.north / metres, 1e-6);
    }
    EXPECT_NEAR(longest, layout.longest, 1e-9);
  }
}

TEST(PlotVectors, ArrowsAreThinnedToAboutTheirSpacingAndCoarseGridsHaveOneANode) {
  for (const int width : {320, 800, 1400}) {
    SCOPED_TRACE(width);
    const PlotContent content = VectorPlotContent({"grid"}, "caption", 0, 4, 0, 4);
    const MeasureText measure = PlotTextMeasure();
    const VectorLayout layout = ComputeVectorLayout(content, width, measure, "1 m", 0);
    ASSERT_TRUE(layout.holds);
    const int pw = layout.plot.panels[0].width;
    const int ph = layout.plot.panels[0].height;
    // 401 x 401 nodes: many to a pixel at every width.
    const RasterExtent extent{0, 4, 0, 4, pw, ph};
    const auto arrowsOf = [&](const SubGrid& g) {
      const SubGridPart parts[] = {Whole(0, g)};
      return ArrowNodes(std::span(&g, 1), parts, extent,
                        PixelOwners(std::span(&g, 1), parts, extent), layout.spacing);
    };
    const std::vector<NodeArrow> thinned =
        arrowsOf(test::TestLattice(0.005, 0.005, 0.01, 400, 400));
    std::vector<double> xs;
    for (const NodeArrow& a : thinned) {
      if (a.row == thinned.front().row) xs.push_back(a.x);
    }
    ASSERT_GE(xs.size(), 2u);
    for (std::size_t k = 1; k < xs.size(); ++k) {
      EXPECT_GE(xs[k] - xs[k - 1], 0.75 * layout.spacing);
      EXPECT_LE(xs[k] - xs[k - 1], 1.5 * layout.spacing);
    }
    const double across = static_cast<double>(xs.size());
    EXPECT_EQ(static_cast<double>(thinned.size()), across * across);
    EXPECT_LE(across, pw / (0.75 * layout.spacing) + 1);
    EXPECT_GE(across, pw / (1.5 * layout.spacing) - 1);
    // 4 x 4 nodes a degree apart: every node has its arrow.
    EXPECT_EQ(arrowsOf(test::TestLattice(0.5, 0.5, 1, 4, 4)).size(), 16u);
  }
}

TEST(PlotVectors, TheScaleArrowHasARoundLengthAndItsLabelIsDrawnInTheSvg) {
  struct Case {
    double largest;
    const char* text;
    double metres;
  };
  for (const Case& c : {Case{92.1, "50 m", 50}, Case{0.37, "0.2 m", 0.2}, Case{1, "1 m", 1},
                        Case{999.9, "500 m", 500}, Case{0, "", 0}}) {
    const ScaleLength scale = ScaleLengthFor(c.largest);
    EXPECT_EQ(scale.text, c.text) << c.largest;
    EXPECT_NEAR(scale.metres, c.metres, 1e-12 * c.metres) << c.largest;
  }

  // 3 seconds of arc north everywhere: about 92.6 metres on the ground, most on the north row.
  test::TempDir run;
  const VectorLayout layout = DrawUniform(run, "east", 3, 0, PlotFormat::kSvg, "v.svg");
  const double largest = ShiftToMetres(46, 10, 3, 0).north;
  const auto label = std::find_if(layout.plot.texts.begin(), layout.plot.texts.end(),
                                  [](const PlacedText& t) { return t.role == TextRole::kLegend; });
  ASSERT_NE(label, layout.plot.texts.end());
  EXPECT_EQ(label->text, "50 m");
  EXPECT_NEAR(layout.scale.x1 - layout.scale.x0, 50 / largest * layout.longest, 1e-4);
  EXPECT_EQ(layout.scale.y0, layout.scale.y1);
  EXPECT_TRUE(label->box.Inside({0, 0, 800, static_cast<double>(layout.plot.height)}));
  // Cairo writes each glyph of a text as a use of its outline at the glyph's origin: the label's
  // glyphs stand on its baseline, from its origin, one for each character.
  const std::string svg = test::ReadFileBytes(run / "v.svg");
  ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
  std::size_t glyphs = 0;
  double first = 1e9;
  const auto number = [&](std::size_t from, const char* key) {
    const std::size_t at = svg.find(key, from);
    return at == std::string::npos ? -1.0 : std::stod(svg.substr(at + std::strlen(key)));
  };
  for (std::size_t at = svg.find("<use xlink:href=\"#glyph"); at != std::string::npos;
       at = svg.find("<use xlink:href=\"#glyph", at + 1)) {
    const double x = number(at, " x=\"");
    const double y = number(at, " y=\"");
    if (std::fabs(y - label->y) < 0.01 && x >= label->box.left - 0.01 && x < label->box.right) {
      ++glyphs;
      first = std::min(first, x);
    }
  }
  EXPECT_EQ(glyphs, label->text.size());
  EXPECT_NEAR(first, label->x, 0.01);
}

TEST(PlotVectors, TheProgramDrawsANestedFileWhole) {
  test::TempDir run;
  test::WriteFileBytes(run / "n.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* said;
    const char* file;
  };
  const Case cases[] = {
      {{"plot", "n.gsb", "--vectors", "-o", "v.png", "--width", "320"},
       0,
       "n.gsb (NTv2, little-endian, 2 sub-grids) -> v.png (PNG picture of the shift vectors, "
       "metres), window ",
       "v.png"},
      {{"plot", "n.gsb", "--vectors", "-o", "v.svg"}, 0, "2 sub-grids, ", "v.svg"},
      {{"plot", "n.gsb", "--vectors", "--subgrid", "CHILD1", "-o", "c.png"},
       0,
       "(NTv2 sub-grid 'CHILD1', 5 x 5) -> c.png",
       "c.png"},
      {{"plot", "n.gsb", "--vectors", "--units", "seconds", "-o", "s.png"},
       2,
       "--units: the picture of --vectors is in metres",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[3]);
    const test::ProcessResult result = test::RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << result.standardError;
    EXPECT_NE(result.standardError.find(c.said), std::string::npos) << result.standardError;
    if (c.file == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(run / "s.png"));
      continue;
    }
    const std::string bytes = test::ReadFileBytes(run / c.file);
    EXPECT_TRUE(bytes.rfind("\x89PNG", 0) == 0 || bytes.find("<svg") != std::string::npos);
  }
  // The whole set is titled as its picture of both shifts is, and its child outlined over the
  // cells: the outline's thin white stroke, as Cairo's SVG writes it (the arrows' white halos
  // are wider), which the picture of one sub-grid has not.
  constexpr const char* kOutline =
      "stroke-width:1;stroke-linecap:butt;stroke-linejoin:miter;stroke:rgb(100%,100%,100%)";
  const std::string whole = test::ReadFileBytes(run / "v.svg");
  EXPECT_NE(whole.find("<title>n.gsb (NTv2, 2 sub-grids)</title>"), std::string::npos);
  EXPECT_NE(whole.find(kOutline), std::string::npos);
  ASSERT_EQ(test::RunKestovArguments(
                run.path(), {"plot", "n.gsb", "--vectors", "--subgrid", "CHILD1", "-o", "c.svg"})
                .exitStatus,
            0);
  EXPECT_EQ(test::ReadFileBytes(run / "c.svg").find(kOutline), std::string::npos);
}

}  // namespace
}  // namespace kestov
