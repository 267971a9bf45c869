// A grid set applied to points, as PROJ's horizontal grid shift applies it: the innermost
// sub-grid that holds the point (among siblings the first in file order), bilinear shifts of its
// four nodes, and for the inverse the same fixed-point iteration. Every node is read once, when
// the set is loaded; a point then costs a few lookups and no allocation.
//
// Positions are degrees, latitudes north-positive, longitudes east-positive; shifts are seconds
// of arc, north- and east-positive. The arithmetic is PROJ's: in radians, with each node's shift
// taken as the 32-bit real PROJ makes of it, so that a point agrees with cct to the last digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gridfiles/GridInput.hpp"

namespace kestov {

// What a point became: `inside` false when no sub-grid holds it (or the inverse found none
// that it converges in), the rest then unset.
struct ShiftedPoint {
  bool inside = false;
  double lat = 0;        // degrees, north-positive: the point moved (forward) or found (inverse)
  double lon = 0;        // degrees, east-positive
  double dlat = 0;       // seconds of arc, north-positive: the shift the grid applies there
  double dlon = 0;       // seconds of arc, east-positive
  std::size_t grid = 0;  // the sub-grid that gave it, 0-based in the order of the set
};

class PointShifts {
 public:
  // Reads every node of `input`'s sub-grids, or of sub-grid `only` alone (which then stands as
  // a set of one, without its parent or children). A sub-grid's parent is the earlier sub-grid
  // whose name its parent names; one naming none of them stands at the top, as PROJ takes it.
  explicit PointShifts(GridInput& input, std::optional<std::size_t> only = std::nullopt);

  ShiftedPoint Forward(double lat, double lon) const;
  ShiftedPoint Inverse(double lat, double lon) const;

  // The shift the set applies at a point and the sub-grid that gives it, the point left where
  // it is (`lat`, `lon` are the point's own): Forward's shift, except that a point within 1e-9
  // of a spacing of a row or column is taken on it, so that at a node the shift is that node's
  // value as PROJ holds it (a change from PROJ's arithmetic of at most 1e-9 of the step between
  // two nodes).
  ShiftedPoint At(double lat, double lon) const;

  // A shift in seconds of arc as PROJ holds it (a 32-bit real in radians), back in seconds of
  // arc: a value that a node holds compares equal to what At gives at that node.
  static double AsHeld(float arcSeconds);

 private:
  struct Grid {
    std::size_t index = 0;  // in the input's order
    // Radians, longitudes east-positive, as PROJ holds a grid's extent.
    double west = 0, south = 0, east = 0, north = 0, resX = 0, resY = 0;
    std::int64_t width = 0, height = 0;
    bool fullWorld = false;
    // Radians as 32-bit reals, row-major from the south-west node; longitude east-positive.
    std::vector<float> latShift, lonShift;
    std::vector<std::size_t> children;  // into grids_, in file order
  };
  struct Lp {
    double lam, phi;
  };

  const Grid* GridAt(const Lp& point) const;
  const Grid* InnermostAt(const Grid& grid, const Lp& point) const;
  static bool Holds(const Grid& grid, Lp point);
  static bool Interpolate(const Grid& grid, Lp t, Lp& shift, bool toNodes = false);
  static Lp FromOrigin(const Grid& grid, const Lp& point);
  ShiftedPoint Done(const Grid& grid, double latRadians, double lonRadians, const Lp& shift) const;

  std::vector<Grid> grids_;
  std::vector<std::size_t> top_;  // the sub-grids at the top, in file order
};

}  // namespace kestov
