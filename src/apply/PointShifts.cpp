#include "apply/PointShifts.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace kestov {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesToRadians = kPi / 180;
constexpr double kRadiansToDegrees = 180 / kPi;
constexpr double kArcSecondsToRadians = (kPi / 180.0) / 3600.0;
constexpr double kRadiansToArcSeconds = kRadiansToDegrees * 3600;
// How far, as a part of the spacing, a point may stand off a sub-grid's edge and still be
// taken by it: the tolerance of PROJ's horizontal grid shift.
constexpr double kEdgeTolerance = 1e-5;
// The inverse: at most this many steps, until the step is below this many radians.
constexpr int kMostIterations = 10;
constexpr double kIterationTolerance = 1e-12;

// A longitude in radians brought into -pi..pi, letting it overshoot slightly as PROJ does, so
// that a point on the antimeridian keeps its sign.
double WrapLongitude(double lam) {
  if (std::fabs(lam) < kPi + 1e-12) return lam;
  lam += kPi;
  lam -= 2 * kPi * std::floor(lam / (2 * kPi));
  return lam - kPi;
}

}  // namespace

PointShifts::PointShifts(GridInput& input, std::optional<std::size_t> only) {
  const std::span<const SubGrid> subGrids = input.subGrids();
  const std::vector<std::optional<std::size_t>> parents = ParentsOf(subGrids);
  std::vector<float> lat;
  std::vector<float> lon;
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    if (only && *only != i) continue;
    const SubGrid& facts = subGrids[i];
    Grid grid;
    grid.index = i;
    grid.west = facts.west * kDegreesToRadians;
    grid.east = facts.east * kDegreesToRadians;
    grid.south = facts.south * kDegreesToRadians;
    grid.north = facts.north * kDegreesToRadians;
    grid.resX = facts.lonSpacing * kDegreesToRadians;
    grid.resY = facts.latSpacing * kDegreesToRadians;
    grid.width = facts.columns;
    grid.height = facts.rows;
    grid.fullWorld = grid.east - grid.west + grid.resX >= 2 * kPi - 1e-10;
    const auto width = static_cast<std::size_t>(facts.columns);
    const auto nodes = width * static_cast<std::size_t>(facts.rows);
    grid.latShift.resize(nodes);
    grid.lonShift.resize(nodes);
    lat.resize(width);
    lon.resize(width);
    RowSource& rows = input.Rows(i);
    rows.Begin(1);
    for (std::size_t row = 0, at = 0; row < static_cast<std::size_t>(facts.rows); ++row) {
      rows.ReadNext(lat, lon);
      for (std::size_t column = 0; column < width; ++column, ++at) {
        // Each shift as PROJ holds it: radians as a 32-bit real; longitudes east-positive.
        grid.latShift[at] = static_cast<float>(lat[column] * kArcSecondsToRadians);
        grid.lonShift[at] = -static_cast<float>(lon[column] * kArcSecondsToRadians);
      }
    }
    // Its parent, where the whole set is loaded: among the grids loaded so far, which hold
    // every earlier sub-grid.
    grids_.push_back(std::move(grid));
    if (!only && parents[i].has_value()) {
      grids_[parents[i].value()].children.push_back(grids_.size() - 1);
    } else {
      top_.push_back(grids_.size() - 1);
    }
  }
}

bool PointShifts::Holds(const Grid& grid, Lp point) {
  const double eps = (grid.resX + grid.resY) * kEdgeTolerance;
  if (!(point.phi + eps >= grid.south && point.phi - eps <= grid.north)) return false;
  if (grid.fullWorld) return true;
  if (point.lam + eps < grid.west) {
    point.lam += 2 * kPi;
  } else if (point.lam - eps > grid.east) {
    point.lam -= 2 * kPi;
  }
  return point.lam + eps >= grid.west && point.lam - eps <= grid.east;
}

const PointShifts::Grid* PointShifts::InnermostAt(const Grid& grid, const Lp& point) const {
  for (const std::size_t child : grid.children) {
    if (Holds(grids_[child], point)) return InnermostAt(grids_[child], point);
  }
  return &grid;
}

const PointShifts::Grid* PointShifts::GridAt(const Lp& point) const {
  for (const std::size_t top : top_) {
    if (Holds(grids_[top], point)) return InnermostAt(grids_[top], point);
  }
  return nullptr;
}

PointShifts::Lp PointShifts::FromOrigin(const Grid& grid, const Lp& point) {
  const double eps = (grid.resX + grid.resY) * kEdgeTolerance;
  Lp t{point.lam - grid.west, point.phi - grid.south};
  if (t.lam + eps < 0) {
    t.lam += 2 * kPi;
  } else if (t.lam - eps > grid.east - grid.west) {
    t.lam -= 2 * kPi;
  }
  return t;
}

// The bilinear shift at `t` (radians from the grid's south-west node), false outside the grid.
// A point within a small part of a spacing beyond the last row or column takes that row or
// column's value, as PROJ takes it.
bool PointShifts::Interpolate(const Grid& grid, Lp t, Lp& shift, bool toNodes) {
  t.lam /= grid.resX;
  t.phi /= grid.resY;
  if (toNodes) {
    constexpr double kOnNode = 1e-9;
    if (std::fabs(t.lam - std::round(t.lam)) <= kOnNode) t.lam = std::round(t.lam);
    if (std::fabs(t.phi - std::round(t.phi)) <= kOnNode) t.phi = std::round(t.phi);
  }
  std::int64_t column = std::isnan(t.lam) ? 0 : std::llround(std::floor(t.lam));
  std::int64_t row = std::isnan(t.phi) ? 0 : std::llround(std::floor(t.phi));
  double fx = t.lam - static_cast<double>(column);
  double fy = t.phi - static_cast<double>(row);
  constexpr double kSnap = 10 * kEdgeTolerance;
  if (column < 0) {
    if (column != -1 || !(fx > 1 - kSnap)) return false;
    column = 0;
    fx = 0;
  } else if (column + 1 >= grid.width) {
    if (column + 1 != grid.width || !(fx < kSnap)) return false;
    --column;
    fx = 1;
  }
  if (row < 0) {
    if (row != -1 || !(fy > 1 - kSnap)) return false;
    row = 0;
    fy = 0;
  } else if (row + 1 >= grid.height) {
    if (row + 1 != grid.height || !(fy < kSnap)) return false;
    --row;
    fy = 1;
  }
  const auto at = static_cast<std::size_t>(row * grid.width + column);
  const auto north = at + static_cast<std::size_t>(grid.width);
  const double m10 = fx * (1 - fy);
  const double m11 = fx * fy;
  const double m01 = (1 - fx) * fy;
  const double m00 = (1 - fx) * (1 - fy);
  shift.lam = m00 * grid.lonShift[at] + m10 * grid.lonShift[at + 1] + m01 * grid.lonShift[north] +
              m11 * grid.lonShift[north + 1];
  shift.phi = m00 * grid.latShift[at] + m10 * grid.latShift[at + 1] + m01 * grid.latShift[north] +
              m11 * grid.latShift[north + 1];
  return true;
}

ShiftedPoint PointShifts::Done(const Grid& grid, double latRadians, double lonRadians,
                               const Lp& shift) const {
  ShiftedPoint point;
  point.inside = true;
  point.lat = latRadians * kRadiansToDegrees;
  point.lon = lonRadians * kRadiansToDegrees;
  point.dlat = shift.phi * kRadiansToArcSeconds;
  point.dlon = shift.lam * kRadiansToArcSeconds;
  point.grid = grid.index;
  return point;
}

ShiftedPoint PointShifts::Forward(double lat, double lon) const {
  const Lp in{lon * kDegreesToRadians, lat * kDegreesToRadians};
  const Grid* grid = GridAt(in);
  Lp shift{};
  if (grid == nullptr || !Interpolate(*grid, FromOrigin(*grid, in), shift)) return {};
  return Done(*grid, in.phi + shift.phi, in.lam + shift.lam, shift);
}

ShiftedPoint PointShifts::At(double lat, double lon) const {
  const Lp in{lon * kDegreesToRadians, lat * kDegreesToRadians};
  const Grid* grid = GridAt(in);
  Lp shift{};
  if (grid == nullptr || !Interpolate(*grid, FromOrigin(*grid, in), shift, true)) return {};
  ShiftedPoint point = Done(*grid, in.phi, in.lam, shift);
  point.lat = lat;
  point.lon = lon;
  return point;
}

double PointShifts::AsHeld(float arcSeconds) {
  return static_cast<float>(arcSeconds * kArcSecondsToRadians) * kRadiansToArcSeconds;
}

ShiftedPoint PointShifts::Inverse(double lat, double lon) const {
  const Lp in{lon * kDegreesToRadians, lat * kDegreesToRadians};
  const Grid* grid = GridAt(in);
  if (grid == nullptr) return {};
  Lp tb = FromOrigin(*grid, in);
  Lp t{};
  if (!Interpolate(*grid, tb, t)) return {};
  // The first guess: the point less the shift at the point; then each step moves the guess by
  // what its forward misses. Should a guess leave the sub-grid, the step goes on in the
  // sub-grid that holds it; should none, the guess stands.
  t = {tb.lam - t.lam, tb.phi - t.phi};
  Lp dif{};
  int left = kMostIterations;
  do {
    Lp del{};
    if (!Interpolate(*grid, t, del)) {
      const Lp at{t.lam + grid->west, t.phi + grid->south};
      const Grid* next = GridAt(at);
      if (next == nullptr || next == grid) break;
      grid = next;
      t = {at.lam - grid->west, at.phi - grid->south};
      tb = FromOrigin(*grid, in);
      dif = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
      continue;
    }
    dif = {t.lam + del.lam - tb.lam, t.phi + del.phi - tb.phi};
    t.lam -= dif.lam;
    t.phi -= dif.phi;
  } while (--left != 0 &&
           dif.lam * dif.lam + dif.phi * dif.phi > kIterationTolerance * kIterationTolerance);
  if (left == 0) return {};  // no convergence
  const Lp shift{tb.lam - t.lam, tb.phi - t.phi};
  return Done(*grid, t.phi + grid->south, WrapLongitude(t.lam + grid->west), shift);
}

}  // namespace kestov
