// The table of the TERVAL pair forms, binary and ASCII transfer: the forms the dialogue offers
// and the command line reads (which adds its single-file forms in cli/Tables.hpp).
#pragma once

#include <span>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {

// Binary first: the input menu's default.
std::span<const InputFormRow> PairForms();

}  // namespace kestov
