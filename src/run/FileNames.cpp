/*
 * Builds fixed-width file names from a basename and an extension, and checks basenames as typed.
 */
#include "run/FileNames.hpp"

#include <tuple>

#include "run/FieldReaders.hpp"

namespace kestov {

ComposedName ComposeFileName(const Basename& basename, std::string_view extension) {
  // For "grid" the length is 4, the extension fills positions 4 to 7 and the name's length is 8.
  const auto length = static_cast<std::size_t>(NonBlankPosition(View(basename), 2));
  ComposedName name{MakeFixedText<32>(View(basename).substr(0, length)), length + 4};
  extension.substr(0, 4).copy(name.field.data() + length, 4);
  return name;
}

BasenameProblem CheckBasename(std::string_view name, bool limitLength) {
  // Trailing blanks do not count; a blank name has length 0 and passes.
  const std::size_t end = name.find_last_not_of(' ');
  const std::size_t length = end == std::string_view::npos ? 0 : end + 1;
  if (limitLength && length > std::tuple_size_v<Basename>) return BasenameProblem::kTooLong;
  if (length > 0 && name[length - 1] == '/') return BasenameProblem::kEndsInSlash;
  return BasenameProblem::kNone;
}

// The check reads the whole line, not the 28-character field, so a longer name is still noticed.
TypedBasename TakeTypedBasename(std::string_view line) {
  return {MakeFixedText<28>(line), CheckBasename(line, true)};
}

}  // namespace kestov
