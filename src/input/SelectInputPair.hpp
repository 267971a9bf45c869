// The input pair dialogue: asks the form and basename of the input pair, opens both files on
// inLat and inLon, reads and checks their headers, fills the GridGeometry and shows the extents.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/FixedText.hpp"

namespace kestov {

// On success: inputKind is 1 (binary) or -1 (ASCII transfer), both files are open (binary with
// the row record length, ASCII after their header lines), `geometry` is filled and `abandon`
// is left as it was. When the user declines a retry or the headers are unusable, `abandon`
// becomes true. identification and software hold the longitude-shift file's header texts.
void SelectInputPair(Console& console, Channels& channels, InputForm& inputKind, bool& abandon,
                     Basename& basename, Identification& identification, Software& software,
                     GridGeometry& geometry);

}  // namespace kestov
