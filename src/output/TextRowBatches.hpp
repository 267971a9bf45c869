// The rows of a text output pair formatted on worker threads and written in order, so that the
// files hold every byte as a single thread writes them. Rows are held in batches of blocks (each
// block a few consecutive rows, formatted by one thread into memory), so memory stays flat in
// the rows of the window. Three batches go round: while the caller reads rows into one, the
// workers format the one before, and two file threads (one per file of the pair) write the one
// before that, each into its own file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "input/GridGeometry.hpp"
#include "io/Files.hpp"
#include "io/WorkerPool.hpp"
#include "stats/ShiftStatistics.hpp"

namespace kestov {

class TextRowBatches {
 public:
  // Formats one row into a file (its records).
  using FormatRow = void (*)(RecordSink& file, std::span<const float> values);
  // Changes one row's values in place before it is formatted (the metres conversion), given the
  // input row (1-based from the south); may be empty.
  using PrepareRow =
      std::function<void(std::int32_t row, std::span<float> lat, std::span<float> lon)>;

  // `threads` 1 formats and writes each row as it comes, as the single-threaded program does.
  // The files are not touched by the caller from the first Add until Drain has returned.
  // Where `gathered` is given, every row is taken into it (of a grid of `geometry`) as it was
  // added, before it is prepared: with rows held, block by block on the workers, the blocks
  // merged in order (MergeShiftStatistics).
  TextRowBatches(TextOutputFile& lat, TextOutputFile& lon, std::size_t columns, unsigned threads,
                 FormatRow format, PrepareRow prepare, ShiftStatistics* gathered,
                 const GridGeometry* geometry);
  TextRowBatches(const TextRowBatches&) = delete;
  TextRowBatches& operator=(const TextRowBatches&) = delete;
  ~TextRowBatches();

  // The next row of both files, `columns` values each (the caller's buffers may be changed).
  void Add(std::int32_t row, std::span<float> lat, std::span<float> lon);
  // Where the next row may be read when it is `columns` wide and rows are held: its place in
  // the batch, which Add then takes as it stands.
  RowVisitor::Place NextRowPlace(std::size_t width);
  // Formats and writes the rows still held. A write that failed on a file thread ends the run
  // here or in Add, on the caller's thread, naming the file.
  void Drain();

 private:
  static constexpr std::size_t kBatches = 3;

  struct Block {
    FormattedRecords lat;
    FormattedRecords lon;
    ShiftStatistics taken;  // of the block's rows, where statistics are gathered
  };
  struct Batch {
    // The rows held, row after row; not cleared when made (each value is written before it is
    // read), so that their pages are first touched by the rows themselves.
    std::unique_ptr<float[]> lat;
    std::unique_ptr<float[]> lon;
    std::vector<std::int32_t> rows;
    std::size_t held = 0;
    std::size_t blocks = 0;  // blocks handed to the workers
    std::vector<Block> formatted;
  };

  Batch& BatchOf(std::size_t sequence) { return batches_[sequence % kBatches]; }
  void FormatBlock(Batch& batch, std::size_t block, unsigned slot);
  void StartFormatting();
  void HandToFiles(std::size_t sequence);
  void AwaitWritten(std::size_t batches);
  void WriteFile(std::size_t which);
  bool WriteBatch(std::size_t which, const Batch& batch);
  void StopFileThreads();

  TextOutputFile* files_[2];  // latitude, longitude
  std::size_t columns_;
  FormatRow format_;
  PrepareRow prepare_;
  ShiftStatistics* gathered_;
  const GridGeometry* geometry_;
  std::size_t rowsPerBlock_ = 1;
  std::size_t capacity_ = 1;  // rows a batch holds at most; 1: nothing is held
  WorkerPool pool_;
  Batch batches_[kBatches];
  // Each thread's copy of the row it prepares: a batch keeps its rows as they were added.
  std::vector<std::vector<float>> prepared_;
  std::size_t filling_ = 0;  // the sequence number of the batch being filled
  bool formatting_ = false;  // batch filling_ - 1 is on the workers
  // Shared with the file threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable handedOver_;      // what the file threads wait for
  std::condition_variable writtenChanged_;  // what the caller waits for
  std::size_t handed_ = 0;                  // batches 0 .. handed_ - 1 are formatted, to be written
  std::size_t written_[2] = {0, 0};         // batches each file has written (or passed over)
  int failure_[2] = {0, 0};                 // errno of a file's failed write; 0: none
  std::size_t failedBatch_[2] = {0, 0};     // the batch of that write
  bool stopping_ = false;
  std::vector<std::thread> fileThreads_;
  std::vector<std::string_view> pieces_[2];  // each file thread's blocks of a batch
};

}  // namespace kestov
