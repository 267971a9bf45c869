// An NTv2 or GeoTIFF file behind the one interface of inputs (GridInput.hpp): the set of its
// sub-grids, in file order with their parents, their facts in degrees and their rows in the
// same convention as a pair's, so that every reader of an input's rows (the statistics pass,
// the writers, the picture, the comparison) takes them alike.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The rows of sub-grid `subGrid` of `file` (which must outlive it); `name` names the file in
// the message of a row the file does not give (the run ends, exit status 1).
class GridFileRows final : public RowSource {
 public:
  GridFileRows(ShiftGridFile& file, std::size_t subGrid, std::string name)
      : file_(file), subGrid_(subGrid), name_(std::move(name)) {}
  void Begin(std::int64_t firstRow) override { row_ = firstRow - 1; }
  void ReadNext(std::span<float> lat, std::span<float> lon) override;
  void ReadNextWithAccuracies(std::span<float> lat, std::span<float> lon,
                              std::span<float> latAccuracy, std::span<float> lonAccuracy) override;

 private:
  ShiftGridFile& file_;
  std::size_t subGrid_;
  std::string name_;
  std::int64_t row_ = 0;  // the row last read, 1-based
};

// The facts of sub-grid `index` as the interface of inputs states them (degrees).
SubGrid SubGridOf(const GridFileFacts& facts, std::size_t index);

// The grid set of an opened grid file: every sub-grid, in the file's order. It owns the file;
// `name` names it in messages.
class GridFileSet final : public GridInput {
 public:
  GridFileSet(std::unique_ptr<ShiftGridFile> file, std::string name);
  std::span<const SubGrid> subGrids() const override { return grids_; }
  RowSource& Rows(std::size_t index) override { return rows_[index]; }
  // What the file's headers hold beyond the lattices (its form, NTv2 overview, units, CRS).
  const GridFileFacts& facts() const { return file_->facts(); }
  ShiftGridFile& file() { return *file_; }

 private:
  std::unique_ptr<ShiftGridFile> file_;
  std::vector<SubGrid> grids_;
  std::vector<GridFileRows> rows_;
};

}  // namespace kestov
