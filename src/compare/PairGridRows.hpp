// A TERVAL grid pair, opened as the input dialogue leaves it, read as the comparison reads any
// grid. Its values are already seconds of arc with longitude shifts positive west.
#pragma once

#include <string>

#include "compare/GridRows.hpp"
#include "gridfiles/PairRows.hpp"
#include "input/InputPair.hpp"

namespace kestov {

class PairGridRows final : public GridRows {
 public:
  // `lat` and `lon` hold the files of `pair` as OpenInputPair left them.
  PairGridRows(Channel& lat, Channel& lon, const InputPair& pair, std::string description);

  const GridLattice& lattice() const override { return lattice_; }
  std::string Description() const override { return description_; }
  void Begin(std::int64_t first) override;
  void ReadNext() override { reader_.ReadNext(); }
  std::span<const float> lat() const override { return reader_.lat(); }
  std::span<const float> lon() const override { return reader_.lon(); }

 private:
  mutable PairRowReader reader_;
  GridLattice lattice_;
  std::string description_;
};

// The lattice of a pair's geometry: its 32-bit edges and spacings widened to 64 bits, so that
// node positions are those of every other pass over the pair.
GridLattice LatticeOf(const GridGeometry& geometry);

}  // namespace kestov
