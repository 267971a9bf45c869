// The table of the dialogue's outputs: the ASCII transfer, binary and graphics pairs and the
// information report, in menu order. The command line offers these and its exports
// (cli/Tables.hpp).
#pragma once

#include <span>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {

std::span<const OutputKindRow> DialogueOutputs();

}  // namespace kestov
