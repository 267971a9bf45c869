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
  // NAME=INPUT[:parent=PARENT][:created=YYYYMMDD][:updated=YYYYMMDD], in the order of the file
  std::vector<std::string> inputs;
  std::string output;     // -o OUT, its extension choosing the form without --to
  std::string to;         // --to: an export that writes sub-grids, empty: by OUT
  std::string from;       // --from text: the inputs that are neither pairs nor files
  TextInputOptions text;  // of a grid form are node values from text
  ExportOptions exports;  // --description, --copyright, --area-of-use, --created,
                          // --updated
  std::string sourceCrs;  // --source-crs EPSG:N, empty when not given
  std::string targetCrs;  // --target-crs EPSG:N, empty when not given
  std::string footprint;  // --footprint FILE.geojson, empty when not given
  bool quiet = false;     // no warnings and no summary on stderr
};

// One input of the command line: "NAT=national.txt", "CITY=city.gsb:parent=NAT",
// "CITY=city.txt:parent=NAT:updated=20270102".
struct AssemblyInput {
  std::string name;
  std::string input;
  std::string parent;   // empty at the top
  std::string created;  // NTv2 CREATED of this sub-grid as given, empty when not
  std::string updated;  // NTv2 UPDATED
};

// Reads NAME=INPUT followed by any of :parent=PARENT, :created=DATE and :updated=DATE, each at
// most once, in any order (the dates are not judged here); nothing when the text is not of that
// shape (no '=', an empty name, input or value, a key given twice).
std::optional<AssemblyInput> ParseAssemblyInput(std::string_view text);

// Declares the command's arguments and options on `assemble`; CLI11 fills `options`.
void DeclareAssembleOptions(CLI::App& assemble, AssembleOptions& options);

// Checks the request, opens every input, applies the nesting rules and writes the file; the
// border report on `out`, warnings and the summary on `err`. A refused request throws
// UsageError; a failed read or write ends the run through the one failure path.
int RunAssemble(const AssembleOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
