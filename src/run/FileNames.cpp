#include "run/FileNames.hpp"

#include "run/FieldReaders.hpp"

namespace kestov {

ComposedName ComposeFileName(const Basename& basename, std::string_view extension) {
  const auto length = static_cast<std::size_t>(NonBlankPosition(View(basename), 2));
  ComposedName name{MakeFixedText<32>(View(basename).substr(0, length)), length + 4};
  extension.substr(0, 4).copy(name.field.data() + length, 4);
  return name;
}

}  // namespace kestov
