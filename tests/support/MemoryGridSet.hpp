// A grid set held in memory for the picture's tests: its sub-grids' shifts given by a function of
// the node, and a count of the rows read from each sub-grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "gridfiles/GridInput.hpp"

namespace kestov::test {

// The shifts of a node (seconds of arc, the latitude's then the longitude's, positive west) by
// its sub-grid and its 0-based row and column.
using NodeShifts =
    std::function<std::pair<float, float>(std::size_t grid, std::int64_t row, std::int64_t column)>;

class MemoryGridSet final : public GridInput {
 public:
  MemoryGridSet(std::vector<SubGrid> grids, NodeShifts shifts)
      : grids_(std::move(grids)), shifts_(std::move(shifts)) {
    rowsRead.assign(grids_.size(), 0);
    for (std::size_t k = 0; k < grids_.size(); ++k) rows_.emplace_back(*this, k);
  }
  // Its row sources refer to it: it stays where it was made.
  MemoryGridSet(const MemoryGridSet&) = delete;
  MemoryGridSet& operator=(const MemoryGridSet&) = delete;
  std::span<const SubGrid> subGrids() const override { return grids_; }
  RowSource& Rows(std::size_t index) override { return rows_[index]; }
  std::vector<int> rowsRead;  // of each sub-grid

 private:
  class MemoryRows final : public RowSource {
   public:
    MemoryRows(MemoryGridSet& set, std::size_t grid) : set_(set), grid_(grid) {}
    void Begin(std::int64_t firstRow) override { row_ = firstRow - 1; }
    void ReadNext(std::span<float> lat, std::span<float> lon) override {
      for (std::size_t k = 0; k < lat.size(); ++k) {
        std::tie(lat[k], lon[k]) = set_.shifts_(grid_, row_, static_cast<std::int64_t>(k));
      }
      ++row_;
      ++set_.rowsRead[grid_];
    }

   private:
    MemoryGridSet& set_;
    std::size_t grid_;
    std::int64_t row_ = 0;
  };
  std::vector<SubGrid> grids_;
  NodeShifts shifts_;
  std::vector<MemoryRows> rows_;
};

// A lattice of `rows` x `columns` nodes `spacing` degrees apart from (south, west).
inline SubGrid TestLattice(double south, double west, double spacing, std::int64_t rows,
                           std::int64_t columns, const char* name = "", const char* parent = "") {
  SubGrid g;
  g.name = name;
  g.parent = parent;
  g.south = south;
  g.west = west;
  g.latSpacing = g.lonSpacing = spacing;
  g.rows = rows;
  g.columns = columns;
  g.north = g.Latitude(rows - 1);
  g.east = g.Longitude(columns - 1);
  return g;
}

}  // namespace kestov::test
