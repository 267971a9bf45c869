// A grid as the comparison reads it, whatever its form: the facts of its lattice and its rows
// one after another, south to north, in one convention (seconds of arc, longitude shifts
// positive west, each row west to east).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestov {

// Node positions of a regular lattice: node (row i, column k), both 0-based from the south-west
// corner, lies at latitude south + i x dy and longitude west + k x dx (64-bit reals).
struct GridLattice {
  double west = 0;   // longitude of column 0, degrees, east-positive
  double south = 0;  // latitude of row 0, degrees, north-positive
  double dx = 0;     // column spacing, degrees, positive
  double dy = 0;     // row spacing, degrees, positive
  std::int64_t columns = 0;
  std::int64_t rows = 0;

  double Longitude(std::int64_t k) const { return west + static_cast<double>(k) * dx; }
  double Latitude(std::int64_t i) const { return south + static_cast<double>(i) * dy; }
  double East() const { return Longitude(columns - 1); }
  double North() const { return Latitude(rows - 1); }
};

class GridRows {
 public:
  virtual ~GridRows() = default;
  virtual const GridLattice& lattice() const = 0;
  // How messages and outputs name the grid ("kerno.las/.los (binary, 61 x 41)").
  virtual std::string Description() const = 0;
  // Prepares to read from row `first` (0-based from the south).
  virtual void Begin(std::int64_t first) = 0;
  // Reads the next row; a row the input does not hold ends the run (exit status 1).
  virtual void ReadNext() = 0;
  // The row last read, lattice().columns values each, valid until the next ReadNext.
  virtual std::span<const float> lat() const = 0;
  virtual std::span<const float> lon() const = 0;
};

}  // namespace kestov
