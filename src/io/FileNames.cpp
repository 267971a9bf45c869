/*
 * Builds file names from blank-filled basenames and checks typed ones, ignoring trailing blanks in
 * both.
 */
#include "io/FileNames.hpp"

#include <tuple>

#include "textrec/FieldReaders.hpp"

namespace kestov {

ComposedName ComposeFileName(const Basename& basename, std::string_view extension) {
  const std::string_view shown = WithoutTrailingBlanks(View(basename));
  const std::size_t length = shown.size();
  // A full basename of 28 gives 32, just filling the field; "ab" with ".las" gives length 6.
  ComposedName name{MakeFixedText<32>(shown), length + 4};
  extension.substr(0, 4).copy(name.field.data() + length, 4);
  return name;
}

BasenameProblem CheckBasename(std::string_view name, bool limitLength) {
  const std::size_t length = WithoutTrailingBlanks(name).size();
  if (limitLength && length > std::tuple_size_v<Basename>) return BasenameProblem::kTooLong;
  if (length > 0 && name[length - 1] == '/') return BasenameProblem::kEndsInSlash;
  return BasenameProblem::kNone;
}

TypedBasename TakeTypedBasename(std::string_view line) {
  // The check gets the whole line, since the cut field could never be too long.
  return {MakeFixedText<28>(line), CheckBasename(line, true)};
}

}  // namespace kestov
