/*
 * Gives a null writer for every kind, leaving its arguments unused.
 */
#include "output/ExportWriters.hpp"

namespace kestov {

std::unique_ptr<WindowWriter> CreateExportWriter(OutputKind, Channels&, const WindowOutput&) {
  return nullptr;
}

}  // namespace kestov
