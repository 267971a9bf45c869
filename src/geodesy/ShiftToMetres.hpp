// Shifts in seconds of arc to distances in metres on the GRS 80 ellipsoid: the latitude shift
// along the meridian, the longitude shift along the node's parallel.
#pragma once

#include <cstdint>
#include <span>

namespace kestov {

// Seconds of arc in one radian, to six decimals (not the full 180 x 3600 / pi).
inline constexpr double kSecondsPerRadian = 206264.806247;

// The two shifts of one node as distances, metres, each keeping its shift's sign and rounded to
// a 32-bit real.
struct ShiftMetres {
  float north = 0;          // the latitude shift along the meridian
  float alongParallel = 0;  // the longitude shift along the node's parallel
};

// One node: latitude in degrees (north-positive), longitude in degrees (east-positive, without
// influence on the results), the two shifts in seconds of arc.
ShiftMetres ShiftToMetres(double latitude, double longitude, double latShift, double lonShift);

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
inline ShiftMetres ShiftToMetres(const MetresFactors& factors, double latShift, double lonShift) {
  return {static_cast<float>(factors.meridian * (latShift / kSecondsPerRadian)),
          static_cast<float>(factors.parallel * (lonShift / kSecondsPerRadian))};
}

// The shifts of input row `row` (of a grid with south edge `ymin` and row spacing `dy`)
// converted in place from seconds of arc to metres, each node as ShiftToMetres converts it.
inline void RowToMetres(float ymin, float dy, std::int32_t row, std::span<float> lat,
                        std::span<float> lon) {
  const MetresFactors factors = RowFactors(RowLatitude(ymin, dy, row));
  for (std::size_t k = 0; k < lat.size(); ++k) {
    const ShiftMetres metres = ShiftToMetres(factors, lat[k], lon[k]);
    lat[k] = metres.north;
    lon[k] = metres.alongParallel;
  }
}

}  // namespace kestov
