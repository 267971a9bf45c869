// Values a text output cannot hold: found from the window's statistics before any output file
// exists, so that no file is written full of asterisks or of values its reader refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "stats/ShiftStatistics.hpp"

namespace kestov {

// What cannot be written, and why, in words for the screen and the failure message.
struct UnwritableValue {
  std::string what;  // "the minimum latitude shift of the window, -12345.678000 seconds of arc"
  std::string why;   // "it does not fit the 12 columns of its field"
  // The nodes that hold it: those whose latitude (else longitude) shift, in metres where
  // `metres` (as the statistics convert it), else in seconds of arc, is NaN where `notANumber`,
  // else `value`.
  bool latitude = true;
  bool metres = false;
  bool notANumber = false;
  float value = 0;
};

// True when the node whose shifts are `lat` and `lon` (seconds of arc) on a row at `factors`
// holds what `unwritable` names.
bool HoldsUnwritable(const UnwritableValue& unwritable, const MetresFactors& factors, float lat,
                     float lon);

// The first value of the window that the output cannot write, if any, by the values its row
// holds: ValuesHeld::kNumbersInFixedField (ASCII transfer) finite values that F12.6 shows
// without asterisks (-9999.999999 to 99999.999999); kFixedField (graphics) the same range in
// the output's units, with NaN and infinities written as text; kEvery every value.
std::optional<UnwritableValue> FindUnwritableValue(const ShiftStatistics& statistics,
                                                   const OutputKindRow& output,
                                                   ShiftUnits shiftUnits);

}  // namespace kestov
