#include "gridfiles/GridFileRows.hpp"

#include <vector>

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

class WholeFile final : public GridInput {
 public:
  WholeFile(std::unique_ptr<ShiftGridFile> file, const std::string& name) : file_(std::move(file)) {
    for (std::size_t i = 0; i < file_->facts().subGrids.size(); ++i) {
      facts_.push_back(SubGridOf(file_->facts(), i));
      rows_.push_back(std::make_unique<GridFileRows>(*file_, i, name));
    }
  }
  std::span<const SubGrid> subGrids() const override { return facts_; }
  RowSource& Rows(std::size_t index) override { return *rows_[index]; }

 private:
  std::unique_ptr<ShiftGridFile> file_;
  std::vector<SubGrid> facts_;
  std::vector<std::unique_ptr<GridFileRows>> rows_;
};

}  // namespace

std::shared_ptr<GridInput> WholeFileInput(std::unique_ptr<ShiftGridFile> file, std::string name) {
  return std::make_shared<WholeFile>(std::move(file), name);
}

void GridFileRows::ReadNext(std::span<float> lat, std::span<float> lon) {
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
