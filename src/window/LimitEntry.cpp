/*
 * Gets latitude and longitude limits from the user and turns them into window edges that suit both
 * the grid and the output. Each dialogue asks for two numbers and hands them to the check for its
 * axis, which moves them out to whole degrees, tests the limits as typed, clips the moved edges to
 * the grid and then applies the output's size limits. The check reports a problem code instead of
 * printing, so the dialogue picks the message and asks again. Nothing is kept between calls except
 * the constant layouts. Longitudes are negated on entry, and everything after that works
 * east-positive.
 */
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
#include "gridfiles/FormsAndKinds.hpp"
#include "io/Fatal.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {
namespace {

bool Within(float value, float low, float high) { return low <= value && value <= high; }

// Decimal digits of a count, for messages that show it without padding.
struct CountText {
  // Sixteen characters hold any 32-bit integer, the longest being 11 with its sign, so the
  // conversion's error code needs no test.
  explicit CountText(std::int32_t value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    size = static_cast<std::size_t>(result.ptr - digits.data());
  }
  // The view points into this object, so the object must outlive every use of the view.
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
    // The grid's edge is already east-positive, so this path returns before the negation that
    // typed longitudes get.
    limit = gridEdge;
    return true;
  }
  std::int32_t remaining = static_cast<std::int32_t>(line.size());
  std::int32_t error = 0;
  const float value = RCARD(line, remaining, error);
  // Error 2 goes to StopRun, while any other nonzero error gets a message and a new question.
  if (error == 2) StopRun("RCARD");
  if (error != 0) {
    // RCARD leaves the line as typed when its field is not a number.
    const auto first = std::find_if_not(line.begin(), line.end(), isBlank);
    // base() of the reverse search is one past the last nonblank, so the message quotes the answer
    // without its outer blanks. The all-blank line has returned above, so there is a character for
    // first to point at.
    const auto last = std::find_if_not(line.rbegin(), line.rend(), isBlank).base();
    console.Write(notANumber, {std::string_view(&*first, static_cast<std::size_t>(last - first))});
    return false;
  }
  limit = longitude ? -value : value;
  return true;
}

}  // namespace

// The sum is formed in double because 32-bit values between 64 and 128 are about 0.0000076 apart,
// so a 32-bit sum with 0.00001 could be rounded across a whole number before floor sees it.
float FlooredSum(float edge, float constant) {
  return static_cast<float>(std::floor(static_cast<double>(edge) + static_cast<double>(constant)));
}

float CeiledSum(float edge, float constant) {
  return static_cast<float>(std::ceil(static_cast<double>(edge) + static_cast<double>(constant)));
}

// North of the equator and west of Greenwich the latitude sums are positive and the longitude
// sums negative, so floor and ceil drop the fraction toward zero there; elsewhere they still
// move the edge outward.
AxisEdges MoveLatitudesOut(AxisEdges edges, const OutputKindRow& output) {
  if (!output.buffered) {
    // The constants stop just short of a whole degree so that whole edges stay put: 30 to 40
    // remains 30 to 40, while 30.5 to 40.2 becomes 30 to 41.
    return {FlooredSum(edges.low, 0.00001f), FlooredSum(edges.high, 0.99999f)};
  }
  // One degree further out than the rounded case: 30 to 40 becomes 29 to 41, and 30.5 to 40.2
  // becomes 29 to 42.
  return {FlooredSum(edges.low, -0.99999f), FlooredSum(edges.high, 1.99999f)};
}

AxisEdges MoveLongitudesOut(AxisEdges edges, const OutputKindRow& output) {
  if (!output.buffered) {
    // West edges round up too, after the constant has carried them outward: -92.5 becomes
    // -93.49999 and then -93, while -92 stays -92. An east edge of -79.5 becomes -79.
    return {CeiledSum(edges.low, -0.99999f), CeiledSum(edges.high, -0.00001f)};
  }
  // Here -92.5 to -79.5 becomes -94 to -78, and the whole degrees -92 to -79 become -93 to -78.
  return {CeiledSum(edges.low, -1.99999f), CeiledSum(edges.high, 0.99999f)};
}

std::int32_t MinimumLongitudeWidth(float dx) {
  // The small addend keeps a product that falls just under a whole number from losing a degree. A
  // spacing of 0.25 gives 6, and 0.1 gives 2 because the fraction is dropped.
  const float width = 24.0f * dx + 0.00001f;
  // A NaN or out-of-range width (a corrupt spacing) must not reach the conversion.
  if (!(width >= 1.0f)) return 1;
  // The bound is 2 to the power 31, since the largest 32-bit integer itself has no exact float;
  // every float below the bound converts without overflow.
  if (width >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(width);
}

std::int32_t NearestNode(float edge, float gridEdge, float spacing) {
  const double position =
      (static_cast<double>(edge) - static_cast<double>(gridEdge)) / static_cast<double>(spacing);
  if (!std::isfinite(position)) return 1;
  // std::round takes halves away from zero: a tie goes to the node farther from the first edge.
  const double nearest = std::clamp(std::round(position), -2147483646.0, 2147483646.0);
  // The clamp stops at 2147483646 so that this addition cannot overflow. An edge at 30.1 on a grid
  // starting at 29 with spacing 0.25 lies at 4.4, rounds to 4 and gives node 5.
  return static_cast<std::int32_t>(nearest) + 1;
}

std::int32_t WindowNodeCount(AxisEdges edges, float gridEdge, float spacing) {
  // The subtraction is done in 64 bits because two far-apart nodes can differ by more than 32 bits
  // hold. Edges 30 and 32 on a grid from 29 with spacing 0.25 are nodes 5 and 13, which makes 9;
  // reversed edges can give a negative count, which becomes 0.
  const std::int64_t count = std::int64_t{NearestNode(edges.high, gridEdge, spacing)} -
                             NearestNode(edges.low, gridEdge, spacing) + 1;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

namespace {

// The steps both axes take: the limits inside the grid's extent [gridLow, gridHigh] and in
// order (a rounded window needs some extent, except on a grid of a single node along the axis),
// then `movedOut`, the limits moved out, clipped to the grid: the check's problem, and with
// kNone its window.
LimitCheck ClipMovedOut(AxisEdges limits, AxisEdges movedOut, float gridLow, float gridHigh,
                        bool buffered) {
  LimitCheck check;
  // The limits as typed are tested, not the moved ones, which may well pass the grid's edge. A NaN
  // limit fails both comparisons in Within and so counts as out of bounds.
  if (!Within(limits.low, gridLow, gridHigh) || !Within(limits.high, gridLow, gridHigh)) {
    check.problem = LimitProblem::kOutOfBounds;
    return check;
  }
  const bool singleNode = gridLow == gridHigh;
  // Equal limits are fine for a buffered window because moving out gives them extent: 35 and 35
  // become 34 and 36. Rounding would leave them at 35 and 35.
  if (limits.low > limits.high || (!buffered && limits.low == limits.high && !singleNode)) {
    check.problem = LimitProblem::kOrder;
    return check;
  }
  // On a grid starting at 29, a buffered south limit of 29.4 moves to 28 and is brought back to
  // 29. A clipped edge is the grid's own value, so it need not be a whole degree.
  check.window = {std::max(movedOut.low, gridLow), std::min(movedOut.high, gridHigh)};
  return check;
}

}  // namespace

LimitCheck CheckLatitudeLimits(const GridGeometry& geometry, const OutputKindRow& output,
                               AxisEdges limits) {
  const LimitCheck clipped = ClipMovedOut(limits, MoveLatitudesOut(limits, output), geometry.ymin,
                                          geometry.ymax, output.buffered);
  if (clipped.problem != LimitProblem::kNone) return clipped;
  const AxisEdges window = clipped.window;
  LimitCheck check;
  // The count is stored before it is tested, so a refusal can state how many rows the window would
  // have.
  check.count = WindowNodeCount(window, geometry.ymin, geometry.dy);
  if (check.count > output.maxCount) {
    check.problem = LimitProblem::kTooManyRows;
    return check;
  }
  check.window = window;
  return check;
}

LimitCheck CheckLongitudeLimits(const GridGeometry& geometry, const OutputKindRow& output,
                                AxisEdges limits) {
  LimitCheck check;
  // Set ahead of the checks so that the result carries the width even when one of them fails.
  if (output.minimumWidth) check.width = MinimumLongitudeWidth(geometry.dx);
  const LimitCheck clipped = ClipMovedOut(limits, MoveLongitudesOut(limits, output), geometry.xmin,
                                          geometry.xmax, output.buffered);
  check.problem = clipped.problem;
  if (check.problem != LimitProblem::kNone) return check;
  const AxisEdges window = clipped.window;
  if (output.minimumWidth) {
    // A grid narrower than the minimum width can still be taken whole.
    const bool wholeNarrowGrid = geometry.xmax - geometry.xmin < static_cast<float>(check.width) &&
                                 window.low == geometry.xmin && window.high == geometry.xmax;
    // The width is measured after moving out and clipping. With a spacing of 0.25 the minimum is
    // 6: on a grid reaching far enough, -83 to -80 becomes -84 to -79, only 5 degrees, and is
    // refused, while -84 to -80 becomes 6 degrees wide and passes.
    if (window.high - window.low < static_cast<float>(check.width) && !wholeNarrowGrid) {
      check.problem = LimitProblem::kTooNarrow;
      return check;
    }
  }
  check.count = WindowNodeCount(window, geometry.xmin, geometry.dx);
  // The width test does not cover this one: at a spacing of 0.1 the minimum width is 2 degrees,
  // which spans just 21 columns.
  if (check.count < output.minColumns) {
    check.problem = LimitProblem::kTooFewColumns;
    return check;
  }
  if (check.count > output.maxCount) {
    check.problem = LimitProblem::kTooManyColumns;
    return check;
  }
  check.window = window;
  return check;
}

AxisEdges EnterLatitudeLimits(Console& console, const GridGeometry& geometry,
                              const OutputKindRow& output) {
  float south = 0;
  float north = 0;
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
  for (;;) {
    if (!AskLimit(console, minimum, {geometry.ymin}, geometry.ymin, false, south)) continue;
    // An answer that is not a number restarts the pair, so a bad maximum means typing the minimum
    // again.
    if (!AskLimit(console, maximum, {geometry.ymax}, geometry.ymax, false, north)) continue;
    const LimitCheck check = CheckLatitudeLimits(geometry, output, {south, north});
    // Each break leaves the switch only, and the loop then asks both limits again.
    switch (check.problem) {
      case LimitProblem::kNone:
        return check.window;
      case LimitProblem::kOutOfBounds:
        console.Write(bounds, {geometry.ymin, geometry.ymax});
        break;
      case LimitProblem::kOrder:
        console.Write(
            order, {output.buffered ? " The minimum latitude given is greater than the maximum!"
                                    : " The minimum latitude given is not less than the maximum!",
                    geometry.ymin, geometry.ymax});
        break;
      // Too many rows is the one problem left that the latitude check reports.
      default: {
        const CountText count(check.count);
        console.Write(tooManyRows, {count.view(), geometry.ymin, geometry.ymax});
        break;
      }
    }
  }
}

AxisEdges EnterLongitudeLimits(Console& console, const GridGeometry& geometry,
                               const OutputKindRow& output) {
  float west = 0;
  float east = 0;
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
  const bool buffered = output.buffered;
  // The grid's extent, shown west-positive: the east edge first.
  const float shownMinimum = -geometry.xmax;
  // A grid from -92 to -79 is shown as 79 to 92.
  const float shownMaximum = -geometry.xmin;

  for (;;) {
    // The minimum typed (west-positive) is the window's east edge.
    if (!AskLimit(console, minimum, {shownMinimum}, geometry.xmax, true, east)) continue;
    if (buffered) {
      // The check computes its width with the same function, so the question and the test agree on
      // the number. The question depends on the buffered flag, though, and the test on
      // minimumWidth.
      const std::int32_t width = MinimumLongitudeWidth(geometry.dx);
      if (!AskLimit(console, maximumBuffered, {width, shownMaximum}, geometry.xmin, true, west)) {
        continue;
      }
    } else if (!AskLimit(console, maximumRounded, {shownMaximum}, geometry.xmin, true, west)) {
      continue;
    }
    // Typed values 79 and 92 arrive as east -79 and west -92, so the pair is already in low to
    // high order.
    const LimitCheck check = CheckLongitudeLimits(geometry, output, {west, east});
    // Named here so that the text outlives the Write calls that view it. The count is still 0 when
    // an earlier check failed, and those messages do not use it.
    const CountText count(check.count);
    switch (check.problem) {
      case LimitProblem::kNone:
        return check.window;
      case LimitProblem::kOutOfBounds:
        console.Write(bounds, {shownMinimum, shownMaximum});
        break;
      case LimitProblem::kOrder:
        console.Write(order,
                      {buffered ? " The minimum longitude given is greater than the maximum!"
                                : " The minimum longitude given is not less than the maximum!",
                       shownMinimum, shownMaximum});
        break;
      case LimitProblem::kTooNarrow:
        console.Write(tooNarrow, {check.width, shownMinimum, shownMaximum});
        break;
      case LimitProblem::kTooFewColumns:
        console.Write(tooFewColumns, {count.view(), shownMinimum, shownMaximum});
        break;
      // Stands for too many columns; a new problem code for longitudes needs its own case, or it
      // would print this message.
      default:
        console.Write(tooManyColumns, {count.view(), shownMinimum, shownMaximum});
        break;
    }
  }
}

}  // namespace kestov
