// One sub-grid of an NTv2 or PROJ GeoTIFF file read as the comparison reads any grid. The
// readers already give rows south to north in seconds of arc with longitude shifts positive
// west; positions are taken in degrees, 64-bit, as the file's extent gives them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/GridRows.hpp"
#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

class SubGridRows final : public GridRows {
 public:
  // `file` stays open as long as this reads it; `name` is the file's name in messages.
  SubGridRows(ShiftGridFile& file, std::size_t subGrid, std::string name, std::string description);

  const GridLattice& lattice() const override { return lattice_; }
  std::string Description() const override { return description_; }
  void Begin(std::int64_t first) override;
  // A row the file does not give ends the run with the reader's reason.
  void ReadNext() override;
  std::span<const float> lat() const override { return lat_; }
  std::span<const float> lon() const override { return lon_; }

 private:
  ShiftGridFile& file_;
  std::size_t subGrid_;
  std::string name_;
  std::string description_;
  GridLattice lattice_;
  std::int64_t next_ = 0;
  std::vector<float> lat_, lon_;
};

// The lattice of a sub-grid, in degrees.
GridLattice LatticeOf(const SubGridFacts& subGrid);

}  // namespace kestov
