/*
 * Works out from a file's own ELF headers how many bytes it must hold and compares that with its
 * size. ModuleFileProblem opens the file and passes the descriptor to Problem, which checks
 * identity first, then the header tables, then the segments, so that each step relies only on
 * fields already checked. An empty result means no objection, and LoadModule then goes on to
 * dlopen.
 */
#include "module/ModuleFile.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kestov {
namespace {

// This machine's ELF types (ElfW comes from <link.h>).
using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// The end of `count` entries of `each` bytes from `offset`, saturated rather than wrapped.
std::uint64_t End(std::uint64_t offset, std::uint64_t count, std::uint64_t each) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  // Dividing tests for overflow without causing it, and a zero `each` skips the division. Offset
  // 64 with 3 entries of 56 bytes gives 232.
  if (each != 0 && count > (kMost - offset) / each) return kMost;
  return offset + count * each;
}

// Reads exactly `length` bytes at `offset`; false when the file ends first.
bool ReadAt(int file, std::uint64_t offset, void* into, std::size_t length) {
  auto* bytes = static_cast<char*>(into);
  while (length > 0) {
    const ssize_t got = pread(file, bytes, length, static_cast<off_t>(offset));
    // A short read continues the loop; a read error counts as failure, like the end of the file.
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string CutShort(std::uint64_t length, std::uint64_t needed) {
  return "it is cut short (" + std::to_string(length) + " bytes of the " + std::to_string(needed) +
         " its ELF headers describe)";
}

std::string Problem(int file) {
  struct stat facts {};
  if (fstat(file, &facts) != 0) return {};
  const auto length = static_cast<std::uint64_t>(facts.st_size);
  ElfHeader header{};
  // Reads no more than the file has: 3 bytes are "not an ELF file", while 20 bytes with the right
  // magic are cut short.
  const auto start = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof header));
  if (!ReadAt(file, 0, &header, start)) return {};
  if (start < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return "it is not an ELF file";
  }
  if (start < sizeof header) return CutShort(length, sizeof header);
  if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnByteOrder) {
    return "it is an ELF file for another kind of machine";
  }
  if (header.e_phentsize != sizeof(ProgramHeader)) return "its ELF program headers are damaged";

  const std::uint64_t programHeadersEnd =
      End(header.e_phoff, header.e_phnum, sizeof(ProgramHeader));
  std::uint64_t needed = programHeadersEnd;
  // More sections than e_shnum can count keep their number in the first section header; one
  // header is then the least the file must hold.
  if (header.e_shoff != 0) {
    needed = std::max(needed, End(header.e_shoff, std::max<std::uint64_t>(header.e_shnum, 1),
                                  header.e_shentsize));
  }
  // Must come before the table is read; the message already counts the section headers, but no
  // segments yet.
  if (length < programHeadersEnd) return CutShort(length, needed);
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!ReadAt(file, header.e_phoff, segments.data(), segments.size() * sizeof(ProgramHeader))) {
    return {};
  }
  for (const ProgramHeader& segment : segments) {
    if (segment.p_type == PT_LOAD) {
      // Counts bytes in the file, not p_memsz, whose excess the loader fills with zeros: offset
      // 4096 with 512 bytes needs 4608.
      needed = std::max(needed, End(segment.p_offset, 1, segment.p_filesz));
    }
  }
  if (length < needed) return CutShort(length, needed);
  return {};
}

}  // namespace

std::string ModuleFileProblem(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return {};
  std::string problem = Problem(file);
  close(file);
  return problem;
}

}  // namespace kestov
