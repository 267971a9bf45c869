// The output dialogue: the output kind, the graphics units, the output basename and file names;
// for the information report it opens the report on outLat and writes its opening part.
#pragma once

#include "gridfiles/FormsAndKinds.hpp"
#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/FixedText.hpp"

namespace kestov {

struct OutputChoice {
  const OutputKindRow* kind = nullptr;  // a row of DialogueOutputs()
  FileName outLatName;                  // the output latitude-shift file, or the report
  FileName outLonName;                  // the output longitude-shift file (blank for the report)
  ShiftUnits units = ShiftUnits::kArcSeconds;
};

// `basename` is the input's, as answered; it is offered as the output's default unless the
// output is a pair in the input's own form.
OutputChoice ChooseOutput(Console& console, Channels& channels, const InputPair& input,
                          const Basename& basename);

}  // namespace kestov
