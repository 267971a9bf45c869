/*
 * Tries a fixed list of whole turns on a typed longitude pair and keeps the first that fits the
 * grid.
 */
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

}  // namespace kestov
