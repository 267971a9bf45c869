// Header texts and file names are bytes; JSON and the picture's text need valid UTF-8. The one
// rule that turns the first into the second.
#pragma once

#include <string>
#include <string_view>

namespace kestov {

// `bytes` as valid UTF-8: every well-formed UTF-8 sequence (shortest form, no surrogate halves,
// at most U+10FFFF) is kept as it stands; every other byte is taken as a Latin-1 character
// (0x80 to 0xFF become U+0080 to U+00FF, two bytes each). ASCII text comes back unchanged, and
// a character cut short at the end of a field becomes its bytes read as Latin-1.
std::string AsUtf8(std::string_view bytes);

}  // namespace kestov
