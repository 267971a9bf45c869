// The field readers of the dialogues: RCARD takes the next number out of a typed line, and
// NonBlankPosition measures a fixed-length name without its trailing blanks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kestov {

// Takes the next field (a run of characters that are neither blank nor comma) out of the first
// `remaining` characters of `line` and returns it as a 32-bit real, read with F15.0.
// - No field: returns 0, `remaining` becomes 0, the line is unchanged, `error` 0.
// - A field that is not a number: `error` 1, line and `remaining` unchanged, returns 0.
// - Otherwise `error` 0; the field and everything before it are dropped from the front of the
//   line (the freed positions, up to the old `remaining`, become blanks) and `remaining`
//   decreases by as many characters.
// - A field of more than 15 characters: `error` 2, line and `remaining` unchanged, returns 0;
//   the caller stops the program ("RCARD" on the standard output, exit status 0).
float RCARD(std::span<char> line, std::int32_t& remaining, std::int32_t& error);

// With selector 2: the 1-based position of the last character of `text` that is not a space,
// 0 when every character is a space. Other selectors are not used and give 0.
std::int32_t NonBlankPosition(std::string_view text, std::int32_t selector);

// `text` without its trailing blanks: a fixed-length name or text as it is opened or shown.
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace kestov
