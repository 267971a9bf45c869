// The input pair dialogue: asks the form and basename of the input pair, opens both files on
// inLat and inLon, reads and checks their headers and shows the extents.
#pragma once

#include <optional>

#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/FixedText.hpp"

namespace kestov {

struct SelectedInput {
  InputPair pair;     // open: binary with the row record length, ASCII after its header lines
  Basename basename;  // as answered ("kerno" for a blank answer)
};

// The pair the user chose, or nothing when the user declines a retry or the headers are
// unusable (the run is abandoned).
std::optional<SelectedInput> SelectInputPair(Console& console, Channels& channels);

}  // namespace kestov
