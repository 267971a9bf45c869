// A stand-in for the module, as a build other than this one would have made it: its table says
// another version (or, built with KESTOV_STAND_IN_OTHER_SIZE, this version and another size),
// and every entry is empty, so that a program that called one would crash instead of refusing.
#include "module/LibraryModule.hpp"

namespace {

kestov::LibraryEntryPoints OtherBuildsTable() {
  kestov::LibraryEntryPoints points{};
  points.header = kestov::kLibraryTableHeader;
#ifdef KESTOV_STAND_IN_OTHER_SIZE
  points.header.size += sizeof(void*);
#else
  points.header.version ^= 1;
#endif
  return points;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const kestov::LibraryEntryPoints*
kestov_library_entry_points() {
  static const kestov::LibraryEntryPoints points = OtherBuildsTable();
  return &points;
}
