# Writes the version of the module's table of entry points to OUTPUT (a header): the first 16
# hexadecimal digits of a SHA-256 over the project's VERSION and the name and contents of every
# header under SOURCE_DIR/src. The table's entries take and return types declared all over the
# floors, so any change of a header may change what the module and the program pass each other;
# a module and a program built from other sources then refuse each other. The file is rewritten
# only when the version changes, so that a build that changed nothing compiles nothing again.
file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.hpp.in)
list(SORT headers)
set(listing "${VERSION}\n")
foreach(header IN LISTS headers)
  file(SHA256 ${SOURCE_DIR}/${header} digest)
  string(APPEND listing "${header} ${digest}\n")
endforeach()
string(SHA256 digest "${listing}")
string(SUBSTRING ${digest} 0 16 version)
file(WRITE ${OUTPUT}.new
"// The version of the module's table of entry points, made by the build from the project's version
// and every header of the program (cmake/LibraryTableVersion.cmake).
#pragma once

#include <cstdint>

namespace kestov {

inline constexpr std::uint64_t kLibraryTableVersion = 0x${version}u;

}  // namespace kestov
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
