// Shifts in seconds of arc to distances in metres on the GRS 80 ellipsoid: the latitude shift
// along the meridian, the longitude shift along the node's parallel.
#pragma once

#include <cstdint>
#include <span>

namespace kestov {

// Seconds of arc in one radian, to six decimals (not the full 180 x 3600 / pi).
inline constexpr double kSecondsPerRadian = 206264.806247;

// One node: latitude in degrees (north-positive), longitude in degrees (east-positive, without
// influence on the results), the two shifts in seconds of arc. `north` is the latitude shift as
// metres along the meridian, `alongParallel` the longitude shift as metres along the parallel;
// each keeps its shift's sign and is rounded to a 32-bit real.
void ShiftToMetres(double latitude, double longitude, double latShift, double lonShift,
                   float& north, float& alongParallel);

// Everything of the conversion that depends on the latitude alone, worked out once per row.
struct MetresFactors {
  double meridian = 0;  // M, meridian radius of curvature, metres
  double parallel = 0;  // R, radius of the parallel, metres
};

// Latitude of input row `row` (1-based from the south edge) of a grid with south edge `ymin`
// and row spacing `dy`, degrees: (row - 1) x dy + ymin in 64-bit reals. The product is exact
// below 2^29 rows, so the sum is the one rounding.
inline double RowLatitude(float ymin, float dy, std::int32_t row) {
  return static_cast<double>(row - 1) * static_cast<double>(dy) + static_cast<double>(ymin);
}

// The factors of a row at `latitude` (degrees, north-positive).
MetresFactors RowFactors(double latitude);

// The conversion of one node of a row whose factors are `factors`; the same operations in the
// same order as ShiftToMetres, so the results are bit for bit those of ShiftToMetres.
inline void ShiftToMetres(const MetresFactors& factors, double latShift, double lonShift,
                          float& north, float& alongParallel) {
  north = static_cast<float>(factors.meridian * (latShift / kSecondsPerRadian));
  alongParallel = static_cast<float>(factors.parallel * (lonShift / kSecondsPerRadian));
}

// The shifts of input row `row` (of a grid with south edge `ymin` and row spacing `dy`)
// converted in place from seconds of arc to metres, each node as ShiftToMetres converts it.
inline void RowToMetres(float ymin, float dy, std::int32_t row, std::span<float> lat,
                        std::span<float> lon) {
  const MetresFactors factors = RowFactors(RowLatitude(ymin, dy, row));
  for (std::size_t k = 0; k < lat.size(); ++k)
    ShiftToMetres(factors, lat[k], lon[k], lat[k], lon[k]);
}

}  // namespace kestov
