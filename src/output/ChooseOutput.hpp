// The output dialogue: the output kind, the graphics units, the output basename and file names;
// for the information report it opens the report on outLat and writes its opening part.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/FixedText.hpp"

namespace kestov {

void ChooseOutput(Console& console, Channels& channels, const GridGeometry& geometry,
                  InputForm inputKind, OutputKind& outputKind, FileName& outLatName,
                  FileName& outLonName, const Basename& basename,
                  const Identification& identification, const Software& software,
                  ShiftUnits& shiftUnits);

}  // namespace kestov
