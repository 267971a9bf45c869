#include "window/LimitEntry.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "output/OutputKind.hpp"
#include "run/FieldReaders.hpp"

namespace kestov {
namespace {

bool Within(float value, float low, float high) { return low <= value && value <= high; }

// Decimal digits of a count, for messages that show it without padding.
struct CountText {
  explicit CountText(std::int32_t value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    size = static_cast<std::size_t>(result.ptr - digits.data());
  }
  std::string_view view() const { return std::string_view(digits.data(), size); }
  std::array<char, 16> digits{};
  std::size_t size = 0;
};

// Asks one limit: the question, then one line read with A10. A blank answer takes the grid's
// own edge exactly; otherwise the first field of the answer, negated for a longitude (typed
// west-positive, held east-positive). False, after an error message, when that field is not a
// number.
bool AskLimit(Console& console, const Layout& question, std::initializer_list<OutItem> shown,
              float gridEdge, bool longitude, float& limit) {
  static const Layout answerLayout("(A10)");
  static const Layout notANumber(
      "(/, \" *** ERROR *** \","
      " /, \" '\", A, \"' is not a number.  Enter the value in decimal degrees.\")");
  console.Write(question, shown);
  std::array<char, 10> line;
  line.fill(' ');
  console.Read(answerLayout, {std::span<char>(line)});
  const auto isBlank = [](char c) { return c == ' '; };
  if (std::all_of(line.begin(), line.end(), isBlank)) {
    limit = gridEdge;
    return true;
  }
  std::int32_t remaining = static_cast<std::int32_t>(line.size());
  std::int32_t error = 0;
  const float value = RCARD(line, remaining, error);
  if (error != 0) {
    // RCARD leaves the line as typed when its field is not a number.
    const auto first = std::find_if_not(line.begin(), line.end(), isBlank);
    const auto last = std::find_if_not(line.rbegin(), line.rend(), isBlank).base();
    console.Write(notANumber, {std::string_view(&*first, static_cast<std::size_t>(last - first))});
    return false;
  }
  limit = longitude ? -value : value;
  return true;
}

}  // namespace

float FlooredSum(float edge, float constant) {
  return static_cast<float>(std::floor(static_cast<double>(edge) + static_cast<double>(constant)));
}

float CeiledSum(float edge, float constant) {
  return static_cast<float>(std::ceil(static_cast<double>(edge) + static_cast<double>(constant)));
}

// North of the equator and west of Greenwich the latitude sums are positive and the longitude
// sums negative, so floor and ceil drop the fraction toward zero there; elsewhere they still
// move the edge outward.
AxisEdges MoveLatitudesOut(AxisEdges edges, std::int32_t outputKind) {
  if (outputKind == kOutputGraphics) {
    return {FlooredSum(edges.low, 0.00001f), FlooredSum(edges.high, 0.99999f)};
  }
  return {FlooredSum(edges.low, -0.99999f), FlooredSum(edges.high, 1.99999f)};
}

AxisEdges MoveLongitudesOut(AxisEdges edges, std::int32_t outputKind) {
  if (outputKind == kOutputGraphics) {
    return {CeiledSum(edges.low, -0.99999f), CeiledSum(edges.high, -0.00001f)};
  }
  return {CeiledSum(edges.low, -1.99999f), CeiledSum(edges.high, 0.99999f)};
}

std::int32_t MinimumLongitudeWidth(float dx) {
  const float width = 24.0f * dx + 0.00001f;
  // A NaN or out-of-range width (a corrupt spacing) must not reach the conversion.
  if (!(width >= 1.0f)) return 1;
  if (width >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(width);
}

std::int32_t NearestNode(float edge, float gridEdge, float spacing) {
  const double position =
      (static_cast<double>(edge) - static_cast<double>(gridEdge)) / static_cast<double>(spacing);
  if (!std::isfinite(position)) return 1;
  // std::round takes halves away from zero: a tie goes to the node farther from the first edge.
  const double nearest = std::clamp(std::round(position), -2147483646.0, 2147483646.0);
  return static_cast<std::int32_t>(nearest) + 1;
}

std::int32_t WindowNodeCount(AxisEdges edges, float gridEdge, float spacing) {
  const std::int64_t count = std::int64_t{NearestNode(edges.high, gridEdge, spacing)} -
                             NearestNode(edges.low, gridEdge, spacing) + 1;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

void EnterLatitudeLimits(Console& console, const GridGeometry& geometry, std::int32_t outputKind,
                         float& south, float& north) {
  static const Layout minimum(
      "(/, \" Enter the minimum latitude, north positive.\","
      " /, \" The default value is:\", F8.0)");
  static const Layout maximum(
      "(/, \" Enter the maximum latitude, north positive.\","
      " /, \" The default value is:\", F8.0)");
  static const Layout bounds(
      "(/, \" *** ERROR *** \","
      " /, \" One or both of the values that you gave for the\", \" minimum and maximum\","
      " /, \" latitudes are out of bounds!  For the input\", \" TERVAL grids\","
      " /, \" the minimum and maximum latitudes (+N)  are: \", 2F8.0)");
  static const Layout order(
      "(/, \" *** ERROR *** \", /, A, /, \" For the input TERVAL grids\","
      " /, \" the minimum and maximum latitudes (+N)  are: \", 2F8.0)");
  static const Layout tooManyRows(
      "(/, \" *** ERROR *** \","
      " /, \" An ASCII transfer grid holds at most 9999 rows; this window\","
      " /, \" would have \", A, \" rows.  For the input TERVAL grids\","
      " /, \" the minimum and maximum latitudes (+N)  are: \", 2F8.0)");
  const bool graphics = outputKind == kOutputGraphics;
  const bool singleRow = geometry.ymin == geometry.ymax;

  for (;;) {
    if (!AskLimit(console, minimum, {geometry.ymin}, geometry.ymin, false, south)) continue;
    if (!AskLimit(console, maximum, {geometry.ymax}, geometry.ymax, false, north)) continue;
    if (!Within(south, geometry.ymin, geometry.ymax) ||
        !Within(north, geometry.ymin, geometry.ymax)) {
      console.Write(bounds, {geometry.ymin, geometry.ymax});
      continue;
    }
    // Graphics needs a window of some height, except on a grid of a single row.
    if (south > north || (graphics && south == north && !singleRow)) {
      const char* message = graphics ? " The minimum latitude given is not less than the maximum!"
                                     : " The minimum latitude given is greater than the maximum!";
      console.Write(order, {message, geometry.ymin, geometry.ymax});
      continue;
    }
    AxisEdges window = MoveLatitudesOut({south, north}, outputKind);
    if (window.low < geometry.ymin) window.low = geometry.ymin;
    if (window.high > geometry.ymax) window.high = geometry.ymax;
    if (outputKind == kOutputAscii) {
      const std::int32_t rows = WindowNodeCount(window, geometry.ymin, geometry.dy);
      if (rows > kMaxAsciiCount) {
        const CountText count(rows);
        console.Write(tooManyRows, {count.view(), geometry.ymin, geometry.ymax});
        continue;
      }
    }
    south = window.low;
    north = window.high;
    return;
  }
}

void EnterLongitudeLimits(Console& console, const GridGeometry& geometry, std::int32_t outputKind,
                          float& west, float& east) {
  static const Layout minimum(
      "(/, \" Enter the minimum longitude,\", \" west longitude positive.\","
      " /, \" The default value is:\", F8.0)");
  static const Layout maximumRounded(
      "(/, \" Enter the maximum longitude,\", \" west longitude positive.\","
      " /, \" The default value is:\", F8.0)");
  static const Layout maximumBuffered(
      "(/, \" Enter the maximum longitude,\", \" west longitude positive.\","
      " /, \" The (buffered) difference between the minimum and\", \" maximum longitudes\","
      " /, \" must be at least\", I3, \" degrees.  The default\", \" value is:\", F8.0)");
  static const Layout bounds(
      "(/, \" *** ERROR *** \","
      " /, \" One or both of the values that you gave for the\", \" minimum and maximum\","
      " /, \" longitudes are out of bounds!  For the input\", \" TERVAL grids\","
      " /, \" the minimum and maximum longitudes (+W)  are: \", 2F8.0)");
  static const Layout order(
      "(/, \" *** ERROR *** \", /, A, /, \" For the input TERVAL grids\","
      " /, \" the minimum and maximum longitudes (+W)  are: \", 2F8.0)");
  static const Layout tooNarrow(
      "(/, \" *** ERROR *** \","
      " /, \" The difference between the minimum and maximum\", \" longitudes MUST be at\","
      " /, \" least\", I3, \" degrees. \", \" For the input TERVAL grids\","
      " /, \" the minimum and maximum longitudes (+W)  are: \", 2F8.0)");
  static const Layout tooFewColumns(
      "(/, \" *** ERROR *** \","
      " /, \" A binary grid needs at least 23 columns; this window would have\","
      " /, \" only \", A, \" columns.  For the input TERVAL grids\","
      " /, \" the minimum and maximum longitudes (+W)  are: \", 2F8.0)");
  static const Layout tooManyColumns(
      "(/, \" *** ERROR *** \","
      " /, \" An ASCII transfer grid holds at most 9999 columns; this window\","
      " /, \" would have \", A, \" columns.  For the input TERVAL grids\","
      " /, \" the minimum and maximum longitudes (+W)  are: \", 2F8.0)");
  const bool graphics = outputKind == kOutputGraphics;
  const bool singleColumn = geometry.xmin == geometry.xmax;
  // The grid's extent, shown west-positive: the east edge first.
  const float shownMinimum = -geometry.xmax;
  const float shownMaximum = -geometry.xmin;

  for (;;) {
    // The minimum typed (west-positive) is the window's east edge.
    if (!AskLimit(console, minimum, {shownMinimum}, geometry.xmax, true, east)) continue;
    std::int32_t width = 0;
    if (!graphics) {
      width = MinimumLongitudeWidth(geometry.dx);
      if (!AskLimit(console, maximumBuffered, {width, shownMaximum}, geometry.xmin, true, west)) {
        continue;
      }
    } else if (!AskLimit(console, maximumRounded, {shownMaximum}, geometry.xmin, true, west)) {
      continue;
    }
    if (!Within(west, geometry.xmin, geometry.xmax) ||
        !Within(east, geometry.xmin, geometry.xmax)) {
      console.Write(bounds, {shownMinimum, shownMaximum});
      continue;
    }
    // Graphics needs a window of some width, except on a grid of a single column.
    if (west > east || (graphics && west == east && !singleColumn)) {
      const char* message = graphics ? " The minimum longitude given is not less than the maximum!"
                                     : " The minimum longitude given is greater than the maximum!";
      console.Write(order, {message, shownMinimum, shownMaximum});
      continue;
    }
    AxisEdges window = MoveLongitudesOut({west, east}, outputKind);
    if (window.low < geometry.xmin) window.low = geometry.xmin;
    if (window.high > geometry.xmax) window.high = geometry.xmax;
    if (!graphics) {
      // A grid narrower than the minimum width can still be taken whole.
      const bool wholeNarrowGrid = geometry.xmax - geometry.xmin < static_cast<float>(width) &&
                                   window.low == geometry.xmin && window.high == geometry.xmax;
      if (window.high - window.low < static_cast<float>(width) && !wholeNarrowGrid) {
        console.Write(tooNarrow, {width, shownMinimum, shownMaximum});
        continue;
      }
      const std::int32_t columns = WindowNodeCount(window, geometry.xmin, geometry.dx);
      if (outputKind == kOutputBinary && columns < kMinBinaryColumns) {
        const CountText count(columns);
        console.Write(tooFewColumns, {count.view(), shownMinimum, shownMaximum});
        continue;
      }
      if (outputKind == kOutputAscii && columns > kMaxAsciiCount) {
        const CountText count(columns);
        console.Write(tooManyColumns, {count.view(), shownMinimum, shownMaximum});
        continue;
      }
    }
    west = window.low;
    east = window.high;
    return;
  }
}

}  // namespace kestov
