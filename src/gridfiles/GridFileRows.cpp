/*
 * Adapts an opened grid file to the interface of inputs: GridFileSet copies the facts of each
 * sub-grid in degrees and builds one row source for each. ReadNext forwards to
 * ReadNextWithAccuracies with empty accuracy spans, so both share one row counter and one fatal
 * path.
 */
#include "gridfiles/GridFileRows.hpp"

#include "io/Fatal.hpp"

namespace kestov {

void GridFileRows::ReadNext(std::span<float> lat, std::span<float> lon) {
  ReadNextWithAccuracies(lat, lon, {}, {});
}

void GridFileRows::ReadNextWithAccuracies(std::span<float> lat, std::span<float> lon,
                                          std::span<float> latAccuracy,
                                          std::span<float> lonAccuracy) {
  // The counter goes up before the read: after Begin(5) it holds 4, becomes 5, and the file is
  // asked for its 0-based row 4 while a message says row 5.
  ++row_;
  if (!file_.ReadRow(subGrid_, row_ - 1, {lat, lon, latAccuracy, lonAccuracy})) {
    FatalIoError("read of row " + std::to_string(row_), FileLabel(name_), file_.error());
  }
}

SubGrid SubGridOf(const GridFileFacts& facts, std::size_t index) {
  const SubGridFacts& grid = facts.subGrids[index];
  const LatticeExtent d = ExtentInDegrees(grid);
  return {.name = grid.name,
          .parent = grid.parent,
          .south = d.south,
          .north = d.north,
          .west = d.west,
          .east = d.east,
          .latSpacing = d.latStep,
          .lonSpacing = d.lonStep,
          .rows = grid.rows,
          .columns = grid.columns,
          .accuracies = grid.hasAccuracy};
}

GridFileSet::GridFileSet(std::unique_ptr<ShiftGridFile> file, std::string name)
    : file_(std::move(file)) {
  const std::size_t count = file_->facts().subGrids.size();
  grids_.reserve(count);
  rows_.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    grids_.push_back(SubGridOf(file_->facts(), k));
    rows_.emplace_back(*file_, k, name);
  }
}

}  // namespace kestov
