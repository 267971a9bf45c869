// Header texts and file names are bytes; JSON and the picture's text need valid UTF-8, and a
// message one line. The one rule for each that turns the first into the second.
#pragma once

#include <string>
#include <string_view>

namespace kestov {

// `bytes` as valid UTF-8: every well-formed UTF-8 sequence (shortest form, no surrogate halves,
// at most U+10FFFF) is kept as it stands; every other byte is taken as a Latin-1 character
// (0x80 to 0xFF become U+0080 to U+00FF, two bytes each). ASCII text comes back unchanged, and
// a character cut short at the end of a field becomes its bytes read as Latin-1.
std::string AsUtf8(std::string_view bytes);

// True when every character of `bytes` is well-formed UTF-8 and none is a control character
// (below 0x20, DEL, U+0080 to U+009F): a text that may stand on a picture or a line as it is.
bool IsPrintableUtf8(std::string_view bytes);

// The most bytes of a text that a message quotes; a longer one is cut after them.
inline constexpr std::size_t kMostQuotedBytes = 64;

// `bytes` between single quotes, as every message quotes a text it did not make (from a file or
// the command line), on one line: each well-formed UTF-8 character that is not a control
// character is kept; every other byte, and the quote and the backslash, becomes \xHH (a line feed
// \x0A). A text of more than `most` bytes is cut after at most that many (never inside a
// character) and ends in "…" within the quotes.
std::string QuotedBytes(std::string_view bytes, std::size_t most = kMostQuotedBytes);

}  // namespace kestov
