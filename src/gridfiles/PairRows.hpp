// Reading the rows of an input pair in either form, both files in step: the one reader of the
// statistics pass and of every writer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GridFileRows.hpp"
#include "gridfiles/Layouts.hpp"
#include "io/Channels.hpp"

namespace kestov {

class PairRowReader {
 public:
  // `lat` and `lon` hold the pair as the input opening leaves it; nc is the grid's width.
  PairRowReader(Channel& lat, Channel& lon, InputForm form, std::int32_t nc);

  // Prepares to read rows from `firstRow` (1-based from the south). A binary pair must hold that
  // row in both files before buffers of the row's size are taken (a header claiming huge rows
  // in a small file fails here, at the read); an ASCII transfer pair is rewound and read past
  // the rows before it.
  void Begin(std::int32_t firstRow);
  // Reads the next row of both files; a row the input does not hold ends the run.
  void ReadNext();
  // The row last read: column k at position k - 1.
  std::span<float> lat() { return lat_; }
  std::span<float> lon() { return lon_; }
  std::int32_t row() const { return row_; }

 private:
  Channel& latChannel_;
  Channel& lonChannel_;
  InputForm form_;
  std::int32_t nc_;
  std::int32_t row_ = 0;  // the row last read
  std::vector<float> lat_;
  std::vector<float> lon_;
  std::optional<BinaryRowReader> binary_;
  std::optional<AsciiPairReader> ascii_;
  const AttachedGridFile* grid_ = nullptr;  // a grid file attached to `lat` (GridFileRows.hpp)
};

}  // namespace kestov
