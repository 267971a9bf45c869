// The rows of a TERVAL pair in either form, both files in step, behind the one interface of
// inputs (GridInput.hpp). The pair's files stay on the run's channels inLat and inLon.
#pragma once

#include <memory>

#include "gridfiles/GridHeader.hpp"
#include "gridfiles/GridInput.hpp"
#include "io/Channels.hpp"

namespace kestov {

// The pair as the input opening leaves it: a binary pair open with its row record length, an
// ASCII transfer pair after its header lines. `header` is the checked, usable header of the
// pair; the input's one sub-grid widens its edges and spacings exactly.
std::unique_ptr<GridInput> BinaryPairInput(Channel& lat, Channel& lon, const GridHeader& header);
std::unique_ptr<GridInput> AsciiPairInput(Channel& lat, Channel& lon, const GridHeader& header);

}  // namespace kestov
