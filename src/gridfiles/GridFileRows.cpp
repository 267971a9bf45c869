#include "gridfiles/GridFileRows.hpp"

#include <map>

namespace kestov {
namespace {

std::map<const Channel*, AttachedGridFile>& Attached() {
  static std::map<const Channel*, AttachedGridFile> attached;
  return attached;
}

}  // namespace

void AttachGridFile(const Channel& lat, const AttachedGridFile& attached) {
  if (attached.file == nullptr) {
    Attached().erase(&lat);
  } else {
    Attached()[&lat] = attached;
  }
}

const AttachedGridFile* AttachedTo(const Channel& lat) {
  const auto found = Attached().find(&lat);
  return found == Attached().end() ? nullptr : &found->second;
}

}  // namespace kestov
