#include "compare/PairGridRows.hpp"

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

PairGridRows::PairGridRows(Channel& lat, Channel& lon, const InputPair& pair,
                           std::string description)
    : reader_(lat, lon, pair.form, pair.geometry.nc),
      lattice_(LatticeOf(pair.geometry)),
      description_(std::move(description)) {}

void PairGridRows::Begin(std::int64_t first) {
  reader_.Begin(static_cast<std::int32_t>(first + 1));
}

}  // namespace kestov
