/*
 * Takes numbers one at a time off the front of a caller's character buffer and measures text
 * without its trailing spaces. Each successful RCARD call shortens the buffer in place, so
 * repeated calls with the same line and count walk through its fields. Conversion is left to
 * ReadFromText with a one-field layout.
 */
#include "textrec/FieldReaders.hpp"

#include <algorithm>

#include "textrec/Records.hpp"

namespace kestov {
namespace {
bool IsSeparator(char c) { return c == ' ' || c == ','; }
}  // namespace

float RCARD(std::span<char> line, std::int32_t& remaining, std::int32_t& error) {
  error = 0;
  const std::int32_t length =
      std::min<std::int32_t>(remaining, static_cast<std::int32_t>(line.size()));
  std::int32_t start = 0;  // 0-based position of the field's first character
  while (start < length && IsSeparator(line[static_cast<std::size_t>(start)])) ++start;
  if (length < 1 || start >= length) {
    remaining = 0;
    return 0.0f;
  }
  std::int32_t end = start;  // 0-based position just past the field
  while (end < length && !IsSeparator(line[static_cast<std::size_t>(end)])) ++end;
  const std::int32_t width = end - start;
  // Must precede the conversion: F15.0 takes at most 15 characters, so a longer field would be cut
  // and still read as a number.
  if (width > 15) {
    error = 2;
    return 0.0f;
  }

  static const Layout kNumber("(F15.0)");
  float value = 0.0f;
  const std::string_view field(line.data() + start, static_cast<std::size_t>(width));
  if (!ReadFromText(field, kNumber, {value})) {
    error = 1;
    return 0.0f;
  }
  // Drop the first `end` characters: the rest of the remaining part moves to the front.
  const std::size_t oldRemaining = static_cast<std::size_t>(length);
  // The separator after the field stays and is skipped by the next call: " 12,7" with 5 remaining
  // returns 12 and leaves ",7" with 2 remaining.
  const std::size_t dropped = static_cast<std::size_t>(end);
  std::copy(line.begin() + static_cast<std::ptrdiff_t>(dropped),
            line.begin() + static_cast<std::ptrdiff_t>(oldRemaining), line.begin());
  std::fill(line.begin() + static_cast<std::ptrdiff_t>(oldRemaining - dropped),
            line.begin() + static_cast<std::ptrdiff_t>(oldRemaining), ' ');
  remaining = length - end;
  return value;
}

std::int32_t NonBlankPosition(std::string_view text, std::int32_t selector) {
  if (selector != 2) return 0;
  // Counting down from the size makes i both the 1-based position and the length up to it, which
  // WithoutTrailingBlanks relies on.
  for (std::size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] != ' ') return static_cast<std::int32_t>(i);
  }
  return 0;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(NonBlankPosition(text, 2)));
}

}  // namespace kestov
