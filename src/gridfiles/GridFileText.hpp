// Small pieces shared by the readers of the grid files that PROJ applies: fixed-width text
// fields, numbers in messages, whole numbers of spacings, and the checks of a sub-grid's name and
// parent. Inline, so that each reader's library needs nothing but this header.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {

// A text field of `width` bytes without its trailing blanks and zero bytes.
inline std::string_view TrimmedField(const std::uint8_t* at, std::size_t width) {
  std::string_view text(reinterpret_cast<const char*>(at), width);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// The shortest decimal text that reads back as the same 64-bit value.
inline std::string ShortestText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// How many spacings a span holds: within 1e-4 of a whole number, and no more than a 32-bit
// count of nodes allows.
struct Steps {
  enum Error { kNone, kNotWhole, kTooMany };
  Error error = kNone;
  std::int64_t count = 0;
};
inline Steps WholeSteps(double span, double step) {
  const double q = span / step;
  if (!(q <= 2147483646.0)) return {Steps::kTooMany, 0};
  const double whole = std::round(q);
  if (!(std::fabs(q - whole) <= 1e-4)) return {Steps::kNotWhole, 0};
  return {Steps::kNone, static_cast<std::int64_t>(whole)};
}

// The finest spacing a grid may have, degrees: about a tenth of a millimetre on the ground, far
// finer than any shift grid, and coarse enough that the steps of a picture's axes stay within
// reach of their exponents.
inline constexpr double kLeastSpacingDegrees = 1e-9;

// Why the spacing of `nodes` nodes from edge `first` to edge `last` (degrees) collapses the
// lattice, in words to follow the field and its value; empty when it does not. The spacing is
// finer than kLeastSpacingDegrees, or the two edges of more than one node are the same value at
// the precision in which the form holds its edges (`thirtyTwoBit` for a TERVAL header's reals).
inline std::string CollapsedSpacing(double spacing, std::int64_t nodes, double first, double last,
                                    bool thirtyTwoBit) {
  // A TERVAL header's 1e-09 is the nearest 32-bit real, a little below the floor.
  const double least =
      thirtyTwoBit ? static_cast<float>(kLeastSpacingDegrees) : kLeastSpacingDegrees;
  if (!(spacing >= least)) {
    return "finer than the least spacing of a grid, 1e-09 degrees";
  }
  const bool same =
      thirtyTwoBit ? static_cast<float>(first) == static_cast<float>(last) : first == last;
  if (nodes > 1 && same) {
    return std::string("too fine for its edges to differ in ") + (thirtyTwoBit ? "32" : "64") +
           "-bit reals (both " + ShortestText(first) + " degrees)";
  }
  return {};
}

// Checks a new sub-grid against those before it: its name is not one of theirs, and its parent,
// when it has one, is one of them and holds it. `label` names the new sub-grid in the message,
// `nameField` and `parentField` are the format's names of those fields. Empty when all is well.
inline std::string CheckFamily(const std::vector<SubGridFacts>& before, const SubGridFacts& grid,
                               const std::string& label, std::string_view nameField,
                               std::string_view parentField) {
  const SubGridFacts* parent = nullptr;
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (before[k].name == grid.name) {
      return std::string(nameField) + " of " + label + " repeats that of sub-grid " +
             std::to_string(k + 1);
    }
    if (!grid.parent.empty() && before[k].name == grid.parent) parent = &before[k];
  }
  if (grid.parent.empty()) return {};
  if (parent == nullptr) {
    return std::string(parentField) + " of " + label + " is " + QuotedBytes(grid.parent) +
           ", which is not a sub-grid before it";
  }
  // Nested lattices share edges; a margin of a millionth of the child's spacing absorbs the
  // rounding of edges that a file derives from its counts.
  const LatticeExtent& c = grid.extent;
  const LatticeExtent& p = parent->extent;
  const double latMargin = 1e-6 * c.latStep, lonMargin = 1e-6 * c.lonStep;
  if (c.south < p.south - latMargin || c.north > p.north + latMargin ||
      c.west < p.west - lonMargin || c.east > p.east + lonMargin) {
    return label + " lies outside its parent " + QuotedBytes(grid.parent);
  }
  return {};
}

}  // namespace kestov
