#include "output/TextRowBatches.hpp"

#include <algorithm>

namespace kestov {
namespace {

// About this much text per block and file, so that a block is worth a thread's while.
constexpr std::size_t kBlockBytes = 128 * 1024;
// A text field is 12 characters.
constexpr std::size_t kFieldBytes = 12;
// The most nodes of each file held at once (64 MiB of both): a row wider than this is written
// as it comes.
constexpr std::size_t kMaxHeldNodes = std::size_t{8} << 20;

unsigned ThreadsFor(std::size_t capacity, unsigned threads) { return capacity > 1 ? threads : 1; }

}  // namespace

TextRowBatches::TextRowBatches(TextOutputFile& lat, TextOutputFile& lon, std::size_t columns,
                               unsigned threads, FormatRow format, PrepareRow prepare)
    : latFile_(lat),
      lonFile_(lon),
      columns_(columns),
      format_(format),
      prepare_(std::move(prepare)),
      rowsPerBlock_(std::max<std::size_t>(
          1, kBlockBytes / (kFieldBytes * std::max<std::size_t>(1, columns)))),
      capacity_(threads > 1 ? std::min(rowsPerBlock_ * 2 * threads,
                                       std::max<std::size_t>(
                                           1, kMaxHeldNodes / std::max<std::size_t>(1, columns)))
                            : 1),
      pool_(ThreadsFor(capacity_, threads)) {
  if (capacity_ <= 1) return;
  lat_.resize(capacity_ * columns_);
  lon_.resize(capacity_ * columns_);
  rows_.resize(capacity_);
  blocks_.resize((capacity_ + rowsPerBlock_ - 1) / rowsPerBlock_);
}

void TextRowBatches::Add(std::int32_t row, std::span<float> lat, std::span<float> lon) {
  if (capacity_ <= 1) {
    if (prepare_) prepare_(row, lat, lon);
    format_(latFile_, lat);
    format_(lonFile_, lon);
    return;
  }
  std::copy(lat.begin(), lat.end(), lat_.begin() + static_cast<std::ptrdiff_t>(held_ * columns_));
  std::copy(lon.begin(), lon.end(), lon_.begin() + static_cast<std::ptrdiff_t>(held_ * columns_));
  rows_[held_] = row;
  if (++held_ == capacity_) Drain();
}

void TextRowBatches::FormatBlock(std::size_t block) {
  Block& out = blocks_[block];
  out.lat.Clear();
  out.lon.Clear();
  const std::size_t first = block * rowsPerBlock_;
  const std::size_t last = std::min(held_, first + rowsPerBlock_);
  for (std::size_t k = first; k < last; ++k) {
    const std::span<float> lat(lat_.data() + k * columns_, columns_);
    const std::span<float> lon(lon_.data() + k * columns_, columns_);
    if (prepare_) prepare_(rows_[k], lat, lon);
    format_(out.lat, lat);
    format_(out.lon, lon);
  }
}

void TextRowBatches::Drain() {
  if (held_ == 0) return;
  const std::size_t blocks = (held_ + rowsPerBlock_ - 1) / rowsPerBlock_;
  pool_.Run(blocks, [this](std::size_t block, unsigned) { FormatBlock(block); });
  // Only this thread writes: a failing write takes the failure path here, with the workers idle.
  for (std::size_t b = 0; b < blocks; ++b) latFile_.PutFormatted(blocks_[b].lat.bytes());
  for (std::size_t b = 0; b < blocks; ++b) lonFile_.PutFormatted(blocks_[b].lon.bytes());
  held_ = 0;
}

}  // namespace kestov
