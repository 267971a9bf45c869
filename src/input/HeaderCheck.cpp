/*
 * Decides whether two headers describe one grid that can be read and placed, and words the reason
 * when they do not. HeaderProblem tests in a fixed order: agreement, usability, collapsed
 * spacings, then the form's fewest columns; the first failure supplies the text. The order
 * matters, because once the headers agree the longitude header alone stands for both, and once it
 * is usable its far edges exist.
 */
#include "input/HeaderCheck.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GridFileText.hpp"

namespace kestov {
namespace {

// The largest column count whose row record length 4 x (nc + 1) fits a 32-bit signed count.
constexpr std::int32_t kMaxColumns = std::numeric_limits<std::int32_t>::max() / 4 - 1;
// Pins the limit from both sides, in 64 bits so that the test itself cannot overflow: 536870910
// columns give 4 x 536870911 = 2147483644 bytes, which fits, and one column more gives 2147483648,
// which does not.
static_assert(4 * (std::int64_t{kMaxColumns} + 1) <= std::numeric_limits<std::int32_t>::max());
static_assert(4 * (std::int64_t{kMaxColumns} + 2) > std::numeric_limits<std::int32_t>::max());

bool PositiveSpacing(float spacing) { return std::isfinite(spacing) && spacing > 0.0f; }

// The shortest decimal text that reads back as the same 32-bit value.
std::string ShortestText32(float value) {
  // to_chars writes no terminating null, so the string is cut at result.ptr.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

bool HeadersAgree(const GridHeader& lat, const GridHeader& lon) {
  // Reals compare as stored 32-bit values: -0.0 equals 0.0, a NaN equals nothing.
  return lon.nc == lat.nc && lon.nr == lat.nr && lon.nz == lat.nz && lon.xmin == lat.xmin &&
         lon.ymin == lat.ymin && lon.dx == lat.dx && lon.dy == lat.dy && lon.angle == lat.angle &&
         lon.nz == 1 && lon.angle == 0.0f;
}

std::optional<HeaderDifference> FirstHeaderDifference(const GridHeader& lat,
                                                      const GridHeader& lon) {
  // Each 32-bit count and real converts to double exactly, so comparing the doubles gives the same
  // answer as comparing the stored values.
  const HeaderDifference fields[] = {
      {"nc", true, static_cast<double>(lat.nc), static_cast<double>(lon.nc)},
      {"nr", true, static_cast<double>(lat.nr), static_cast<double>(lon.nr)},
      {"nz", true, static_cast<double>(lat.nz), static_cast<double>(lon.nz)},
      {"xmin", false, lat.xmin, lon.xmin},
      {"ymin", false, lat.ymin, lon.ymin},
      {"dx", false, lat.dx, lon.dx},
      {"dy", false, lat.dy, lon.dy},
      {"angle", false, lat.angle, lon.angle},
  };
  for (const HeaderDifference& field : fields) {
    // Two NaNs disagree for HeadersAgree, but no value tells them apart.
    const bool bothNaN = std::isnan(field.lat) && std::isnan(field.lon);
    if (!(field.lat == field.lon) && !bothNaN) return field;
  }
  return std::nullopt;
}

std::optional<float> FarEdge(std::int32_t count, float spacing, float firstEdge) {
  // One is taken from the count in 64 bits, so even the lowest 32-bit count cannot overflow. Count
  // 5, spacing 0.5 and first edge 10 give 4 x 0.5 + 10 = 12.
  const long double far =
      static_cast<long double>(count - std::int64_t{1}) * static_cast<long double>(spacing) +
      static_cast<long double>(firstEdge);
  // Checked before the conversion: a value beyond the 32-bit range has no float to become.
  if (!std::isfinite(far) || std::fabs(far) > std::numeric_limits<float>::max()) {
    return std::nullopt;
  }
  return static_cast<float>(far);
}

std::string HeaderProblem(const GridHeader& lat, const GridHeader& lon, const InputFormRow& form) {
  if (!HeadersAgree(lat, lon)) {
    // Looks at lon alone: z counts of 2 in both files, or 1 in lat and 2 in lon, are told as a z
    // count, while 2 in lat and 1 in lon gets the general text below.
    if (lon.nz != 1) return "a z count of " + std::to_string(lon.nz) + ", not 1";
    if (lon.angle != 0.0f) return "an angle other than 0";
    return "the two files' headers differ";
  }
  if (!HeaderIsUsable(lon)) return "counts, spacings or edges that describe no readable grid";
  // A usable header has finite far edges.
  const struct {
    const char* field;
    float step;
    std::int32_t nodes;
    float first, last;
  } steps[] = {
      {"dx", lon.dx, lon.nc, lon.xmin, FarEdge(lon.nc, lon.dx, lon.xmin).value_or(lon.xmin)},
      {"dy", lon.dy, lon.nr, lon.ymin, FarEdge(lon.nr, lon.dy, lon.ymin).value_or(lon.ymin)}};
  for (const auto& s : steps) {
    if (const std::string why = CollapsedSpacing(s.step, s.nodes, s.first, s.last, true);
        !why.empty()) {
      return std::string(s.field) + " is " + ShortestText32(s.step) + " degrees: " + why;
    }
  }
  const std::int64_t recordLength = BinaryRecordLength(lon.nc);
  if (lon.nc < form.minColumns) {
    return std::to_string(lon.nc) + " columns: a record of " + std::to_string(recordLength) +
           " bytes cannot hold the " + std::to_string(kBinaryHeaderBytes) + "-byte header (a " +
           std::string(form.title) + " pair has at least " + std::to_string(form.minColumns) +
           " columns)";
  }
  return {};
}

bool HeaderIsUsable(const GridHeader& header) {
  if (header.nc < 1 || header.nr < 1 || header.nc > kMaxColumns) return false;
  if (!PositiveSpacing(header.dx) || !PositiveSpacing(header.dy)) return false;
  if (!std::isfinite(header.xmin) || !std::isfinite(header.ymin)) return false;
  if (!FarEdge(header.nc, header.dx, header.xmin)) return false;
  const std::optional<float> ymax = FarEdge(header.nr, header.dy, header.ymin);
  // The north edge is compared after its rounding to 32 bits. From ymin -90 with dy 1, 181 rows
  // end at 90 and pass; 182 end at 91 and fail.
  return ymax && header.ymin >= -90.0f && *ymax <= 90.0f;
}

}  // namespace kestov
