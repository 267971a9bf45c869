// Writes a sample grid pair, binary (.las/.los) or ASCII transfer (.laa/.loa), for first runs,
// tests and benchmarks. The shifts are the nearest 32-bit reals to numbers of six decimals with
// at most seven significant digits, so that F12.6 carries them exactly in either form.
//
//   kestov_make_sample [--basename kerno] [--form binary|ascii] [--columns 273] [--rows 121]
//                      [--west -131] [--south 20] [--dx 0.25] [--dy 0.25]
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Files.hpp"
#include "textrec/EditInput.hpp"

namespace {

// These defaults alone describe a usable grid: 273 columns from -131 at 0.25 end at -131 + 272 x
// 0.25 = -63, and 121 rows from 20 end at 50. The ranges are not checked here; main does that once
// every flag has been read.
struct Options {
  std::string basename = "kerno";
  bool ascii = false;
  std::int32_t columns = 273;
  std::int32_t rows = 121;
  float west = -131.0f;
  float south = 20.0f;
  float dx = 0.25f;
  float dy = 0.25f;
};

// Marked as not returning, so callers can use it as the failing branch and carry on below with
// values that passed. Exit status 2 tells a refused command line from --help, which ends with 0.
[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "kestov_make_sample: %s\nusage: kestov_make_sample [--basename NAME] "
               "[--form binary|ascii] [--columns N] [--rows N] [--west DEG] [--south DEG] "
               "[--dx DEG] [--dy DEG]\n",
               problem);
  std::exit(2);
}

float ParseFloat(const char* text) {
  float value = 0;
  if (!kestov::ParseRealField(text, 0, value)) Usage("not a number");
  return value;
}

std::int32_t ParseCount(const char* text) {
  std::int32_t value = 0;
  auto r = std::from_chars(text, text + std::strlen(text), value);
  // The error code covers empty text, a leading plus sign and numbers too large for 32 bits; the
  // second test refuses zero and negatives, which parse without error.
  if (r.ec != std::errc() || value < 1) Usage("not a positive count");
  return value;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Tested before the value check because it is the one flag that takes no value, so it also
    // works as the last argument.
    if (flag == "--help") {
      std::printf(
          "usage: kestov_make_sample [--basename kerno] [--form binary|ascii] [--columns 273]\n"
          "         [--rows 121] [--west -131] [--south 20] [--dx 0.25] [--dy 0.25]\n"
          "Writes a sample grid pair: BASENAME.las/.los (binary) or BASENAME.laa/.loa.\n");
      std::exit(0);
    }
    if (i + 1 >= argc) Usage("missing value");
    // Steps past the value so that the loop resumes at the next flag. A flag given twice keeps its
    // last value.
    const char* value = argv[++i];
    if (flag == "--basename")
      o.basename = value;
    else if (flag == "--form")
      o.ascii = std::strcmp(value, "ascii") == 0;
    else if (flag == "--columns")
      o.columns = ParseCount(value);
    else if (flag == "--rows")
      o.rows = ParseCount(value);
    else if (flag == "--west")
      o.west = ParseFloat(value);
    else if (flag == "--south")
      o.south = ParseFloat(value);
    else if (flag == "--dx")
      o.dx = ParseFloat(value);
    else if (flag == "--dy")
      o.dy = ParseFloat(value);
    else
      Usage("unknown option");
  }
  return o;
}

// Shifts in millionths of a second of arc, deterministic in the column k and row i (0-based):
// latitude shifts in [0.25, 1.75), longitude shifts in (-3, -1].
std::int64_t LatMicro(std::int64_t k, std::int64_t i) {
  // Both indices are non-negative, so the remainder is too. For k = 272, i = 120 the sum is 517888
  // + 1560 + 97920 = 617368, giving 867368, or 0.867368 seconds. From k = 17516 on, k * k * 7 no
  // longer fits 32 bits, hence the 64-bit arguments.
  return 250000 + (k * k * 7 + i * 13 + k * i * 3) % 1500000;
}
std::int64_t LonMicro(std::int64_t k, std::int64_t i) {
  // The minus sign is applied after the remainder, which keeps the range one-sided: k = 1, i = 1
  // gives 17 and so -1000017.
  return -(1000000 + (k * 11 + i * i * 5 + k * i) % 2000000);
}

float FromMicro(std::int64_t micro) {
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, micro);
  // Turns the digits into decimal notation, 867368 into 867368e-6. No terminator is needed, as
  // from_chars is given the end; the longest 64-bit value takes 20 characters, so the suffix
  // always fits.
  std::memcpy(r.ptr, "e-6", 3);
  float value = 0;
  std::from_chars(text, r.ptr + 3, value);  // nearest 32-bit real to micro x 10^-6
  return value;
}

// The two headers of a pair differ only in their identification text, so both files describe the
// same grid.
kestov::GridHeader Header(const Options& o, const char* what) {
  kestov::GridHeader h;
  h.identification = kestov::MakeFixedText<56>(std::string("KESTOV SAMPLE GRID - ") + what);
  h.software = kestov::MakeFixedText<8>("KSAMPLE");
  h.nc = o.columns;
  h.nr = o.rows;
  h.nz = 1;
  h.xmin = o.west;
  h.dx = o.dx;
  h.ymin = o.south;
  h.dy = o.dy;
  h.angle = 0.0f;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  if (!o.ascii && o.columns <= 22) Usage("a binary grid needs at least 23 columns");
  // Only pairs that KESTOV accepts: spacings above zero, rows within 90 degrees of the equator,
  // columns spanning at most 360 degrees.
  if (!(o.dx > 0.0f) || !(o.dy > 0.0f)) Usage("the spacings --dx and --dy must be above zero");
  const std::optional<float> north = kestov::FarEdge(o.rows, o.dy, o.south);
  // The empty result is tested first, so north is read only when it holds a value.
  if (!north || o.south < -90.0f || *north > 90.0f) {
    Usage("the rows would reach beyond 90 degrees north or south (check --rows, --south, --dy)");
  }
  // N columns span N - 1 spacings: at 0.25, 1441 columns reach exactly 360 and pass, while 1442
  // are refused.
  if (!kestov::FarEdge(o.columns, o.dx, o.west) ||
      static_cast<double>(o.columns - 1) * o.dx > 360.0) {
    Usage("the columns would span more than 360 degrees (check --columns, --dx)");
  }
  const kestov::GridHeader latHeader = Header(o, "LATITUDE SHIFTS");
  const kestov::GridHeader lonHeader = Header(o, "LONGITUDE SHIFTS");
  std::vector<float> lat(static_cast<std::size_t>(o.columns));
  std::vector<float> lon(static_cast<std::size_t>(o.columns));
  // Overwrites both row buffers completely, so it has to run before the two writes of each row.
  auto fillRow = [&](std::int32_t i) {
    for (std::int32_t k = 0; k < o.columns; ++k) {
      lat[static_cast<std::size_t>(k)] = FromMicro(LatMicro(k, i));
      lon[static_cast<std::size_t>(k)] = FromMicro(LonMicro(k, i));
    }
  };
  if (o.ascii) {
    kestov::TextOutputFile latFile, lonFile;
    latFile.Create(o.basename + ".laa");
    lonFile.Create(o.basename + ".loa");
    kestov::WriteAsciiHeader(latFile, latHeader);
    kestov::WriteAsciiHeader(lonFile, lonHeader);
    for (std::int32_t i = 0; i < o.rows; ++i) {
      fillRow(i);
      kestov::WriteAsciiRow(latFile, lat);
      kestov::WriteAsciiRow(lonFile, lon);
    }
    // Neither file is committed until both have received their last row.
    latFile.Commit();
    lonFile.Commit();
  } else {
    const std::int64_t length = kestov::BinaryRecordLength(o.columns);
    kestov::RecordFile latFile, lonFile;
    latFile.Create(o.basename + ".las", length);
    lonFile.Create(o.basename + ".los", length);
    kestov::BinaryGridWriter writer(o.columns);
    writer.WriteHeader(latFile, latHeader);
    writer.WriteHeader(lonFile, lonHeader);
    for (std::int32_t i = 0; i < o.rows; ++i) {
      fillRow(i);
      // Rows count from 0 but go to records from 2 on: row 120 of the default grid lands in record
      // 122.
      writer.WriteRow(latFile, i + 2, lat);
      writer.WriteRow(lonFile, i + 2, lon);
    }
    latFile.Commit();
    lonFile.Commit();
  }
  return 0;
}
