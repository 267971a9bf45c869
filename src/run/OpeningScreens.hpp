// The welcome and disclaimer screens at the start of a run, each ended by a RETURN pause.
#pragma once

#include "io/Console.hpp"

namespace kestov {

// Writes the welcome group (with `version` in F5.2), the version group, a pause, the form-feed
// record, the disclaimer and property groups and a second pause. Whatever is typed at a pause
// is ignored.
void ShowOpeningScreens(Console& console, float version);

}  // namespace kestov
