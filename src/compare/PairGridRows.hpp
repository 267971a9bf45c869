// A TERVAL grid pair, opened as the input dialogue leaves it, read as the comparison reads any
// grid. Its values are already seconds of arc with longitude shifts positive west.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compare/GridRows.hpp"
#include "gridfiles/GridInput.hpp"
#include "input/InputPair.hpp"

namespace kestov {

class PairGridRows final : public GridRows {
 public:
  // `pair` as its form's reader opened it.
  PairGridRows(const InputPair& pair, std::string description);

  const GridLattice& lattice() const override { return lattice_; }
  std::string Description() const override { return description_; }
  void Begin(std::int64_t first) override;
  void ReadNext() override { rows_.ReadNext(lat_, lon_); }
  std::span<const float> lat() const override { return lat_; }
  std::span<const float> lon() const override { return lon_; }

 private:
  std::shared_ptr<GridInput> input_;  // kept alive as long as its rows are read
  RowSource& rows_;
  std::vector<float> lat_;
  std::vector<float> lon_;
  GridLattice lattice_;
  std::string description_;
};

// The lattice of a pair's geometry: its 32-bit edges and spacings widened to 64 bits, so that
// node positions are those of every other pass over the pair.
GridLattice LatticeOf(const GridGeometry& geometry);

}  // namespace kestov
