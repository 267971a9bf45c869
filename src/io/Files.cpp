#include "io/Files.hpp"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "io/Fatal.hpp"

namespace kestov {
namespace {

constexpr std::size_t kBufferSize = 1 << 18;

std::string ErrnoText() { return errno != 0 ? std::strerror(errno) : std::string(); }

constexpr std::size_t kSuffixLength = 20;  // ".kestov-" + 8 hexadecimal digits + ".tmp"

// The folder part of a path with its final '/', or nothing for a name in the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The longest name that the folder of `path` takes (255 where the system cannot say).
std::size_t NameMax(const std::string& path) {
  const std::string folder = FolderOf(path);
  errno = 0;
  const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : 255;
}

// Counted by every thread that writes an output file.
std::atomic<std::int64_t> writesBeforeFailure = 0;  // 0: no failure planned
std::atomic<bool> fullAfterFailure = false;
std::atomic<bool> diskFull = false;

bool PlannedFailure() {
  if (!diskFull.load()) {
    if (writesBeforeFailure.load() <= 0 || writesBeforeFailure.fetch_sub(1) != 1) return false;
    if (fullAfterFailure.load()) diskFull = true;
  }
  errno = ENOSPC;
  return true;
}

// Every byte of an output file leaves through here or PutBytesAt; errno tells why a write
// failed.
bool PutBytes(std::FILE* file, const char* data, std::size_t size) {
  if (PlannedFailure()) return false;
  errno = 0;
  return std::fwrite(data, 1, size, file) == size;
}

// The pieces one after the other, in as few writes as the system takes.
bool PutPieces(int descriptor, std::span<const std::string_view> pieces) {
  constexpr std::size_t kMostPieces = 512;  // below every system's IOV_MAX
  iovec vectors[kMostPieces];
  while (!pieces.empty()) {
    const std::size_t count = std::min(pieces.size(), kMostPieces);
    for (std::size_t k = 0; k < count; ++k) {
      vectors[k].iov_base = const_cast<char*>(pieces[k].data());
      vectors[k].iov_len = pieces[k].size();
    }
    pieces = pieces.subspan(count);
    iovec* next = vectors;
    std::size_t left = count;
    while (left > 0) {
      if (PlannedFailure()) return false;
      errno = 0;
      const ssize_t put = writev(descriptor, next, static_cast<int>(left));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (errno == 0) errno = EIO;
        return false;
      }
      // Past the pieces written whole, into the one written in part.
      auto done = static_cast<std::size_t>(put);
      while (left > 0 && done >= next->iov_len) {
        done -= next->iov_len;
        ++next;
        --left;
      }
      if (left > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + done;
        next->iov_len -= done;
      }
    }
  }
  return true;
}

bool PutBytesAt(int descriptor, std::int64_t offset, const char* data, std::size_t size) {
  if (PlannedFailure()) return false;
  while (size > 0) {
    errno = 0;
    const ssize_t put = pwrite(descriptor, data, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (errno == 0) errno = EIO;
      return false;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
    offset += put;
  }
  return true;
}

}  // namespace

void PlanOutputWriteFailure(std::int64_t n, bool full) {
  diskFull = false;
  fullAfterFailure = full;
  writesBeforeFailure = n;
}

void PauseWhereTestAsks(const char* variable) {
  const char* fifo = std::getenv(variable);
  if (fifo == nullptr || *fifo == '\0') return;
  const int descriptor = open(fifo, O_RDONLY);
  if (descriptor < 0) return;
  char byte = 0;
  while (read(descriptor, &byte, 1) < 0) {
  }
  close(descriptor);
}

// ---------------------------------------------------------------------------- OutputFile

OutputFile::~OutputFile() { Discard(); }

const std::string& OutputFile::FailureName(int error) const {
  const bool full = error == ENOSPC || error == EDQUOT;
  return full && !fullDiskName_.empty() ? fullDiskName_ : name_;
}

void OutputFile::FailWrite() const {
  const int error = errno;
  FatalIoError("write", FileLabel(FailureName(error)), ErrnoText());
}

void OutputFile::Create(std::string_view name) {
  Discard();
  name_.assign(name);
  // Found here, before anything is written: renaming onto a folder would fail only at Commit,
  // after the rest of the output (the other file of a pair, say) had taken its name.
  std::error_code notChecked;
  if (std::filesystem::is_directory(name_, notChecked)) {
    FatalIoError("creating the output file", FileLabel(name_), std::strerror(EISDIR));
  }
  // The temporary file is the final name and a suffix, or, where that would be longer than the
  // folder allows a name to be, a name of the suffix alone in the same folder: whatever final
  // name fits, a temporary name fits beside it.
  // A final name too long for its folder is found here too, not at the rename.
  const std::size_t leaf = name_.size() - (name_.rfind('/') + 1);  // npos + 1 is 0
  const std::size_t nameMax = NameMax(name_);
  if (leaf > nameMax) {
    FatalIoError("creating the output file", FileLabel(name_), std::strerror(ENAMETOOLONG));
  }
  const std::string stem = leaf + kSuffixLength <= nameMax ? name_ : FolderOf(name_);
  std::random_device random;
  // From the moment the temporary file exists until its name is registered for removal, a
  // terminating signal is held back: one that came in between would end the run and leave
  // the file behind.
  const SignalsHeld held;
  for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
    char suffix[kSuffixLength + 1];
    std::snprintf(suffix, sizeof suffix, ".kestov-%08x.tmp", static_cast<unsigned>(random()));
    temporaryName_ = stem + suffix;
    errno = 0;
    // Open for reading too: the GeoTIFF writer reads back the directory it wrote first.
    file_ = std::fopen(temporaryName_.c_str(), "w+bx");
    if (file_ == nullptr && errno != EEXIST) break;
  }
  if (file_ == nullptr) FatalIoError("creating the output file", FileLabel(name_), ErrnoText());
  PauseWhereTestAsks("KESTOV_TEST_PAUSE_AFTER_CREATING");
  RegisterUnfinishedFile(temporaryName_);
  buffer_.resize(kBufferSize);
  used_ = 0;
}

void OutputFile::Append(const char* data, std::size_t size) {
  if (size > buffer_.size() - used_) {
    FlushBuffer();
    if (size > buffer_.size()) {
      if (!PutBytes(file_, data, size)) FailWrite();
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, data, size);
  used_ += size;
}

bool OutputFile::TryWritePieces(std::span<const std::string_view> pieces) {
  if (!TryFlushBuffer()) return false;
  errno = 0;
  if (std::fflush(file_) != 0) return false;
  return PutPieces(fileno(file_), pieces);
}

void OutputFile::FlushBuffer() {
  if (!TryFlushBuffer()) FailWrite();
}

bool OutputFile::TryFlushBuffer() {
  if (used_ == 0) return true;
  if (!PutBytes(file_, buffer_.data(), used_)) return false;
  used_ = 0;
  return true;
}

void OutputFile::WriteAt(std::int64_t offset, std::string_view bytes) {
  Flush();
  if (!PutBytesAt(fileno(file_), offset, bytes.data(), bytes.size())) {
    FailWrite();
  }
}

void OutputFile::Flush() {
  if (file_ == nullptr) return;
  FlushBuffer();
  errno = 0;
  if (std::fflush(file_) != 0) FailWrite();
}

void OutputFile::WriteOut() {
  if (file_ == nullptr) return;
  FlushBuffer();
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) FailWrite();
}

void OutputFile::Commit() {
  WriteOut();
  if (temporaryName_.empty()) return;
  std::error_code error;
  std::filesystem::rename(temporaryName_, name_, error);
  if (error) FatalIoError("closing (renaming) the output file", FileLabel(name_), error.message());
  UnregisterUnfinishedFile(temporaryName_);
  temporaryName_.clear();
  std::vector<char>().swap(buffer_);
}

int OutputFile::Descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

void OutputFile::Discard() {
  if (temporaryName_.empty()) return;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(temporaryName_, ignored);
  UnregisterUnfinishedFile(temporaryName_);
  temporaryName_.clear();
}

// ---------------------------------------------------------------------------- TextOutputFile

void TextOutputFile::PutRecord(std::string_view record) {
  file_.Append(record.data(), record.size());
  file_.Append(kRecordEnd.data(), kRecordEnd.size());
}

// ---------------------------------------------------------------------------- TextInputFile

bool TextInputFile::Open(std::string_view name) {
  Close();
  std::string path(name);
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  name_ = path;
  buffer_.resize(kBufferSize);
  begin_ = end_ = 0;
  atEnd_ = false;
  lineNumber_ = 0;
  return true;
}

void TextInputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void TextInputFile::Rewind() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0) FatalIoError("rewind", FileLabel(name_), ErrnoText());
  std::clearerr(file_);
  begin_ = end_ = 0;
  atEnd_ = false;
  lineNumber_ = 0;
}

bool TextInputFile::Fill() {
  if (atEnd_) return false;
  errno = 0;
  const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (got == 0) {
    if (std::ferror(file_)) FatalIoError("read", FileLabel(name_), ErrnoText());
    atEnd_ = true;
    return false;
  }
  begin_ = 0;
  end_ = got;
  return true;
}

bool TextInputFile::NextRecord(std::string_view& record) {
  if (!NextLine(record)) return false;
  ++lineNumber_;
  return true;
}

bool TextInputFile::NextLine(std::string_view& record) {
  if (file_ == nullptr) return false;
  if (begin_ == end_ && !Fill()) return false;
  // Fast case: the whole line is in the buffer.
  const char* start = buffer_.data() + begin_;
  const void* lf = std::memchr(start, '\n', end_ - begin_);
  if (lf != nullptr) {
    const char* stop = static_cast<const char*>(lf);
    begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
    std::size_t length = static_cast<std::size_t>(stop - start);
    if (length > 0 && start[length - 1] == '\r') --length;
    if (length > kMaxKept) length = kMaxKept;
    record = std::string_view(start, length);
    return true;
  }
  // The line runs past the buffer: gather it (its first kMaxKept characters).
  line_.clear();
  for (;;) {
    const char* from = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* found = std::memchr(from, '\n', available);
    const std::size_t take = found != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(found) - from)
                                 : available;
    if (line_.size() < kMaxKept + 1)
      line_.append(from, std::min(take, kMaxKept + 1 - line_.size()));
    if (found != nullptr) {
      begin_ += take + 1;
      break;
    }
    begin_ = end_;
    if (!Fill()) break;  // a last line without LF is still a record
  }
  if (!line_.empty() && line_.back() == '\r' && line_.size() <= kMaxKept) line_.pop_back();
  if (line_.size() > kMaxKept) line_.resize(kMaxKept);
  record = line_;
  return true;
}

// ---------------------------------------------------------------------------- RecordFile

bool RecordFile::OpenForReading(std::string_view name, std::int64_t recordLength) {
  Close();
  std::string path(name);
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  input_ = std::fopen(path.c_str(), "rb");
  if (input_ == nullptr) return false;
  readBuffer_.resize(kBufferSize);
  std::setvbuf(input_, readBuffer_.data(), _IOFBF, readBuffer_.size());
  name_ = path;
  recordLength_ = recordLength;
  position_ = 0;
  return true;
}

void RecordFile::Create(std::string_view name, std::int64_t recordLength) {
  Close();
  output_.Create(name);
  name_.assign(name);
  recordLength_ = recordLength;
  position_ = 0;
}

void RecordFile::Close() {
  if (input_ != nullptr) std::fclose(input_);
  input_ = nullptr;
  // An output file that is closed without Commit is discarded by its destructor; Close after
  // Commit has nothing left to do.
}

void RecordFile::Commit() { output_.Commit(); }

bool RecordFile::ReadRecord(std::int64_t n, std::span<std::uint8_t> bytes, std::int64_t skipped) {
  if (input_ == nullptr || n < 1) return false;
  const std::int64_t offset = (n - 1) * recordLength_;
  if (offset != position_) {
    if (std::fseek(input_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    position_ = offset;
  }
  // The bytes passed over are read rather than sought past: reading on from the buffer is
  // cheaper than a seek.
  const auto read = [&](std::uint8_t* to, std::size_t size) {
    const std::size_t got = std::fread(to, 1, size, input_);
    position_ += static_cast<std::int64_t>(got);
    if (got == size) return true;
    if (std::ferror(input_)) FatalIoError("read", FileLabel(name_), ErrnoText());
    std::clearerr(input_);
    return false;
  };
  std::uint8_t passed[64];
  for (std::int64_t rest = skipped; rest > 0;) {
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(rest, sizeof passed));
    if (!read(passed, size)) return false;
    rest -= static_cast<std::int64_t>(size);
  }
  return read(bytes.data(), bytes.size());
}

bool RecordFile::HoldsRecord(std::int64_t n) {
  if (input_ == nullptr || n < 1 || recordLength_ < 1) return false;
  position_ = -1;  // wherever the probe leaves the file, the next read seeks
  if (std::fseek(input_, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(input_);
  // Divided rather than multiplied: n x recordLength could overflow.
  return size >= 0 && static_cast<std::int64_t>(size) / recordLength_ >= n;
}

void RecordFile::WriteRecord(std::int64_t n, std::span<const std::uint8_t> bytes) {
  if (static_cast<std::int64_t>(bytes.size()) > recordLength_) {
    FatalIoError("write of record " + std::to_string(n), FileLabel(name_),
                 "the record is longer than the record length of the file");
  }
  const std::int64_t offset = (n - 1) * recordLength_;
  if (offset != position_) {
    FatalIoError("write of record " + std::to_string(n), FileLabel(name_),
                 "records must be written in order");
  }
  output_.Append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  static constexpr char kZeros[256] = {};
  std::int64_t rest = recordLength_ - static_cast<std::int64_t>(bytes.size());
  while (rest > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(rest, sizeof kZeros));
    output_.Append(kZeros, chunk);
    rest -= static_cast<std::int64_t>(chunk);
  }
  position_ = offset + recordLength_;
}

void RecordFile::WriteWholeRecords(std::int64_t n, std::span<const std::uint8_t> bytes) {
  const std::int64_t offset = (n - 1) * recordLength_;
  if (recordLength_ < 1 || static_cast<std::int64_t>(bytes.size()) % recordLength_ != 0 ||
      offset != position_) {
    FatalIoError("write of record " + std::to_string(n), FileLabel(name_),
                 "records must be whole and written in order");
  }
  output_.Append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  position_ = offset + static_cast<std::int64_t>(bytes.size());
}

}  // namespace kestov
