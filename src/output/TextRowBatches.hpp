// The rows of a text output pair formatted on worker threads and written in order by the
// caller, so that the files hold every byte as a single thread writes them. Rows are held in
// batches of blocks (each block a few consecutive rows, formatted by one thread into memory),
// so memory stays flat in the rows of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "io/Files.hpp"
#include "io/WorkerPool.hpp"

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
  TextRowBatches(TextOutputFile& lat, TextOutputFile& lon, std::size_t columns, unsigned threads,
                 FormatRow format, PrepareRow prepare);
  TextRowBatches(const TextRowBatches&) = delete;
  TextRowBatches& operator=(const TextRowBatches&) = delete;
  ~TextRowBatches();

  // The next row of both files, `columns` values each (the caller's buffers may be changed).
  void Add(std::int32_t row, std::span<float> lat, std::span<float> lon);
  // Formats and writes the rows still held.
  void Drain();

 private:
  struct Block {
    FormattedRecords lat;
    FormattedRecords lon;
  };
  // Rows held together: while the workers format one batch, this thread writes the one before
  // and reads rows into the next.
  struct Batch {
    std::vector<float> lat;  // the rows held, row after row
    std::vector<float> lon;
    std::vector<std::int32_t> rows;
    std::size_t held = 0;
    std::size_t blocks = 0;  // blocks handed to the workers
    std::vector<Block> formatted;
  };

  void FormatBlock(Batch& batch, std::size_t block);
  void StartFormatting(Batch& batch);
  void WriteFormatted(Batch& batch);

  TextOutputFile& latFile_;
  TextOutputFile& lonFile_;
  std::size_t columns_;
  FormatRow format_;
  PrepareRow prepare_;
  std::size_t rowsPerBlock_ = 1;
  std::size_t capacity_ = 1;  // rows a batch holds at most; 1: nothing is held
  WorkerPool pool_;
  Batch batches_[2];
  Batch* filling_ = &batches_[0];
  Batch* formatting_ = nullptr;  // the batch on the workers, written once they are done
};

}  // namespace kestov
