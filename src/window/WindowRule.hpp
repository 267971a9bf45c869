// Which nodes a window of the command line takes: the one rule of every command, and the
// computation of the nodes that cover a window's limits.
//
// - Whole degrees: the classic outputs (binary and ASCII transfer pairs, DSAA graphics, the
//   report) and the statistics shown with them (info of a TERVAL pair, the dialogue's own
//   screens) take the limits moved out to whole degrees (one degree beyond for binary and ASCII
//   transfer), clipped to the grid, as the dialogue has always taken them.
// - Covering nodes: the exports that PROJ reads (NTv2, GeoTIFF), the pictures, diff and info's
//   statistics of an NTv2 or GeoTIFF file take the nodes that cover the limits: each limit
//   outward to the nearest node, a limit on a node (in the grid's own precision) taking that
//   node, and the window clipped to the grid.
// Both clip a window that reaches past the grid to its edges, and refuse only one that shares no
// node with the grid.
#pragma once

#include <cstdint>
#include <optional>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {

enum class WindowRule { kWholeDegrees, kCoveringNodes };

// What a window is taken for.
enum class WindowUse {
  kOutput,              // convert: the output kind's row decides
  kPicture,             // plot
  kComparison,          // diff
  kPairStatistics,      // info of a TERVAL pair
  kGridFileStatistics,  // info of an NTv2 or GeoTIFF file
};

// The rule of a use; `kind` is convert's output kind (for kOutput).
WindowRule RuleOf(WindowUse use, const OutputKindRow* kind = nullptr);

// A limit names a node of a 64-bit lattice when it lies this close to it (degrees); a node of a
// 32-bit lattice when the limit rounded to 32 bits is the node's value or the next one either
// way.
inline constexpr double kOnNodeDegrees = 1e-9;

// One axis of a lattice: the position of node 0, the spacing and the count (degrees).
struct AxisLattice {
  double first = 0;
  double spacing = 0;
  std::int64_t count = 0;
  bool float32 = false;  // a TERVAL header's lattice: each node at its 32-bit position
  double Node(std::int64_t k) const;
};

// The nodes (0-based, inclusive) that cover [low, high] on `axis`, each limit taken outward to
// the nearest node and clipped to the lattice; whether each limit was clipped. Empty when the
// limits share no node with the lattice (low above its last node or high below its first, each
// beyond the node's own precision). low <= high.
struct CoveredNodes {
  std::int64_t first = 0, last = 0;
  bool lowClipped = false, highClipped = false;
};
std::optional<CoveredNodes> CoveringNodes(const AxisLattice& axis, double low, double high);

}  // namespace kestov
