/*
 * Presents one sub-grid of an open shift grid file as a complete GridInput. The facts are
 * converted to degrees once, at construction, while rows are fetched from the file one at a time
 * as a pass asks for them. The file is held by reference and the row position lives in the single
 * row source, so two passes over one input cannot be interleaved.
 */
#include "gridfiles/GridFileRows.hpp"

#include "io/Fatal.hpp"

namespace kestov {
namespace {

class OneSubGrid final : public GridInput {
 public:
  OneSubGrid(ShiftGridFile& file, std::size_t subGrid, std::string name)
      : facts_(SubGridOf(file.facts(), subGrid)), rows_(file, subGrid, std::move(name)) {}
  std::span<const SubGrid> subGrids() const override { return {&facts_, 1}; }
  RowSource& Rows(std::size_t) override { return rows_; }

 private:
  SubGrid facts_;
  GridFileRows rows_;
};

}  // namespace

void GridFileRows::ReadNext(std::span<float> lat, std::span<float> lon) {
  // Counted before the read, so the message names the row that failed: after Begin(5), row_ goes
  // from 4 to 5 and the file is asked for index 4.
  ++row_;
  if (!file_.ReadRow(subGrid_, row_ - 1, {lat, lon, {}, {}})) {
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
          .columns = grid.columns};
}

std::shared_ptr<GridInput> SubGridInput(ShiftGridFile& file, std::size_t subGrid,
                                        std::string name) {
  return std::make_shared<OneSubGrid>(file, subGrid, std::move(name));
}

}  // namespace kestov
