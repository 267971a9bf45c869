#include "textrec/Utf8Text.hpp"

#include <cstdint>

namespace kestov {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when there is none
// (a byte of at least 0x80 that does not begin one).
std::size_t SequenceLength(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = at(0);
  std::size_t length = 0;
  // The second byte's range depends on the lead byte (this rules out overlong forms,
  // surrogates and code points beyond U+10FFFF); every later byte is 0x80 to 0xBF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

// The length of the printable character at the start of `bytes`: a well-formed UTF-8 sequence
// that is no control character (below 0x20, DEL, or U+0080 to U+009F); 0 for anything else.
std::size_t PrintableLength(std::string_view bytes) {
  const auto byte = static_cast<std::uint8_t>(bytes[0]);
  const std::size_t length = byte < 0x80 ? 1 : SequenceLength(bytes);
  const bool control = byte < 0x20 || byte == 0x7F ||
                       (byte == 0xC2 && length == 2 && static_cast<std::uint8_t>(bytes[1]) < 0xA0);
  return control ? 0 : length;
}

}  // namespace

bool IsPrintableUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = PrintableLength(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string QuotedBytes(std::string_view bytes, std::size_t most) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "'";
  std::size_t i = 0;
  while (i < bytes.size() && i < most) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    std::size_t length = PrintableLength(bytes.substr(i));
    if (byte == '\\' || byte == '\'') length = 0;
    if (length > 0 && i + length > most) break;
    if (length > 0) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    text += "\\x";
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
    ++i;
  }
  if (i < bytes.size()) text += "\u2026";
  return text + "'";
}

std::string AsUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      text.push_back(bytes[i]);
      ++i;
      continue;
    }
    if (const std::size_t length = SequenceLength(bytes.substr(i))) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    ++i;
  }
  return text;
}

}  // namespace kestov
