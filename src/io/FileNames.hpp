// File names composed from a basename: the basename up to its last non-blank character (leading
// blanks kept), then a four-character extension, blank-filled to 32 characters.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/FixedText.hpp"

namespace kestov {

struct ComposedName {
  FileName field;          // the name, blank-filled
  std::size_t length = 0;  // characters up to the end of the extension
  std::string_view text() const { return std::string_view(field.data(), length); }
};

// `extension` is four characters, such as ".las".
ComposedName ComposeFileName(const Basename& basename, std::string_view extension);

// What is wrong with a basename, if anything: longer than the 28 characters of a typed answer
// (when `limitLength`; trailing blanks do not count), or ending in "/" (it would name hidden
// files such as ".las" in a folder).
enum class BasenameProblem { kNone, kTooLong, kEndsInSlash };
BasenameProblem CheckBasename(std::string_view name, bool limitLength);

// A typed basename answer: the line's first 28 characters, blank-filled, and its problem.
struct TypedBasename {
  Basename field;
  BasenameProblem problem = BasenameProblem::kNone;
};
TypedBasename TakeTypedBasename(std::string_view line);

}  // namespace kestov
