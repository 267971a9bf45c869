// The checks of a single lattice that the readers of the one-grid forms (NTv1, CTable2, a DSAA
// graphics pair) share: whole numbers of spacings, a lattice that lies on the sphere with a
// spacing that does not collapse it, and nodes that fill the file exactly. Each gives one
// message naming the field at fault, or nothing when all is well. Inline, as GridFileText.hpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "gridfiles/GridFileText.hpp"
#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// A span of the lattice and its spacing, as a file's fields give them.
struct LatticeSpan {
  std::string_view spanField;  // "N LAT - S LAT"
  std::string_view stepField;  // "N GRID"
  double span = 0;
  double step = 0;
};
struct LatticeCounts {
  std::int64_t rows = 0;
  std::int64_t columns = 0;
};

// The counts of nodes that whole numbers of spacings give along both spans.
inline std::string CountedLattice(const LatticeSpan& lat, const LatticeSpan& lon,
                                  LatticeCounts& counts) {
  std::int64_t* out[] = {&counts.rows, &counts.columns};
  const char* what[] = {"rows", "columns"};
  int k = 0;
  for (const LatticeSpan& s : {lat, lon}) {
    if (!(s.step > 0)) {
      return std::string(s.stepField) + " is " + ShortestText(s.step) + ", not positive";
    }
    const Steps steps = WholeSteps(s.span, s.step);
    if (steps.error == Steps::kTooMany) {
      return std::string(s.spanField) + " (" + ShortestText(s.span) + ") gives more than " +
             "2147483647 " + what[k];
    }
    // A spacing far wider than the span rounds to no spacing at all: not a lattice either.
    if (steps.error != Steps::kNone || steps.count < 1) {
      return std::string(s.spanField) + " (" + ShortestText(s.span) +
             ") is not a whole number of " + std::string(s.stepField) + " (" +
             ShortestText(s.step) + ")";
    }
    *out[k] = steps.count + 1;
    ++k;
  }
  return {};
}

// A lattice held in degrees lies within 90 degrees of the equator, its west edge within a turn
// of Greenwich, its columns within one turn, and its spacings do not collapse it in 64 bits.
// The fields name the south and north edges, the west edge and the two spacings.
inline std::string CheckLatticeOnSphere(const SubGridFacts& grid, std::string_view southField,
                                        std::string_view northField, std::string_view westField,
                                        std::string_view latStepField,
                                        std::string_view lonStepField) {
  const LatticeExtent& e = grid.extent;
  if (e.south < -90) return std::string(southField) + " lies beyond 90 degrees south";
  if (e.north > 90) return std::string(northField) + " lies beyond 90 degrees north";
  if (std::fabs(e.west) > 360) return std::string(westField) + " lies beyond 360 degrees";
  if (e.east - e.west > 360) return "the columns span more than 360 degrees";
  const struct {
    std::string_view field;
    double step;
    std::int64_t nodes;
    double first, last;
  } steps[] = {{latStepField, e.latStep, grid.rows, e.south, e.north},
               {lonStepField, e.lonStep, grid.columns, e.west, e.east}};
  for (const auto& s : steps) {
    if (const std::string why = CollapsedSpacing(s.step, s.nodes, s.first, s.last, false);
        !why.empty()) {
      return std::string(s.field) + " is " + ShortestText(s.step) + " degrees: " + why;
    }
  }
  return {};
}

// The file holds its header and exactly the nodes its counts give, `nodeBytes` each.
inline std::string RequireNodeBytes(std::int64_t fileBytes, std::int64_t headerBytes,
                                    const SubGridFacts& grid, std::int64_t nodeBytes) {
  // Counts below 2^31 each: the product of the three stays within 64 bits.
  const std::int64_t needed = headerBytes + grid.rows * grid.columns * nodeBytes;
  if (needed == fileBytes) return {};
  return std::string(needed > fileBytes ? "the file is truncated" : "the file is too long") +
         ": it has " + std::to_string(fileBytes) + " bytes, its header's " +
         std::to_string(grid.rows) + " rows x " + std::to_string(grid.columns) + " columns take " +
         std::to_string(needed);
}

}  // namespace kestov
