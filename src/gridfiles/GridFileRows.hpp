// A sub-grid of an NTv2 or GeoTIFF file read through the pair row reader: the grid file is
// attached to the channel that holds a pair's latitude file (inLat), and every reader of the
// input's rows (the statistics pass, the writers, the picture) then takes that sub-grid's rows,
// in the same convention, from it. Detached when the command is done with it.
#pragma once

#include <cstddef>
#include <string>

#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"

namespace kestov {

struct AttachedGridFile {
  ShiftGridFile* file = nullptr;
  std::size_t subGrid = 0;
  std::string name;  // the file's name, for messages
};

// Attaches (or with a null file detaches) a grid file's sub-grid to a channel.
void AttachGridFile(const Channel& lat, const AttachedGridFile& attached);
// The grid file attached to the channel, or null.
const AttachedGridFile* AttachedTo(const Channel& lat);

// Attaches for the life of the object.
class GridFileAttachment {
 public:
  GridFileAttachment(const Channel& lat, const AttachedGridFile& attached) : lat_(lat) {
    AttachGridFile(lat, attached);
  }
  ~GridFileAttachment() { AttachGridFile(lat_, {}); }
  GridFileAttachment(const GridFileAttachment&) = delete;
  GridFileAttachment& operator=(const GridFileAttachment&) = delete;

 private:
  const Channel& lat_;
};

}  // namespace kestov
