// kestov diff: two grids (TERVAL pairs, NTv2 or PROJ GeoTIFF files, mixed freely) compared at
// the nodes of the first; a grid against a set of several sub-grids as PROJ applies the set;
// two sets of several sub-grids sub-grid by sub-grid, paired by name. Exit status 0 when no
// node differs by more than the tolerance (and two sets hold the same sub-grids), 3 when some
// do; 1 and 2 as for every command.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/GridSets.hpp"

namespace CLI {
class App;
}

namespace kestov::cli {

// The exit status of a comparison that found nodes beyond the tolerance.
inline constexpr int kExitDifferent = 3;

struct DiffOptions {
  std::string a;  // the grid whose nodes are compared
  std::string b;  // the grid compared with it
  std::string window;
  std::string subGrid;    // NTv2 SUB_NAME or GeoTIFF grid_name of the sub-grid compared
  std::string tolerance;  // a number of seconds of arc, or with a unit: arcsec, m, cm, mm
  std::string plot;       // FILE.png or FILE.svg: the picture of the differences
  std::string from;       // --from: the form of pairs, or text: A or B when neither a pair nor
  TextInputOptions text;  // a grid file by its first bytes is node values from text
  bool json = false;
  bool quiet = false;
};

// A tolerance: seconds of arc a component may differ by, or metres the horizontal size of a
// difference may reach.
struct DiffTolerance {
  double value = 0;  // seconds of arc, or metres
  bool metres = false;
};

// The tolerance `text` gives: a finite number at least 0, alone (seconds of arc) or followed by
// a unit, `arcsec`, `m`, `cm` or `mm` (a blank between them allowed); empty when it is none.
std::optional<DiffTolerance> ParseTolerance(std::string_view text);

// Declares the command's options on `command`; CLI11 fills `options`.
void DeclareDiffOptions(CLI::App& command, DiffOptions& options);

// Runs a parsed request: the result on `out`, one summary line on `err`. A refused request
// throws UsageError; a failed read ends the run through the one failure path.
int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
