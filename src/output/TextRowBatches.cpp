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

// Two batches are held (one formatting, one filling), each with half of the most held nodes.
TextRowBatches::TextRowBatches(TextOutputFile& lat, TextOutputFile& lon, std::size_t columns,
                               unsigned threads, FormatRow format, PrepareRow prepare)
    : latFile_(lat),
      lonFile_(lon),
      columns_(columns),
      format_(format),
      prepare_(std::move(prepare)),
      rowsPerBlock_(std::max<std::size_t>(
          1, kBlockBytes / (kFieldBytes * std::max<std::size_t>(1, columns)))),
      capacity_(threads > 1
                    ? std::min(rowsPerBlock_ * 2 * threads,
                               std::max<std::size_t>(
                                   1, kMaxHeldNodes / 2 / std::max<std::size_t>(1, columns)))
                    : 1),
      pool_(ThreadsFor(capacity_, threads)) {
  if (capacity_ <= 1) return;
  for (Batch& batch : batches_) {
    batch.lat.resize(capacity_ * columns_);
    batch.lon.resize(capacity_ * columns_);
    batch.rows.resize(capacity_);
    batch.formatted.resize((capacity_ + rowsPerBlock_ - 1) / rowsPerBlock_);
  }
}

// The workers may still be formatting a batch when a failure unwinds the writer.
TextRowBatches::~TextRowBatches() { pool_.Wait(); }

void TextRowBatches::Add(std::int32_t row, std::span<float> lat, std::span<float> lon) {
  if (capacity_ <= 1) {
    if (prepare_) prepare_(row, lat, lon);
    format_(latFile_, lat);
    format_(lonFile_, lon);
    return;
  }
  Batch& batch = *filling_;
  const auto at = static_cast<std::ptrdiff_t>(batch.held * columns_);
  std::copy(lat.begin(), lat.end(), batch.lat.begin() + at);
  std::copy(lon.begin(), lon.end(), batch.lon.begin() + at);
  batch.rows[batch.held] = row;
  if (++batch.held < capacity_) return;
  // The batch before is formatted by now, or the caller helps to finish it; then the workers
  // take this one while the one before is written and the next rows are read.
  pool_.Wait();
  Batch* previous = formatting_;
  StartFormatting(batch);
  if (previous != nullptr) WriteFormatted(*previous);
  filling_ = previous != nullptr ? previous : &batches_[1];
}

void TextRowBatches::FormatBlock(Batch& batch, std::size_t block) {
  Block& out = batch.formatted[block];
  out.lat.Clear();
  out.lon.Clear();
  const std::size_t first = block * rowsPerBlock_;
  const std::size_t last = std::min(batch.held, first + rowsPerBlock_);
  for (std::size_t k = first; k < last; ++k) {
    const std::span<float> lat(batch.lat.data() + k * columns_, columns_);
    const std::span<float> lon(batch.lon.data() + k * columns_, columns_);
    if (prepare_) prepare_(batch.rows[k], lat, lon);
    format_(out.lat, lat);
    format_(out.lon, lon);
  }
}

void TextRowBatches::StartFormatting(Batch& batch) {
  batch.blocks = (batch.held + rowsPerBlock_ - 1) / rowsPerBlock_;
  pool_.Start(batch.blocks,
              [this, &batch](std::size_t block, unsigned) { FormatBlock(batch, block); });
  formatting_ = &batch;
}

// Only this thread writes: a failing write takes the failure path here.
void TextRowBatches::WriteFormatted(Batch& batch) {
  for (std::size_t b = 0; b < batch.blocks; ++b)
    latFile_.PutFormatted(batch.formatted[b].lat.bytes());
  for (std::size_t b = 0; b < batch.blocks; ++b)
    lonFile_.PutFormatted(batch.formatted[b].lon.bytes());
  batch.held = 0;
  batch.blocks = 0;
}

void TextRowBatches::Drain() {
  if (capacity_ <= 1) return;
  pool_.Wait();
  if (formatting_ != nullptr) {
    WriteFormatted(*formatting_);
    formatting_ = nullptr;
  }
  Batch& batch = *filling_;
  if (batch.held == 0) return;
  StartFormatting(batch);
  pool_.Wait();
  WriteFormatted(batch);
  formatting_ = nullptr;
}

}  // namespace kestov
