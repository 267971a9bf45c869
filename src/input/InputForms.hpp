// The table of the TERVAL pair forms, binary and ASCII transfer: the forms the dialogue offers
// and the command line reads (the single-file forms, told by their first bytes, have their own
// table beside their readers, gridfiles/ShiftGridFile.cpp).
#pragma once

#include <span>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {

// Binary first: the input menu's default.
std::span<const InputFormRow> PairForms();

}  // namespace kestov
