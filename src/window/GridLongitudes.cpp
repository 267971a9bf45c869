#include "window/GridLongitudes.hpp"

namespace kestov {
namespace {

float Turned(float longitude, int turns) {
  return static_cast<float>(static_cast<double>(longitude) + 360.0 * turns);
}

}  // namespace

AxisEdges LongitudesOnGrid(const GridGeometry& geometry, AxisEdges typed) {
  struct Turns {
    int west, east;
  };
  // No turn comes first, so limits that already fit are never moved elsewhere.
  static constexpr Turns kTried[] = {{0, 0}, {0, 1}, {-1, 0}, {1, 1}, {-1, -1}};
  const auto inside = [&](float v) { return geometry.xmin <= v && v <= geometry.xmax; };
  for (const Turns t : kTried) {
    const AxisEdges placed{Turned(typed.low, t.west), Turned(typed.high, t.east)};
    if (inside(placed.low) && inside(placed.high) && placed.low <= placed.high) return placed;
  }
  return typed;
}

LongitudeLimits LongitudesOverGrid(double gridWest, double gridEast, LongitudeLimits typed) {
  static constexpr int kTried[][2] = {{0, 0}, {0, 1}, {-1, 0}, {1, 1}, {-1, -1}};
  const auto placed = [&](const int* t) {
    return LongitudeLimits{typed.west + 360.0 * t[0], typed.east + 360.0 * t[1]};
  };
  for (const auto& t : kTried) {
    const LongitudeLimits p = placed(t);
    if (gridWest <= p.west && p.east <= gridEast && p.west <= p.east) return p;
  }
  // A west limit east of the east limit names a window across 180 degrees only on a grid that
  // reaches 180 degrees; on any other it is a window out of order.
  const bool reaches180 = gridEast >= 180.0 || gridWest <= -180.0;
  for (const auto& t : kTried) {
    const LongitudeLimits p = placed(t);
    if (t[0] != t[1] && (!reaches180 || p.east - p.west > 360.0)) continue;
    if (p.west <= p.east && p.west <= gridEast && gridWest <= p.east) return p;
  }
  return typed;
}

}  // namespace kestov
