// File names composed from a basename: the basename up to its last non-blank character (leading
// blanks kept), then a four-character extension, blank-filled to 32 characters.
#pragma once

#include <cstddef>
#include <string_view>

#include "run/FixedText.hpp"

namespace kestov {

struct ComposedName {
  FileName field;          // the name, blank-filled
  std::size_t length = 0;  // characters up to the end of the extension
  std::string_view text() const { return std::string_view(field.data(), length); }
};

// `extension` is four characters, such as ".las".
ComposedName ComposeFileName(const Basename& basename, std::string_view extension);

}  // namespace kestov
