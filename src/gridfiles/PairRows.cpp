#include "gridfiles/PairRows.hpp"

#include <algorithm>
#include <string>

#include "gridfiles/GridFileRows.hpp"
#include "io/Fatal.hpp"

namespace kestov {

PairRowReader::PairRowReader(Channel& lat, Channel& lon, InputForm form, std::int32_t nc)
    : latChannel_(lat), lonChannel_(lon), form_(form), nc_(nc) {}

void PairRowReader::Begin(std::int32_t firstRow) {
  row_ = firstRow - 1;
  grid_ = AttachedTo(latChannel_);
  if (grid_ != nullptr) {
    // A grid file's sub-grid: rows read directly, nothing to position.
  } else if (form_ == InputForm::kBinary) {
    RequireBinaryRow(latChannel_.records(), firstRow);
    RequireBinaryRow(lonChannel_.records(), firstRow);
    if (!binary_) binary_.emplace(nc_);
  } else {
    if (!ascii_) ascii_.emplace(latChannel_.textInput(), lonChannel_.textInput(), nc_);
    ascii_->PositionAt(firstRow);
  }
  const auto width = static_cast<std::size_t>(std::max(nc_, 0));
  lat_.resize(width);
  lon_.resize(width);
}

void PairRowReader::ReadNext() {
  ++row_;
  if (grid_ != nullptr) {
    if (!grid_->file->ReadRow(grid_->subGrid, row_ - 1, {lat_, lon_, {}, {}})) {
      FatalIoError("read of row " + std::to_string(row_), FileLabel(grid_->name),
                   grid_->file->error());
    }
  } else if (binary_) {
    binary_->ReadRow(latChannel_.records(), row_, lat_);
    binary_->ReadRow(lonChannel_.records(), row_, lon_);
  } else {
    ascii_->ReadRow(lat_, lon_);
  }
}

}  // namespace kestov
