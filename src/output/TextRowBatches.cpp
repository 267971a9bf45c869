#include "output/TextRowBatches.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/Fatal.hpp"

namespace kestov {
namespace {

// About this much text per block and file, so that a block is worth a thread's while.
constexpr std::size_t kBlockBytes = 64 * 1024;
// A text field is 12 characters.
constexpr std::size_t kFieldBytes = 12;
// The most nodes held at once in all the batches, whatever the number of threads: 16 MiB of
// values and at most 48 MiB of their text, both files. A batch holds a third; a row wider than
// that is written as it comes.
constexpr std::size_t kMaxHeldNodes = std::size_t{2} << 20;

// The threads that write the files, where rows are held: two (one per file) of three or more.
unsigned FileThreadsOf(unsigned threads) { return threads >= 3 ? 2 : 0; }

// The threads that format, the caller included.
unsigned FormattingThreads(std::size_t capacity, unsigned threads) {
  return capacity > 1 ? threads - FileThreadsOf(threads) : 1;
}

}  // namespace

// Each batch holds a third of the most held nodes.
TextRowBatches::TextRowBatches(TextOutputFile& lat, TextOutputFile& lon, std::size_t columns,
                               unsigned threads, FormatRow format, PrepareRow prepare,
                               ShiftStatistics* gathered, const GridGeometry* geometry)
    : files_{&lat, &lon},
      columns_(columns),
      format_(format),
      prepare_(std::move(prepare)),
      gathered_(gathered),
      geometry_(geometry),
      rowsPerBlock_(std::max<std::size_t>(
          1, kBlockBytes / (kFieldBytes * std::max<std::size_t>(1, columns)))),
      capacity_(threads > 1
                    ? std::min(rowsPerBlock_ * 2 * threads,
                               std::max<std::size_t>(
                                   1, kMaxHeldNodes / kBatches / std::max<std::size_t>(1, columns)))
                    : 1),
      pool_(FormattingThreads(capacity_, threads)) {
  if (capacity_ <= 1) return;
  for (Batch& batch : batches_) {
    batch.lat.reset(new float[capacity_ * columns_]);
    batch.lon.reset(new float[capacity_ * columns_]);
    batch.rows.resize(capacity_);
    batch.formatted.resize((capacity_ + rowsPerBlock_ - 1) / rowsPerBlock_);
  }
  if (prepare_) prepared_.assign(pool_.size(), std::vector<float>(2 * columns_));
  for (std::vector<std::string_view>& pieces : pieces_)
    pieces.reserve(batches_[0].formatted.size());
  if (FileThreadsOf(threads) == 0) return;
  fileThreads_.reserve(2);
  try {
    for (std::size_t which = 0; which < 2; ++which)
      fileThreads_.push_back(ThreadWithoutSignals([this, which] { WriteFile(which); }));
  } catch (...) {
    StopFileThreads();
    throw;
  }
}

// The workers may still be formatting, and the file threads writing, when a failure unwinds
// the writer.
TextRowBatches::~TextRowBatches() {
  pool_.Wait();
  StopFileThreads();
}

void TextRowBatches::StopFileThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handedOver_.notify_all();
  for (std::thread& thread : fileThreads_) thread.join();
  fileThreads_.clear();
}

void TextRowBatches::Add(std::int32_t row, std::span<float> lat, std::span<float> lon) {
  if (capacity_ <= 1) {
    if (gathered_ != nullptr) TakeRow(*gathered_, *geometry_, row, lat, lon);
    if (prepare_) prepare_(row, lat, lon);
    format_(*files_[0], lat);
    format_(*files_[1], lon);
    return;
  }
  Batch& batch = BatchOf(filling_);
  const auto at = static_cast<std::ptrdiff_t>(batch.held * columns_);
  // A row read into its place (NextRowPlace) is there already.
  if (lat.data() != batch.lat.get() + at) std::copy(lat.begin(), lat.end(), batch.lat.get() + at);
  if (lon.data() != batch.lon.get() + at) std::copy(lon.begin(), lon.end(), batch.lon.get() + at);
  batch.rows[batch.held] = row;
  if (++batch.held < capacity_) return;
  // The batch before is formatted by now, or the caller helps to finish it; it goes to the file
  // threads, and the workers take this one. The next batch is the one written before those two,
  // once both files have it.
  pool_.Wait();
  const bool formatted = formatting_;
  StartFormatting();
  if (formatted) HandToFiles(filling_ - 1);
  ++filling_;
  // The batch kBatches before the next one in the same place.
  AwaitWritten(filling_ >= kBatches ? filling_ - kBatches + 1 : 0);
  BatchOf(filling_).held = 0;
}

RowVisitor::Place TextRowBatches::NextRowPlace(std::size_t width) {
  if (capacity_ <= 1 || width != columns_) return {};
  Batch& batch = BatchOf(filling_);
  const std::size_t at = batch.held * columns_;
  return {{batch.lat.get() + at, columns_}, {batch.lon.get() + at, columns_}};
}

void TextRowBatches::FormatBlock(Batch& batch, std::size_t block, unsigned slot) {
  Block& out = batch.formatted[block];
  out.lat.Clear();
  out.lon.Clear();
  const std::size_t first = block * rowsPerBlock_;
  const std::size_t last = std::min(batch.held, first + rowsPerBlock_);
  if (gathered_ != nullptr) out.taken = ShiftStatistics{};
  for (std::size_t k = first; k < last; ++k) {
    std::span<float> lat(batch.lat.get() + k * columns_, columns_);
    std::span<float> lon(batch.lon.get() + k * columns_, columns_);
    if (gathered_ != nullptr) TakeRow(out.taken, *geometry_, batch.rows[k], lat, lon);
    if (prepare_) {
      std::vector<float>& copy = prepared_[slot];
      std::copy(lat.begin(), lat.end(), copy.begin());
      std::copy(lon.begin(), lon.end(), copy.begin() + static_cast<std::ptrdiff_t>(columns_));
      lat = std::span<float>(copy.data(), columns_);
      lon = std::span<float>(copy.data() + columns_, columns_);
      prepare_(batch.rows[k], lat, lon);
    }
    format_(out.lat, lat);
    format_(out.lon, lon);
  }
}

// The batch being filled goes to the workers.
void TextRowBatches::StartFormatting() {
  Batch& batch = BatchOf(filling_);
  batch.blocks = (batch.held + rowsPerBlock_ - 1) / rowsPerBlock_;
  pool_.Start(batch.blocks, [this, &batch](std::size_t block, unsigned slot) {
    FormatBlock(batch, block, slot);
  });
  formatting_ = true;
}

// A batch the workers have formatted goes to the file threads, or is written here where there
// are none (while the workers format the next).
void TextRowBatches::HandToFiles(std::size_t sequence) {
  const Batch& batch = BatchOf(sequence);
  if (gathered_ != nullptr) {
    for (std::size_t b = 0; b < batch.blocks; ++b)
      MergeShiftStatistics(*gathered_, batch.formatted[b].taken);
  }
  if (fileThreads_.empty()) {
    for (std::size_t which = 0; which < 2; ++which) {
      if (!WriteBatch(which, batch)) {
        const int error = errno;
        FatalIoError("write", FileLabel(files_[which]->FailureName(error)), std::strerror(error));
      }
      written_[which] = sequence + 1;
    }
    handed_ = sequence + 1;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    handed_ = sequence + 1;
  }
  handedOver_.notify_all();
}

// Waits until both files hold the first `batches` batches. A write that failed meanwhile ends
// the run here, on the caller's thread, once both files have passed its batch: of failures in
// the same batch, that of the latitude file, whose bytes a single thread writes first.
void TextRowBatches::AwaitWritten(std::size_t batches) {
  if (fileThreads_.empty()) return;
  std::size_t which = 2;
  int failure = 0;
  {
    std::unique_lock lock(mutex_);
    const auto firstFailure = [&] {
      std::size_t first = 2;
      for (std::size_t f = 0; f < 2; ++f) {
        if (failure_[f] != 0 && (first == 2 || failedBatch_[f] < failedBatch_[first])) first = f;
      }
      return first;
    };
    writtenChanged_.wait(lock, [&] {
      const std::size_t first = firstFailure();
      const std::size_t needed = first == 2 ? batches : failedBatch_[first] + 1;
      return written_[0] >= needed && written_[1] >= needed;
    });
    which = firstFailure();
    if (which != 2) failure = failure_[which];
  }
  if (which != 2) {
    FatalIoError("write", FileLabel(files_[which]->FailureName(failure)), std::strerror(failure));
  }
}

// The file's blocks of one batch, in one write; false (errno telling why) when it failed.
bool TextRowBatches::WriteBatch(std::size_t which, const Batch& batch) {
  std::vector<std::string_view>& pieces = pieces_[which];
  pieces.clear();
  for (std::size_t b = 0; b < batch.blocks; ++b) {
    const Block& block = batch.formatted[b];
    pieces.push_back(which == 0 ? block.lat.bytes() : block.lon.bytes());
  }
  if (files_[which]->TryPutFormatted(pieces)) return true;
  if (errno == 0) errno = EIO;
  return false;
}

// One file thread: the file's blocks of each batch handed over, in order. After a failed write
// it writes nothing more but still counts the batches, so that the caller never waits for it.
void TextRowBatches::WriteFile(std::size_t which) {
  bool failed = false;
  for (std::size_t next = 0;; ++next) {
    {
      std::unique_lock lock(mutex_);
      handedOver_.wait(lock, [&] { return stopping_ || handed_ > next; });
      if (stopping_) return;
    }
    const bool failedNow = !failed && !WriteBatch(which, BatchOf(next));
    const int error = errno;
    {
      std::lock_guard lock(mutex_);
      written_[which] = next + 1;
      if (failedNow) {
        failure_[which] = error;
        failedBatch_[which] = next;
      }
    }
    failed = failed || failedNow;
    writtenChanged_.notify_one();
  }
}

void TextRowBatches::Drain() {
  if (capacity_ <= 1) return;
  pool_.Wait();
  if (formatting_) HandToFiles(filling_ - 1);
  formatting_ = false;
  if (BatchOf(filling_).held > 0) {
    StartFormatting();
    ++filling_;
    pool_.Wait();
    formatting_ = false;
    HandToFiles(filling_ - 1);
  }
  AwaitWritten(handed_);
}

}  // namespace kestov
