/*
 * Checks how degrees become text and how longitudes are shifted by whole turns. DecimalText gives
 * the bare number; DegreesText adds the hemisphere letter and brings a longitude within 180
 * degrees first, and EdgesText joins four such texts. LimitsText leaves longitudes as typed, so
 * that a message can quote them. LongitudesOnGrid works the other way, moving typed limits by 360
 * degrees onto the numbering of a grid that crosses the 180 degree line.
 */
#include "window/DegreesText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "window/GridLongitudes.hpp"

namespace kestov {
namespace {

TEST(DecimalText, TheShortestDecimalThatReadsBackAsTheSame32BitValue) {
  EXPECT_EQ(DecimalText(0.25f), "0.25");
  EXPECT_EQ(DecimalText(100.0375f), "100.0375");  // seven significant digits
  EXPECT_EQ(DecimalText(30.0125f), "30.0125");
  // This value and the next are different 32-bit numbers, so the longer text is needed to tell
  // them apart.
  EXPECT_EQ(DecimalText(-20.005001f), "-20.005001");  // not the float nearest to -20.005
  EXPECT_EQ(DecimalText(-20.005f), "-20.005");
  EXPECT_EQ(DecimalText(1.0f / 12.0f), "0.083333336");
  EXPECT_EQ(DecimalText(1.0f / 60.0f), "0.016666668");
  EXPECT_EQ(DecimalText(131.0f), "131");
  EXPECT_EQ(DecimalText(0.0f), "0");
  // The sign of a negative zero is dropped.
  EXPECT_EQ(DecimalText(-0.0f), "0");
  EXPECT_EQ(DecimalText(1e-10f), "0.0000000001");  // never an exponent
  EXPECT_EQ(DecimalText(1e10f), "10000000000");
  EXPECT_EQ(DecimalText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(DecimalText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(DecimalText(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(DegreesText, HemisphereLettersAndLongitudesWithinHalfATurn) {
  // The second argument is true for a latitude and false for a longitude.
  EXPECT_EQ(DegreesText(-40.0f, true), "40 S");
  EXPECT_EQ(DegreesText(20.005001f, true), "20.005001 N");
  EXPECT_EQ(DegreesText(0.0f, true), "0");
  EXPECT_EQ(DegreesText(-0.0f, false), "0");
  EXPECT_EQ(DegreesText(100.0375f, false), "100.0375 E");
  EXPECT_EQ(DegreesText(-131.0f, false), "131 W");
  // 185 - 360 = -175, hence 175 W.
  EXPECT_EQ(DegreesText(185.0f, false), "175 W");
  EXPECT_EQ(DegreesText(184.7f, false), "175.3 W");
  EXPECT_EQ(DegreesText(359.75f, false), "0.25 W");
  EXPECT_EQ(DegreesText(360.0f, false), "0");
  EXPECT_EQ(DegreesText(-190.0f, false), "170 E");
  // Both 180 and -180 are within half a turn already and keep their own letter. 540 comes down by
  // one turn to 180, so it is E.
  EXPECT_EQ(DegreesText(180.0f, false), "180 E");
  EXPECT_EQ(DegreesText(-180.0f, false), "180 W");
  EXPECT_EQ(DegreesText(540.0f, false), "180 E");
  // Latitudes are never turned.
  EXPECT_EQ(DegreesText(185.0f, true), "185 N");
  EXPECT_EQ(EdgesText(-50.0f, -40.0f, 165.0f, 185.0f), "50 S..40 S, 165 E..175 W");
  // Limits as typed are quoted as given.
  EXPECT_EQ(LimitsText(-50.0f, -40.0f, -200.0f, 185.0f), "50 S..40 S, 200 W..185 E");
}

// A longitude beyond 180 degrees is shown a whole number of turns away, not a bit lost.
TEST(DegreesText, LongitudesAreTurnedExactly) {
  for (const float sign : {1.0f, -1.0f}) {
    // The uneven step of a little over 0.0137 lands on values with many different low bits,
    // roughly 26,000 for each sign. Such values would show a rounding error that whole degrees
    // hide.
    for (float x = 180.0f; x < 540.0f; x = std::nextafter(x, 1000.0f) + 0.0137f) {
      const float value = sign * x;
      const float shown = LongitudeWithinHalfTurn(value);
      ASSERT_GE(shown, -180.0f) << value;
      ASSERT_LE(shown, 180.0f) << value;
      // The difference of these two 32-bit values is exact in double, so a remainder of zero
      // proves a shift by whole turns with nothing rounded.
      const double difference = static_cast<double>(value) - static_cast<double>(shown);
      ASSERT_EQ(std::fmod(difference, 360.0), 0.0) << value;
    }
  }
}

TEST(LongitudesOnGrid, LimitsTakenByWholeTurnsOntoTheGridsLongitudes) {
  GridGeometry pacific;  // 165 E to 185 (175 W)
  pacific.xmin = 165.0f;
  pacific.xmax = 185.0f;
  GridGeometry westOfTheLine;  // -195 (165 E) to -175 (175 W)
  westOfTheLine.xmin = -195.0f;
  westOfTheLine.xmax = -175.0f;
  GridGeometry short_;  // 160 E to 180, not across
  short_.xmin = 160.0f;
  short_.xmax = 180.0f;
  GridGeometry world;
  world.xmin = -180.0f;
  world.xmax = 180.0f;
  struct Case {
    const char* what;
    // Refers to the grids declared above, which have to outlive the table.
    const GridGeometry& grid;
    AxisEdges typed;
    AxisEdges placed;
  };
  // A limit moves only if the result lies on the grid in the right order. On the grid from 165 to
  // 185, -175 becomes 185 and is taken; -170 would become 190, beyond the edge, so both limits of
  // that pair stay as typed. On the world grid -170 would also become 190, past its end at 180.
  const Case cases[] = {
      {"across 180, the east limit taken plus 360", pacific, {175, -175}, {175, 185}},
      {"the header's own numbers stay", pacific, {175, 185}, {175, 185}},
      {"both limits east of 180", pacific, {-178, -176}, {182, 184}},
      {"west of 180 only", pacific, {166, 170}, {166, 170}},
      {"a west edge typed back from its printed form", pacific, {165, -175}, {165, 185}},
      {"a fraction turned exactly", pacific, {170.3f, -175.3f}, {170.3f, 184.7f}},
      {"beyond the grid: as typed, for the checks", pacific, {-175, -170}, {-175, -170}},
      {"in the wrong order: as typed", pacific, {-175, 175}, {-175, 175}},
      {"a grid below -180, the west limit taken minus 360",
       westOfTheLine,
       {170, -178},
       {-190, -178}},
      {"a grid that does not cross 180", short_, {175, -175}, {175, -175}},
      {"a world grid that ends at 180", world, {170, -170}, {170, -170}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AxisEdges placed = LongitudesOnGrid(c.grid, c.typed);
    EXPECT_EQ(placed.low, c.placed.low);
    EXPECT_EQ(placed.high, c.placed.high);
  }
}

}  // namespace
}  // namespace kestov
