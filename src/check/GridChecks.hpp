// The checks of a grid set that need no knowledge of its form: how its sub-grids stand to one
// another (names, parents, nesting, lattices, overlaps) and what their nodes hold (numbers that
// are not finite or not plausible, a node far outside its neighbours' spread, a child whose
// border does not meet its parent). Each finding has a fixed code that scripts match on and a
// message that says the numbers.
//
// Positions and rows follow GridInput.hpp: rows from the south, columns from the west, 1-based in
// findings; shifts in seconds of arc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gridfiles/GridInput.hpp"

namespace kestov {

enum class Severity { kError, kWarning };

struct CheckFinding {
  Severity severity = Severity::kError;
  std::string code;                    // "duplicate-name", "seam", ...
  std::optional<std::size_t> subGrid;  // 0-based in the set's order, none for the whole file
  std::string subGridName;             // where the finding names it itself (from the records)
  std::optional<std::int64_t> row;     // 1-based from the south
  std::optional<std::int64_t> column;  // 1-based from the west
  std::string message;
};

// A finding of the whole file (`subGrid` none) or of one sub-grid, without a node.
CheckFinding MakeFinding(Severity severity, const char* code, std::optional<std::size_t> subGrid,
                         std::string message);

struct CheckSettings {
  double seamTolerance = 0.001;  // seconds of arc
};

// How the sub-grids of a set stand to one another (from their facts alone): extent,
// unknown-parent, duplicate-name, child-outside-parent, child-off-lattice, siblings-overlap.
std::vector<CheckFinding> CheckStructure(std::span<const SubGrid> subGrids);

// What the nodes hold, in one pass over each sub-grid's rows: not-finite, implausible, spike;
// then, for each child, its border against its parent's bilinear values (seam), reading only the
// parent's rows that the child spans.
std::vector<CheckFinding> CheckNodes(GridInput& input, const CheckSettings& settings);

// The jump along a child's border: each border node's shifts against its parent's bilinear
// values at the same place, in seconds of arc and, as the horizontal size of the difference on
// GRS 80, in millimetres.
struct BorderJump {
  std::int64_t nodes = 0;         // border nodes compared
  double largest = 0;             // seconds of arc, the larger of the two components' differences
  double rms = 0;                 // seconds of arc, over both components of every node
  double largestMillimetres = 0;  // the largest horizontal size of a node's difference
  double rmsMillimetres = 0;
  CheckFinding worst;  // a "seam" warning at the node of the largest difference
};

// The jump along the border of sub-grid `child` of `input`, reading only the parent's rows that
// the child spans; none for a sub-grid at the top or outside its parent.
std::optional<BorderJump> ChildBorderJump(GridInput& input, std::size_t child);

// The tests of a spike, public for its tests: `value` against the values of its neighbours (at
// least two), in seconds of arc.
bool IsSpike(float value, std::span<const float> neighbours);

}  // namespace kestov
