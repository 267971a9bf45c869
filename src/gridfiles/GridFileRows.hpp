// A sub-grid of an NTv2 or GeoTIFF file behind the one interface of inputs (GridInput.hpp):
// its facts in degrees and its rows, in the same convention as a pair's, so that every reader
// of an input's rows (the statistics pass, the writers, the picture) takes them alike.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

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

 private:
  ShiftGridFile& file_;
  std::size_t subGrid_;
  std::string name_;
  std::int64_t row_ = 0;  // the row last read, 1-based
};

// The facts of sub-grid `index` as the interface of inputs states them (degrees).
SubGrid SubGridOf(const GridFileFacts& facts, std::size_t index);

// One sub-grid of the file as an input: its facts and rows.
std::shared_ptr<GridInput> SubGridInput(ShiftGridFile& file, std::size_t subGrid, std::string name);

// Every sub-grid of the file as one input, in file order (the input owns the file).
std::shared_ptr<GridInput> WholeFileInput(std::unique_ptr<ShiftGridFile> file, std::string name);

}  // namespace kestov
