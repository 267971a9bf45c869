// The command line's tables of rows: the forms it reads and the outputs it writes. Every
// decision of the command line about a form or an output reads its row here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov::cli {

// The dialogue's pair forms, the forms --from names (the single-file forms are told by their
// first bytes: gridfiles/ShiftGridFile.hpp).
std::span<const InputFormRow> CommandLineForms();
// The dialogue's outputs in menu order, then the exports (NTv2, GeoTIFF).
std::span<const OutputKindRow> CommandLineOutputs();
// The row of a form or kind the command line knows; aborts for one it does not (a programming
// error).
const InputFormRow& CommandLineForm(InputForm form);
const OutputKindRow& CommandLineOutput(OutputKind kind);

}  // namespace kestov::cli
