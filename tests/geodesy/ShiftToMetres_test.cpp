/*
 * Checks the conversion of latitude and longitude shifts in seconds of arc into metres northward
 * and along the parallel. Fixed cases cover magnitude, sign, zero shifts and independence from the
 * longitude. A seeded random run then compares the overload that takes a latitude with the one
 * that takes RowFactors. Magnitudes are compared through Micro, equivalences through the raw bits
 * of the floats.
 */
#include "geodesy/ShiftToMetres.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace kestov {
namespace {

// The value as the six-decimal number it shows when rounded, in millionths.
std::int64_t Micro(float value) { return std::llround(static_cast<double>(value) * 1e6); }

TEST(ShiftToMetres, KnownValuesOfOneSecondOfArc) {
  struct Case {
    double latitude;
    std::int64_t north;  // millionths of a metre
    std::int64_t alongParallel;
  };
  // Between 16 and 32 neighbouring floats lie about 1.9 millionths apart, so a result that is off
  // by a single float step already gives another number of millionths and fails.
  const Case cases[] = {
      {0.0, 30715076, 30922081},
      {40.0, 30842953, 23720516},
      {45.0, 30869938, 21901899},
      {-40.0, 30842953, 23720516},  // the radii are even in the latitude
  };
  for (const Case& c : cases) {
    const ShiftMetres m = ShiftToMetres(c.latitude, -100.0, 1.0, 1.0);
    EXPECT_EQ(Micro(m.north), c.north) << "latitude " << c.latitude;
    EXPECT_EQ(Micro(m.alongParallel), c.alongParallel) << "latitude " << c.latitude;
  }
}

TEST(ShiftToMetres, EachResultKeepsItsShiftsSign) {
  // The third argument drives north and the fourth alongParallel: 3.75 seconds at 23.720516 m each
  // give 88.951935 m.
  const ShiftMetres south = ShiftToMetres(40.0, -100.0, -2.5, 3.75);
  EXPECT_EQ(Micro(south.north), -77107384);
  EXPECT_EQ(Micro(south.alongParallel), 88951935);
  const ShiftMetres north = ShiftToMetres(40.0, -100.0, 2.5, -3.75);
  EXPECT_EQ(Micro(north.north), 77107384);
  EXPECT_EQ(Micro(north.alongParallel), -88951935);
}

TEST(ShiftToMetres, ZeroShiftsGiveZeroMetresAtAnyLatitude) {
  for (double latitude : {-89.75, -12.5, 0.0, 33.25, 60.0, 89.75}) {
    const ShiftMetres m = ShiftToMetres(latitude, 10.0, 0.0, 0.0);
    EXPECT_EQ(m.north, 0.0f) << latitude;
    EXPECT_EQ(m.alongParallel, 0.0f) << latitude;
  }
}

TEST(ShiftToMetres, TheLongitudeHasNoInfluence) {
  const ShiftMetres west = ShiftToMetres(37.25, -131.0, 0.734521, -2.118042);
  const ShiftMetres east = ShiftToMetres(37.25, 42.75, 0.734521, -2.118042);
  // Comparing bits is stricter than comparing floats, which would let 0.0 and -0.0 pass as equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(west.north), std::bit_cast<std::uint32_t>(east.north));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(west.alongParallel),
            std::bit_cast<std::uint32_t>(east.alongParallel));
}

// The row form (factors once per row) must give exactly the bits of the node form: grid-like
// latitudes (edge plus a multiple of a float spacing) and arbitrary ones, shifts of every size
// and both signs.
TEST(ShiftToMetres, RowFactorsGiveTheBitsOfTheNodeFormula) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> anyLatitude(-90.0, 90.0);
  std::uniform_int_distribution<int> row(0, 2000);
  std::uniform_real_distribution<float> smallShift(-5.0f, 5.0f);
  std::uniform_real_distribution<float> largeShift(-5000.0f, 5000.0f);
  const float spacings[] = {0.25f, 1.0f / 12.0f, 0.1f, 1.0f / 60.0f};
  const float souths[] = {-89.5f, 20.0f, 17.3f, 0.0f};
  int mismatches = 0;
  for (int n = 0; n < 20000; ++n) {
    double latitude = anyLatitude(random);
    // Even n replace the random latitude by a grid row. The spacing changes with each even n and
    // the south edge every fourth one, so 32 values of n cover all 16 pairs; n = 10 takes 1/12 and
    // 20.0.
    if (n % 2 == 0) {
      const float dy = spacings[n / 2 % 4];
      const float ymin = souths[n / 8 % 4];
      latitude = static_cast<double>(row(random)) * dy + ymin;
    }
    const float a = n % 3 == 0 ? largeShift(random) : smallShift(random);
    const float b = n % 5 == 0 ? largeShift(random) : smallShift(random);
    const ShiftMetres node = ShiftToMetres(latitude, 0.0, a, b);
    const ShiftMetres perRow = ShiftToMetres(RowFactors(latitude), a, b);
    if (std::bit_cast<std::uint32_t>(node.north) != std::bit_cast<std::uint32_t>(perRow.north) ||
        std::bit_cast<std::uint32_t>(node.alongParallel) !=
            std::bit_cast<std::uint32_t>(perRow.alongParallel)) {
      // Only the first five mismatches are described; the final check reports the full count.
      if (++mismatches <= 5) {
        ADD_FAILURE() << "latitude " << latitude << ", shifts " << a << " and " << b;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kestov
