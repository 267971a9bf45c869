// Files of a run: sequential text files (records end with CR LF) and files of fixed-length
// records addressed by record number. Output files are written under a temporary name in their
// own folder and take their final name only when closed, so that a run that fails half way
// never leaves a half-written file in place of a good one. Every failed read or write that the
// caller does not handle ends the run (FatalIoError) naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/Records.hpp"

namespace kestov {

// A seam for tests: the nth write of output bytes from now on (1-based, counted over every
// output file) fails as on a full disk, and ends the run as such a failure does; with `full`
// every later write fails too, as a disk that stays full; 0 plans none.
void PlanOutputWriteFailure(std::int64_t n, bool full = false);

// A seam for tests of signals: when the environment variable `variable` names a FIFO, the run
// waits here until it can read a byte from it (the test knows where the run stands once its
// open for writing succeeds). Nothing else sets or reads these variables.
void PauseWhereTestAsks(const char* variable);

// A file written front to back, under a temporary name until Commit.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an uncommitted file is removed

  // Creates the temporary file beside `name`; a failure ends the run, and so does a `name` that
  // is an existing folder (the file could never take its name).
  void Create(std::string_view name);
  void Append(const char* data, std::size_t size);
  // For a thread that may not end the run: writes the pieces one after the other, after what is
  // held, in as few writes as the system takes. False on a failure, errno telling why, which the
  // caller reports from the thread that takes the failure path; nothing may be appended after.
  bool TryWritePieces(std::span<const std::string_view> pieces);
  // Writes out every byte appended so far, then puts `bytes` in place of those at `offset` (a
  // header rewritten once the rows are written); a failure ends the run.
  void WriteAt(std::int64_t offset, std::string_view bytes);
  // Writes out every byte appended so far; a failure ends the run.
  void Flush();
  // Writes out every byte and closes the temporary file, which keeps its temporary name; a
  // failure ends the run. Nothing may be appended afterwards.
  void WriteOut();
  // Writes out and closes the file (unless done already) and renames it onto its final name; a
  // failure ends the run.
  void Commit();
  const std::string& name() const { return name_; }
  // This file's bytes follow those of `first` (the latitude file of a pair, in the same folder):
  // on a full disk (ENOSPC, EDQUOT) the writes of both fail, and a failure is reported for
  // `first`, the file that writing both in order reaches first, whatever the threads.
  void WrittenAfter(const OutputFile& first) { fullDiskName_ = first.name(); }
  // The file a failed write with `error` (an errno value) is reported for.
  const std::string& FailureName(int error) const;
  // The descriptor of the temporary file, for a file that a library of its own writes (the
  // GeoTIFF writer, through a duplicate of it), open for reading and writing; nothing may be
  // appended besides.
  int Descriptor() const;

 private:
  void FlushBuffer();
  bool TryFlushBuffer();
  void Discard();
  [[noreturn]] void FailWrite() const;

  std::FILE* file_ = nullptr;
  std::string name_;
  std::string temporaryName_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string fullDiskName_;  // the file reported on a full disk; none: this one
};

// What ends every record of a text file.
inline constexpr std::string_view kRecordEnd = "\r\n";

// A text file written record by record, each record followed by CR LF.
class TextOutputFile final : public RecordSink {
 public:
  void Create(std::string_view name) { file_.Create(name); }
  void PutRecord(std::string_view record) override;
  // Appends records formatted beforehand, record ends included (FormattedRecords).
  void PutFormatted(std::string_view records) { file_.Append(records.data(), records.size()); }
  // Pieces of formatted records, for a thread that may not end the run (TryWritePieces).
  bool TryPutFormatted(std::span<const std::string_view> pieces) {
    return file_.TryWritePieces(pieces);
  }
  void WriteAt(std::int64_t offset, std::string_view bytes) { file_.WriteAt(offset, bytes); }
  void Flush() { file_.Flush(); }
  void WriteOut() { file_.WriteOut(); }
  void Commit() { file_.Commit(); }
  const std::string& name() const { return file_.name(); }
  void WrittenAfter(const TextOutputFile& first) { file_.WrittenAfter(first.file_); }
  const std::string& FailureName(int error) const { return file_.FailureName(error); }
  int Descriptor() const { return file_.Descriptor(); }

 private:
  OutputFile file_;
};

// Records formatted in memory exactly as a text file holds them, each followed by CR LF: rows
// formatted on a worker thread, put in their file afterwards by the thread that writes it.
class FormattedRecords final : public RecordSink {
 public:
  void PutRecord(std::string_view record) override {
    bytes_.append(record);
    bytes_.append(kRecordEnd);
  }
  // A record built in place is formatted straight after the records held.
  std::string& BeginRecord() override { return bytes_; }
  void EndRecord() override { bytes_.append(kRecordEnd); }
  std::string_view bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }  // keeps the memory for the next block

 private:
  std::string bytes_;
};

// A text file read record by record: a record ends at LF, a CR before the LF belongs to the line
// end, a last line without LF is a record. Lines longer than kMaxKept keep only their first
// kMaxKept characters (no record of the program reads further than column 72).
class TextInputFile final : public RecordSource {
 public:
  static constexpr std::size_t kMaxKept = 65536;

  TextInputFile() = default;
  TextInputFile(const TextInputFile&) = delete;
  TextInputFile& operator=(const TextInputFile&) = delete;
  ~TextInputFile() { Close(); }

  // Opens an existing file; false when it cannot be opened.
  bool Open(std::string_view name);
  void Close();
  bool NextRecord(std::string_view& record) override;
  // Back to the first record.
  void Rewind();
  const std::string& name() const { return name_; }
  // The 1-based number of the line NextRecord returned last (0 before the first).
  std::int64_t lineNumber() const { return lineNumber_; }

 private:
  bool Fill();
  bool NextLine(std::string_view& record);

  std::FILE* file_ = nullptr;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  std::string line_;
  std::int64_t lineNumber_ = 0;
};

// A file of fixed-length records, record n at byte offset (n - 1) x recordLength (64-bit).
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { Close(); }

  // Opens an existing file for reading; false when it cannot be opened.
  bool OpenForReading(std::string_view name, std::int64_t recordLength);
  // Creates the file for writing (temporary until Commit); a failure ends the run.
  void Create(std::string_view name, std::int64_t recordLength);
  void Close();
  void Flush() { output_.Flush(); }
  void WriteOut() { output_.WriteOut(); }
  void Commit();
  std::int64_t recordLength() const { return recordLength_; }
  const std::string& name() const { return name_; }

  // Reads `bytes.size()` bytes of record n, the first `skipped` bytes of the record passed over;
  // false when the file does not hold them.
  bool ReadRecord(std::int64_t n, std::span<std::uint8_t> bytes, std::int64_t skipped = 0);
  // True when the file opened for reading holds record n completely (it is at least
  // n x recordLength bytes long).
  bool HoldsRecord(std::int64_t n);
  // Writes record n: the bytes, then zero bytes up to the record length. Records are written in
  // increasing order with none left out. A record longer than the record length ends the run.
  void WriteRecord(std::int64_t n, std::span<const std::uint8_t> bytes);
  // Writes records n, n + 1, ... from `bytes`, whose size is a whole number of records.
  void WriteWholeRecords(std::int64_t n, std::span<const std::uint8_t> bytes);

 private:
  std::FILE* input_ = nullptr;
  OutputFile output_;
  std::string name_;
  std::int64_t recordLength_ = 0;
  std::int64_t position_ = 0;  // byte position of the next transfer
  std::vector<char> readBuffer_;
};

}  // namespace kestov
