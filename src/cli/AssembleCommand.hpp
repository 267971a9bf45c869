// kestov assemble: one grid file of several sub-grids, each from an input of any form (a TERVAL
// pair, an NTv2 or GeoTIFF file of one sub-grid, node values from text), named on the command
// line, children under their parents in the order given. The nesting rules of kestov check are
// applied before anything is written: a child outside its parent, a duplicate name or a parent
// that no earlier input names is refused; a child off its parent's lattice and overlapping
// siblings are warnings; the jump along each child's border is reported.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/GridSets.hpp"
#include "output/WindowWriters.hpp"

namespace CLI {
class App;
}

namespace kestov::cli {

struct AssembleOptions {
  std::vector<std::string> inputs;  // NAME=INPUT[:parent=PARENT], in the order of the file
  std::string output;               // -o OUT, its extension choosing the form without --to
  std::string to;                   // --to: an export that writes sub-grids, empty: by OUT
  std::string from;                 // --from text: the inputs that are neither pairs nor files
  TextInputOptions text;            // of a grid form are node values from text
  ExportOptions exports;            // --description, --copyright, --area-of-use
  std::string footprint;            // --footprint FILE.geojson, empty when not given
  bool quiet = false;               // no warnings and no summary on stderr
};

// One input of the command line: "NAT=national.txt", "CITY=city.gsb:parent=NAT".
struct AssemblyInput {
  std::string name;
  std::string input;
  std::string parent;  // empty at the top
};

// Reads NAME=INPUT[:parent=PARENT]; nothing when the text is not of that shape (no '=', an empty
// name or input, an empty parent).
std::optional<AssemblyInput> ParseAssemblyInput(std::string_view text);

// Declares the command's arguments and options on `assemble`; CLI11 fills `options`.
void DeclareAssembleOptions(CLI::App& assemble, AssembleOptions& options);

// Checks the request, opens every input, applies the nesting rules and writes the file; the
// border report on `out`, warnings and the summary on `err`. A refused request throws
// UsageError; a failed read or write ends the run through the one failure path.
int RunAssemble(const AssembleOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
