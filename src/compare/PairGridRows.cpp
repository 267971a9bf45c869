#include "compare/PairGridRows.hpp"

#include <algorithm>
#include <utility>

namespace kestov {

GridLattice LatticeOf(const GridGeometry& geometry) {
  GridLattice lattice;
  lattice.west = geometry.xmin;
  lattice.south = geometry.ymin;
  lattice.dx = geometry.dx;
  lattice.dy = geometry.dy;
  lattice.columns = geometry.nc;
  lattice.rows = geometry.nr;
  return lattice;
}

PairGridRows::PairGridRows(const InputPair& pair, std::string description)
    : input_(pair.input),
      rows_(pair.rows()),
      lattice_(LatticeOf(pair.geometry)),
      description_(std::move(description)) {}

// The buffers are taken after the source has found its first row (a binary pair claiming huge
// rows in a small file fails there, before any allocation).
void PairGridRows::Begin(std::int64_t first) {
  rows_.Begin(first + 1);
  const auto width = static_cast<std::size_t>(std::max<std::int64_t>(lattice_.columns, 0));
  lat_.resize(width);
  lon_.resize(width);
}

}  // namespace kestov
