#include "window/LimitEntry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cli/Tables.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "support/TestSupport.hpp"
#include "window/WindowScreens.hpp"

namespace kestov {
namespace {

const OutputKindRow& Row(OutputKind kind) { return cli::CommandLineOutput(kind); }

using test::kLatBounds;
using test::kLatOrderBuffered;
using test::kLatOrderRounded;
using test::kLonBounds;
using test::kLonOrderBuffered;
using test::kLonOrderRounded;
using test::kLonWidth;
using test::kMaxLat;
using test::kMaxLonBuffered;
using test::kMaxLonRounded;
using test::kMinLat;
using test::kMinLon;
using test::MakeGeometry;
using test::NotANumber;
using test::RunOnConsole;
using test::Shown;
using test::StandardGrid;

// Joins the expected pieces in the order in which they appear on the screen, with nothing between
// them.
std::string Joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

// ------------------------------------------------------------------------ pure computations

TEST(MoveEdgesOut, OutwardInEveryHemisphere) {
  // Graphics rounds the low edge down and the high edge up; the other two kinds go one whole
  // degree further, so 30.5 becomes 30 or 29. No grid takes part here: 20 and 50 become 19 and 51,
  // and clipping is left to the dialogues.
  struct Case {
    OutputKind kind;
    // The low edge is the south one. Moving out means a smaller number for it in either
    // hemisphere, so -40.5 goes to -42 when buffered.
    AxisEdges latitudes, movedLatitudes;
    // West is the low edge, so 80.25 W to 90.75 W is entered as {-90.75, -80.25}.
    AxisEdges longitudes, movedLongitudes;  // west, east (east-positive)
  };
  // clang-format off
  const Case cases[] = {
      // North and west: typed 30.5/40.5 N and 80.25/90.75 W.
      {OutputKind::kGraphics, {30.5f, 40.5f}, {30, 41}, {-90.75f, -80.25f}, {-91, -80}},
      {OutputKind::kAscii, {30.5f, 40.5f}, {29, 42}, {-90.75f, -80.25f}, {-92, -79}},
      {OutputKind::kBinary, {30.5f, 40.5f}, {29, 42}, {-90.75f, -80.25f}, {-92, -79}},
      // Within 0.00001 of a whole degree the rounded edge is that degree.
      {OutputKind::kGraphics, {29.999996f, 40.000004f}, {30, 40}, {-91.000004f, -79.999996f}, {-91, -80}},
      // Whole degrees: buffered still goes one degree out, rounded stays.
      {OutputKind::kAscii, {35, 35}, {34, 36}, {-85, -81}, {-86, -80}},
      {OutputKind::kGraphics, {35, 36}, {35, 36}, {-85, -81}, {-85, -81}},
      {OutputKind::kAscii, {20, 50}, {19, 51}, {-83.5f, -81.5f}, {-85, -80}},
      // South and east.
      {OutputKind::kGraphics, {-40, -36}, {-40, -36}, {6, 12}, {6, 12}},
      {OutputKind::kAscii, {-40.5f, -30.5f}, {-42, -29}, {5.5f, 20.5f}, {4, 22}},
      {OutputKind::kBinary, {-40.5f, -30.5f}, {-42, -29}, {5.5f, 20.5f}, {4, 22}},
      {OutputKind::kGraphics, {-40.000004f, -29.999996f}, {-40, -30}, {9.999996f, 20.000004f}, {10, 20}},
      {OutputKind::kAscii, {-35, -35}, {-36, -34}, {10, 20}, {9, 21}},
      // North and east, south and west.
      {OutputKind::kGraphics, {10.5f, 20.5f}, {10, 21}, {10.5f, 20.5f}, {10, 21}},
      {OutputKind::kGraphics, {-10.5f, -5.5f}, {-11, -5}, {-20.5f, -10.5f}, {-21, -10}},
      {OutputKind::kAscii, {-10.5f, -5.5f}, {-12, -4}, {-20.5f, -10.5f}, {-22, -9}},
      // Across the equator and Greenwich; a south limit of 0.5 N buffers to 1 S.
      {OutputKind::kGraphics, {-0.5f, 0.5f}, {-1, 1}, {-0.5f, 0.5f}, {-1, 1}},
      {OutputKind::kBinary, {-0.5f, 0.5f}, {-2, 2}, {-0.5f, 0.5f}, {-2, 2}},
      {OutputKind::kAscii, {0.5f, 2}, {-1, 3}, {0, 0.5f}, {-1, 2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " south " << c.latitudes.low << " west "
                                    << c.longitudes.low);
    const AxisEdges lat = MoveLatitudesOut(c.latitudes, Row(c.kind));
    EXPECT_EQ(lat.low, c.movedLatitudes.low);
    EXPECT_EQ(lat.high, c.movedLatitudes.high);
    const AxisEdges lon = MoveLongitudesOut(c.longitudes, Row(c.kind));
    EXPECT_EQ(lon.low, c.movedLongitudes.low);
    EXPECT_EQ(lon.high, c.movedLongitudes.high);
  }
}

TEST(MoveEdgesOut, SumIsFormedExactlyFromTheTwoSingleValues) {
  // These 32-bit values' float sums with the constants round onto the next whole degree (127,
  // -128); the exact sums stay short of it.
  EXPECT_EQ(FlooredSum(126.000008f, 0.99999f), 126.0f);
  EXPECT_EQ(CeiledSum(-127.000008f, -0.99999f), -127.0f);
  // The small constant only catches values just short of a whole degree. -10.5 + 0.00001 =
  // -10.49999 still goes down to -11.
  EXPECT_EQ(FlooredSum(-10.5f, 0.00001f), -11.0f);
  EXPECT_EQ(CeiledSum(10.5f, -0.00001f), 11.0f);
  EXPECT_EQ(FlooredSum(-0.5f, 0.00001f), -1.0f);
}

// 24 * 0.25 gives 6 degrees, and 24 * 0.08 = 1.92 is cut to 1. 24 * 0.01 = 0.24 would be cut to 0
// and is raised to 1. Zero, negative and NaN spacings also give 1; NaN needs care because
// converting it to an integer is undefined in C++.
TEST(MinimumLongitudeWidth, TruncatesTwentyFourSpacingsAndIsAtLeastOne) {
  struct Case {
    float dx;
    std::int32_t width;
  };
  const Case cases[] = {
      {0.25f, 6}, {0.125f, 3}, {1.0f, 24}, {0.5f, 12}, {1.0f / 24.0f, 1},
      {0.08f, 1}, {0.01f, 1},  {0.0f, 1},  {-0.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinimumLongitudeWidth(c.dx), c.width) << "dx " << c.dx;
  }
}

// The position is (edge - grid edge) / spacing, rounded to the nearest whole number, plus 1. For
// 29 on a grid from 20 that is 9 / 0.25 = 36, hence node 37.
TEST(NearestNode, NearestRowOrColumnWithTiesAwayFromTheFirstEdge) {
  struct Case {
    float edge, gridEdge, spacing;
    std::int32_t node;
  };
  const Case cases[] = {
      {29, 20, 0.25f, 37},           // window south 29 on a grid from 20 N
      {-92, -131, 0.25f, 157},       // window west 92 W on a grid from 131 W
      {20, 20, 0.25f, 1},            // the grid's own edge is node 1
      {50, 20, 0.25f, 121},          // and its far edge the last node
      {21, 20.125f, 0.25f, 5},       // 3.5 spacings: the tie goes to the farther node
      {-92, -131.125f, 0.25f, 158},  // 156.5 spacings
      {20.95f, 20.125f, 0.25f, 4},   // 3.3 spacings: the nearer node
      {21.05f, 20.125f, 0.25f, 5},   // 3.7 spacings
      {-100, -100, 0.0f, 1},         // a zero spacing gives no position: node 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestNode(c.edge, c.gridEdge, c.spacing), c.node)
        << "edge " << c.edge << " grid edge " << c.gridEdge;
  }
  // Both end nodes count: 29 is node 37 and 42 is node 89, which makes 89 - 37 + 1 = 53.
  EXPECT_EQ(WindowNodeCount({29, 42}, 20, 0.25f), 53);
  EXPECT_EQ(WindowNodeCount({-131, -63}, -131, 0.25f), 273);
}

// ------------------------------------------------------------------------ latitude dialogue

struct LatitudeCase {
  // Also becomes the last part of the test's name through the generator below, so it has to be
  // unique and may hold only letters and digits.
  const char* name;
  // Decides how far the edges move and whether equal limits pass: 35 and 35 become 34 and 36 when
  // buffered, but graphics would leave a window without height and refuses them.
  OutputKind kind;
  // One line for each answer, with two more for each refused pair. In "30\n50.01\n31\n32\n" the
  // 50.01 lies above the grid's 50, so the first pair is refused and 31 and 32 are taken.
  std::string keys;
  // The pieces in order, errors included. If the first answer is not a number, the second question
  // is missing from that round, so the list begins with kMinLat alone.
  std::vector<std::string> screen;
  // The edges after moving and clipping, not those typed. A blank south limit stands for 20, moves
  // to 19 and is clipped back to 20.
  float south, north;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// LatitudeCase. It makes a failure show the case's name instead of raw bytes.
void PrintTo(const LatitudeCase& c, std::ostream* out) { *out << c.name; }

class LatitudeEntry : public testing::TestWithParam<LatitudeCase> {};

TEST_P(LatitudeEntry, ScreenAndAcceptedEdges) {
  const LatitudeCase& c = GetParam();
  // No case expects -1, so an edge that is never set makes the test fail.
  float south = -1, north = -1;
  // RunOnConsole returns the screen text, so the edges have to leave the lambda through captured
  // variables.
  const std::string screen = RunOnConsole(c.keys, [&](Console& console) {
    {
      const AxisEdges e = EnterLatitudeLimits(console, StandardGrid(), Row(c.kind));
      south = e.low;
      north = e.high;
    }
  });
  EXPECT_EQ(screen, Joined(c.screen));
  EXPECT_EQ(south, c.south);
  EXPECT_EQ(north, c.north);
}

// Both questions as one piece, for the rounds in which the first answer could be read.
const std::string kLatAsked = kMinLat + kMaxLat;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LatitudeEntry,
    testing::Values(
        // Blank answers give the grid's edges; buffered they are moved out and clipped back.
        LatitudeCase{"BlankBuffered", OutputKind::kAscii, "\n\n", {kLatAsked}, 20, 50},
        LatitudeCase{"BlankRounded", OutputKind::kGraphics, "\n\n", {kLatAsked}, 20, 50},
        LatitudeCase{"Rounded", OutputKind::kGraphics, "30.5\n40.5\n", {kLatAsked}, 30, 41},
        LatitudeCase{"Buffered", OutputKind::kBinary, "30.5\n40.5\n", {kLatAsked}, 29, 42},
        // Values equal to the grid's edges are inside the bounds.
        LatitudeCase{"EdgesInside", OutputKind::kAscii, "20\n50\n", {kLatAsked}, 20, 50},
        LatitudeCase{"SouthOutside", OutputKind::kAscii, "19.9\n40\n\n\n",
                     {kLatAsked, kLatBounds, kLatAsked}, 20, 50},
        LatitudeCase{"NorthOutside", OutputKind::kGraphics, "30\n50.01\n31\n32\n",
                     {kLatAsked, kLatBounds, kLatAsked}, 31, 32},
        LatitudeCase{"EqualBuffered", OutputKind::kAscii, "35\n35\n", {kLatAsked}, 34, 36},
        LatitudeCase{"EqualRounded", OutputKind::kGraphics, "35\n35\n35\n36\n",
                     {kLatAsked, kLatOrderRounded, kLatAsked}, 35, 36},
        LatitudeCase{"Reversed", OutputKind::kBinary, "40\n30\n30\n40\n",
                     {kLatAsked, kLatOrderBuffered, kLatAsked}, 29, 41},
        // Only the first 10 characters count, and only the first field.
        LatitudeCase{"TenBlanksThenNumber", OutputKind::kAscii, "          45\n30,40\n", {kLatAsked},
                     20, 31},
        LatitudeCase{"FirstFieldOnly", OutputKind::kGraphics, "30 40\n  45.5 ,x\n", {kLatAsked}, 30,
                     46},
        // An answer that is not a number is named and both questions are asked again at once.
        LatitudeCase{"FirstNotANumber", OutputKind::kAscii, "  abc \n30\n40\n",
                     {kMinLat, NotANumber("abc"), kLatAsked}, 29, 41},
        LatitudeCase{"SecondNotANumber", OutputKind::kGraphics, "30\n1.2.3\n\n\n",
                     {kLatAsked, NotANumber("1.2.3"), kLatAsked}, 20, 50}),
    [](const testing::TestParamInfo<LatitudeCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(LatitudeEntry, NonWholeEdgesAreShownRoundedButTakenExactly) {
  // 24.75 + 99 * 0.25 = 49.5. The questions print whole degrees, so they show 25 and 50, which are
  // not the values a blank answer stands for.
  const GridGeometry grid = MakeGeometry(-131, 0.25f, 273, 24.75f, 0.25f, 100);  // to 49.5 N
  float south = 0, north = 0;
  const std::string screen = RunOnConsole("\n\n", [&](Console& console) {
    {
      const AxisEdges e = EnterLatitudeLimits(console, grid, Row(OutputKind::kBinary));
      south = e.low;
      north = e.high;
    }
  });
  EXPECT_EQ(
      screen,
      Shown({"", "Enter the minimum latitude, north positive.", "The default value is:     25.", "",
             "Enter the maximum latitude, north positive.", "The default value is:     50."}));
  // Had the printed 25 been used, the southern rows would be lost. The exact edge 24.75 moves out
  // to 23 and is clipped back to 24.75.
  EXPECT_EQ(south, 24.75f);
  EXPECT_EQ(north, 49.5f);
}

// ------------------------------------------------------------------------ longitude dialogue

struct LongitudeCase {
  const char* name;
  // Also selects the wording of the second question and whether a minimum width applies.
  OutputKind kind;
  // West is positive and the smaller number comes first, so "80.25\n90.75\n" means -90.75 to
  // -80.25: the first answer is the east edge and the second the west edge.
  std::string keys;
  // Each error piece names the check that refused the pair. 131.5 lies beyond the grid's west edge
  // of 131 and fails the bounds check, while 131 itself passes. "E5" is not read as a number, so
  // that round ends after the first question.
  std::vector<std::string> screen;
  // For the typed pair 63 and 69 these are -70 and -63: 69 W moves out to 70 W, and 62 W is
  // clipped back to 63 W. The 7 degrees left pass the minimum of 6.
  float west, east;  // east-positive
};

void PrintTo(const LongitudeCase& c, std::ostream* out) { *out << c.name; }

class LongitudeEntry : public testing::TestWithParam<LongitudeCase> {};

TEST_P(LongitudeEntry, ScreenAndAcceptedEdges) {
  const LongitudeCase& c = GetParam();
  // The expected edges are all negative, so a start value of 1 cannot pass for a result.
  float west = 1, east = 1;
  const std::string screen = RunOnConsole(c.keys, [&](Console& console) {
    {
      const AxisEdges e = EnterLongitudeLimits(console, StandardGrid(), Row(c.kind));
      west = e.low;
      east = e.high;
    }
  });
  EXPECT_EQ(screen, Joined(c.screen));
  EXPECT_EQ(west, c.west);
  EXPECT_EQ(east, c.east);
}

// The second longitude question is worded differently for buffered and rounded windows, so each
// has its own pair.
const std::string kLonAskedBuffered = kMinLon + kMaxLonBuffered;
const std::string kLonAskedRounded = kMinLon + kMaxLonRounded;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LongitudeEntry,
    testing::Values(
        LongitudeCase{"BlankBuffered", OutputKind::kBinary, "\n\n", {kLonAskedBuffered}, -131, -63},
        LongitudeCase{"BlankRounded", OutputKind::kGraphics, "\n\n", {kLonAskedRounded}, -131, -63},
        LongitudeCase{"Rounded", OutputKind::kGraphics, "80.25\n90.75\n", {kLonAskedRounded}, -91, -80},
        LongitudeCase{"Buffered", OutputKind::kAscii, "80.25\n90.75\n", {kLonAskedBuffered}, -92, -79},
        // 81 W to 85 W moves out to 80 W and 86 W and passes; 81.5 W to 83.5 W moves out to
        // 80 W and 85 W, 5 degrees, and is refused.
        LongitudeCase{"WidthPasses", OutputKind::kAscii, "81\n85\n", {kLonAskedBuffered}, -86, -80},
        LongitudeCase{"TooNarrow", OutputKind::kAscii, "81.5\n83.5\n81\n85\n",
                      {kLonAskedBuffered, kLonWidth, kLonAskedBuffered}, -86, -80},
        // Clipping counts: 63 W to 69 W moves out to 62 W (clipped to 63 W) and 70 W.
        LongitudeCase{"WidthAfterClipping", OutputKind::kBinary, "63\n69\n", {kLonAskedBuffered}, -70,
                      -63},
        // 63 W to 66.5 W: 62 W clipped to 63 W, and 68 W, 5 degrees.
        LongitudeCase{"ClippedTooNarrow", OutputKind::kBinary, "63\n66.5\n\n\n",
                      {kLonAskedBuffered, kLonWidth, kLonAskedBuffered}, -131, -63},
        LongitudeCase{"NoWidthForGraphics", OutputKind::kGraphics, "81.5\n83.5\n", {kLonAskedRounded},
                      -84, -81},
        LongitudeCase{"EqualBufferedIsTooNarrow", OutputKind::kAscii, "85\n85\n\n\n",
                      {kLonAskedBuffered, kLonWidth, kLonAskedBuffered}, -131, -63},
        LongitudeCase{"EqualRounded", OutputKind::kGraphics, "85\n85\n\n\n",
                      {kLonAskedRounded, kLonOrderRounded, kLonAskedRounded}, -131, -63},
        LongitudeCase{"Reversed", OutputKind::kAscii, "90\n80\n80\n90\n",
                      {kLonAskedBuffered, kLonOrderBuffered, kLonAskedBuffered}, -91, -79},
        LongitudeCase{"EastOfTheGrid", OutputKind::kBinary, "62.5\n90\n\n\n",
                      {kLonAskedBuffered, kLonBounds, kLonAskedBuffered}, -131, -63},
        LongitudeCase{"WestOfTheGrid", OutputKind::kGraphics, "70\n131.5\n70\n131\n",
                      {kLonAskedRounded, kLonBounds, kLonAskedRounded}, -131, -70},
        LongitudeCase{"NotANumber", OutputKind::kBinary, "E5\n\n\n",
                      {kMinLon, NotANumber("E5"), kLonAskedBuffered}, -131, -63}),
    [](const testing::TestParamInfo<LongitudeCase>& info) {
      return std::string(info.param.name);
    });
// clang-format on

TEST(LongitudeEntry, AGridNarrowerThanTheMinimumWidthCanBeTakenWhole) {
  // 131 W to 130 W, and 10 E to 11 E: narrower than 6 degrees, so every window covering it all
  // passes, on either side of Greenwich.
  struct Case {
    float west;
    std::vector<const char*> keys;
  };
  const Case cases[] = {
      {-131, {"\n\n", "130.5\n130.5\n", "130\n131\n"}},
      {10, {"\n\n", "-10.5\n-10.5\n", "-11\n-10\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.west));
    const GridGeometry narrow = MakeGeometry(c.west, 0.25f, 5, 20, 0.25f, 121);
    for (const char* keys : c.keys) {
      SCOPED_TRACE(keys);
      float west = 0, east = 0;
      const std::string screen = RunOnConsole(keys, [&](Console& console) {
        {
          const AxisEdges e = EnterLongitudeLimits(console, narrow, Row(OutputKind::kAscii));
          west = e.low;
          east = e.high;
        }
      });
      EXPECT_EQ(screen.find("ERROR"), std::string::npos) << keys << screen;
      EXPECT_EQ(west, c.west) << keys;
      EXPECT_EQ(east, c.west + 1) << keys;
    }
  }
  // A binary grid of exactly 23 columns (5.5 degrees) is taken whole.
  const GridGeometry columns23 = MakeGeometry(-100, 0.25f, 23, 20, 0.25f, 121);
  float west23 = 0, east23 = 0;
  const std::string screen23 = RunOnConsole("\n\n", [&](Console& console) {
    {
      const AxisEdges e = EnterLongitudeLimits(console, columns23, Row(OutputKind::kBinary));
      west23 = e.low;
      east23 = e.high;
    }
  });
  EXPECT_EQ(screen23.find("ERROR"), std::string::npos) << screen23;
  EXPECT_EQ(WindowNodeCount({west23, east23}, columns23.xmin, columns23.dx), 23);
  // A grid of 6 degrees is not narrow: a window of 2 degrees is still refused.
  const GridGeometry wide = MakeGeometry(-131, 0.25f, 25, 20, 0.25f, 121);
  float west = 0, east = 0;
  const std::string screen = RunOnConsole("130\n130\n\n\n", [&](Console& console) {
    {
      const AxisEdges e = EnterLongitudeLimits(console, wide, Row(OutputKind::kAscii));
      west = e.low;
      east = e.high;
    }
  });
  EXPECT_NE(screen.find("MUST be at"), std::string::npos);
  EXPECT_EQ(west, -131);
  EXPECT_EQ(east, -125);
}

TEST(LongitudeEntry, BinaryWindowsOfTwentyTwoColumnsOrFewerAreRefused) {
  // 0.08 degree columns from 100 W: the minimum width is 1 degree, and 100 W to 99 W passes
  // it with only 14 columns.
  const GridGeometry grid = MakeGeometry(-100, 0.08f, 100, 20, 0.25f, 121);
  float west = 0, east = 0;
  // 100 W twice moves out to 101 W and 99 W, and the west edge is clipped to 100 W. The remaining
  // degree is 12.5 spacings; the tie goes to the farther node, 14, so columns 1 to 14 are counted.
  const std::string screen = RunOnConsole("100\n100\n\n\n", [&](Console& console) {
    {
      const AxisEdges e = EnterLongitudeLimits(console, grid, Row(OutputKind::kBinary));
      west = e.low;
      east = e.high;
    }
  });
  // 100 W + 99 * 0.08 degrees eastward ends at 92.08 W, which the message prints as 92.
  EXPECT_NE(screen.find(Shown({"", "*** ERROR *** ",
                               "A binary grid needs at least 23 columns; this window would have",
                               "only 14 columns.  For the input TERVAL grids",
                               "the minimum and maximum longitudes (+W)  are:      92.    100."})),
            std::string::npos)
      << screen;
  EXPECT_EQ(west, -100);
  // The blank answers of the second round take all 100 columns, well above the 23 needed.
  EXPECT_EQ(east, grid.xmax);
  // The same window is fine as an ASCII transfer grid.
  const std::string ascii = RunOnConsole("100\n100\n", [&](Console& console) {
    {
      // The ASCII kind has the minimum width but no lower limit on columns, so the first pair is
      // accepted and no further answers are needed.
      const AxisEdges e = EnterLongitudeLimits(console, grid, Row(OutputKind::kAscii));
      west = e.low;
      east = e.high;
    }
  });
  EXPECT_EQ(ascii.find("ERROR"), std::string::npos);
  EXPECT_EQ(west, -100);
  EXPECT_EQ(east, -99);
}

// ------------------------------------------------------------------------ both axes alike

// The limits of one axis typed at the keyboard: its screen, and the edges taken.
AxisEdges EnterOnAxis(bool latitude, const std::string& keys, const GridGeometry& grid,
                      OutputKind kind, std::string& screen) {
  AxisEdges edges{0, 0};
  screen = RunOnConsole(keys, [&](Console& console) {
    edges = latitude ? EnterLatitudeLimits(console, grid, Row(kind))
                     : EnterLongitudeLimits(console, grid, Row(kind));
  });
  return edges;
}

TEST(LimitEntry, ASingleRowOrColumnAcceptsEqualLimits) {
  struct Case {
    const char* what;
    bool latitude;
    GridGeometry grid;
    OutputKind kind;
    const char* keys;
    float edge;
  };
  const GridGeometry row = MakeGeometry(-131, 0.25f, 273, 20.5f, 0.25f, 1);
  const GridGeometry column = MakeGeometry(-100, 0.25f, 1, 20, 0.25f, 121);
  const Case cases[] = {
      {"one row, graphics, blank answers", true, row, OutputKind::kGraphics, "\n\n", 20.5f},
      {"one row, graphics, its latitude twice", true, row, OutputKind::kGraphics, "20.5\n20.5\n",
       20.5f},
      {"one column, graphics", false, column, OutputKind::kGraphics, "\n\n", -100},
      {"one column, ASCII transfer", false, column, OutputKind::kAscii, "\n\n", -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string screen;
    const AxisEdges e = EnterOnAxis(c.latitude, c.keys, c.grid, c.kind, screen);
    EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
    EXPECT_EQ(e.low, c.edge);
    EXPECT_EQ(e.high, c.edge);
  }
}

// An ASCII transfer window of 9999 rows or columns is taken, one of 10000 refused with the
// grid's edges, and the next answer taken instead.
TEST(LimitEntry, AsciiTransferWindowsOfTenThousandNodesOrMoreAreRefused) {
  struct Case {
    const char* what;
    bool latitude;
    GridGeometry (*grid)(std::int32_t nodes);
    const char* keys;   // the whole grid, then a small window
    std::string error;  // for 10000 nodes
    float low, high;    // the small window, moved out
  };
  const Case cases[] = {
      {"rows of 0.001 degree", true,
       [](std::int32_t rows) { return MakeGeometry(-131, 0.25f, 273, 20, 0.001f, rows); },
       "\n\n25\n25\n",
       Shown({"", "*** ERROR *** ", "An ASCII transfer grid holds at most 9999 rows; this window",
              "would have 10000 rows.  For the input TERVAL grids",
              "the minimum and maximum latitudes (+N)  are:      20.     30."}),
       24, 26},
      {"columns of 0.001 degree", false,
       [](std::int32_t columns) { return MakeGeometry(-110, 0.001f, columns, 20, 0.25f, 121); },
       "\n\n105\n105\n",
       Shown({"", "*** ERROR *** ",
              "An ASCII transfer grid holds at most 9999 columns; this window",
              "would have 10000 columns.  For the input TERVAL grids",
              "the minimum and maximum longitudes (+W)  are:     100.    110."}),
       -106, -104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string screen;
    const GridGeometry fits = c.grid(9999);
    AxisEdges e = EnterOnAxis(c.latitude, c.keys, fits, OutputKind::kAscii, screen);
    EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
    EXPECT_EQ(e.high, c.latitude ? fits.ymax : fits.xmax);
    e = EnterOnAxis(c.latitude, c.keys, c.grid(10000), OutputKind::kAscii, screen);
    EXPECT_NE(screen.find(c.error), std::string::npos) << screen;
    EXPECT_EQ(e.low, c.low);
    EXPECT_EQ(e.high, c.high);
    // Binary and graphics windows are not limited.
    for (const OutputKind kind : {OutputKind::kBinary, OutputKind::kGraphics}) {
      EnterOnAxis(c.latitude, "\n\n", c.grid(10000), kind, screen);
      EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
    }
  }
}

TEST(LimitEntry, EndOfKeyboardInputEndsTheRun) {
  const auto ended = test::CaptureTermination([] {
    // The one answer serves the south limit; the question for the north limit then finds the input
    // at its end. This is not treated as a blank answer, which would stand for the grid's edge,
    // but ends the run with status 1.
    RunOnConsole("30\n", [](Console& console) {
      EnterLatitudeLimits(console, StandardGrid(), Row(OutputKind::kAscii));
    });
  });
  EXPECT_TRUE(ended.happened);
  EXPECT_EQ(ended.exitStatus, 1);
}

}  // namespace
}  // namespace kestov
