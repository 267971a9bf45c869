/*
 * Reads one sub-grid of an open file row by row through a cursor that Begin sets, along with the
 * size of the row buffers, and that each successful ReadNext moves on by one.
 */
#include "compare/SubGridRows.hpp"

#include <utility>

#include "io/Fatal.hpp"

namespace kestov {

GridLattice LatticeOf(const SubGridFacts& subGrid) {
  const LatticeExtent e = ExtentInDegrees(subGrid);
  return {e.west, e.south, e.lonStep, e.latStep, subGrid.columns, subGrid.rows};
}

SubGridRows::SubGridRows(ShiftGridFile& file, std::size_t subGrid, std::string name,
                         std::string description)
    : file_(file),
      subGrid_(subGrid),
      name_(std::move(name)),
      description_(std::move(description)),
      lattice_(LatticeOf(file.facts().subGrids.at(subGrid))) {}

void SubGridRows::Begin(std::int64_t first) {
  next_ = first;
  lat_.resize(static_cast<std::size_t>(lattice_.columns));
  lon_.resize(lat_.size());
}

void SubGridRows::ReadNext() {
  if (!file_.ReadRow(subGrid_, next_, {lat_, lon_, {}, {}})) {
    // Rows count from 0 here but from 1 in the message: a failure with next_ at 0 reports row 1.
    FatalIoError("read of row " + std::to_string(next_ + 1), FileLabel(name_), file_.error());
  }
  ++next_;
}

}  // namespace kestov
