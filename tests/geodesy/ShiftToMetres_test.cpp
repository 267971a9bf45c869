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
  const Case cases[] = {
      {0.0, 30715076, 30922081},
      {40.0, 30842953, 23720516},
      {45.0, 30869938, 21901899},
      {-40.0, 30842953, 23720516},  // the radii are even in the latitude
  };
  for (const Case& c : cases) {
    float north = 0;
    float along = 0;
    ShiftToMetres(c.latitude, -100.0, 1.0, 1.0, north, along);
    EXPECT_EQ(Micro(north), c.north) << "latitude " << c.latitude;
    EXPECT_EQ(Micro(along), c.alongParallel) << "latitude " << c.latitude;
  }
}

TEST(ShiftToMetres, EachResultKeepsItsShiftsSign) {
  float north = 0;
  float along = 0;
  ShiftToMetres(40.0, -100.0, -2.5, 3.75, north, along);
  EXPECT_EQ(Micro(north), -77107384);
  EXPECT_EQ(Micro(along), 88951935);
  ShiftToMetres(40.0, -100.0, 2.5, -3.75, north, along);
  EXPECT_EQ(Micro(north), 77107384);
  EXPECT_EQ(Micro(along), -88951935);
}

TEST(ShiftToMetres, ZeroShiftsGiveZeroMetresAtAnyLatitude) {
  for (double latitude : {-89.75, -12.5, 0.0, 33.25, 60.0, 89.75}) {
    float north = 1;
    float along = 1;
    ShiftToMetres(latitude, 10.0, 0.0, 0.0, north, along);
    EXPECT_EQ(north, 0.0f) << latitude;
    EXPECT_EQ(along, 0.0f) << latitude;
  }
}

TEST(ShiftToMetres, TheLongitudeHasNoInfluence) {
  float north1 = 0, along1 = 0, north2 = 0, along2 = 0;
  ShiftToMetres(37.25, -131.0, 0.734521, -2.118042, north1, along1);
  ShiftToMetres(37.25, 42.75, 0.734521, -2.118042, north2, along2);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(north1), std::bit_cast<std::uint32_t>(north2));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(along1), std::bit_cast<std::uint32_t>(along2));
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
    if (n % 2 == 0) {
      const float dy = spacings[n / 2 % 4];
      const float ymin = souths[n / 8 % 4];
      latitude = static_cast<double>(row(random)) * dy + ymin;
    }
    const float a = n % 3 == 0 ? largeShift(random) : smallShift(random);
    const float b = n % 5 == 0 ? largeShift(random) : smallShift(random);
    float north = 0, along = 0;
    ShiftToMetres(latitude, 0.0, a, b, north, along);
    float rowNorth = 0, rowAlong = 0;
    ShiftToMetres(RowFactors(latitude), a, b, rowNorth, rowAlong);
    if (std::bit_cast<std::uint32_t>(north) != std::bit_cast<std::uint32_t>(rowNorth) ||
        std::bit_cast<std::uint32_t>(along) != std::bit_cast<std::uint32_t>(rowAlong)) {
      if (++mismatches <= 5) {
        ADD_FAILURE() << "latitude " << latitude << ", shifts " << a << " and " << b;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kestov
