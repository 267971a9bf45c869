/*
 * Scales shifts in seconds of arc by the radii of curvature at a latitude; the one-node
 * ShiftToMetres and RowFactors must keep the same operations in the same order.
 */
#include "geodesy/ShiftToMetres.hpp"

#include <cmath>

namespace kestov {
namespace {

constexpr double kSecondsPerDegree = 3600;
constexpr double kEccentricitySquared = 0.0066943800229;
constexpr double kSemiMajorAxis = 6378137;
// a (1 - e^2), taken as given rather than computed from the two above.
constexpr double kMeridianNumerator = 6335439.327083881;

}  // namespace

ShiftMetres ShiftToMetres(double latitude, double /*longitude*/, double latShift, double lonShift) {
  // Degrees become radians by way of seconds, with the same rounded constant as the shifts: 45
  // gives 162000, then about 0.785398.
  const double phi = latitude * kSecondsPerDegree / kSecondsPerRadian;
  const double dPhi = latShift / kSecondsPerRadian;
  const double dLambda = lonShift / kSecondsPerRadian;
  const double s = std::sin(phi);
  const double w = std::sqrt(1 - kEccentricitySquared * s * s);
  // At the equator w is 1, so one second is about 30.715 m along the meridian and 30.922 m along
  // the parallel.
  const double m = kMeridianNumerator / std::pow(w, 3.0);
  const double r = std::cos(phi) * kSemiMajorAxis / w;
  return {static_cast<float>(m * dPhi), static_cast<float>(r * dLambda)};
}

MetresFactors RowFactors(double latitude) {
  const double phi = latitude * kSecondsPerDegree / kSecondsPerRadian;
  const double s = std::sin(phi);
  const double w = std::sqrt(1 - kEccentricitySquared * s * s);
  MetresFactors factors;
  factors.meridian = kMeridianNumerator / std::pow(w, 3.0);
  factors.parallel = std::cos(phi) * kSemiMajorAxis / w;
  return factors;
}

}  // namespace kestov
