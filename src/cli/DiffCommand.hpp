// kestov diff: two grids (TERVAL pairs, NTv2 or PROJ GeoTIFF files, mixed freely) compared at
// the nodes of the first. Exit status 0 when no node differs
// by more than the tolerance, 3 when some do; 1 and 2 as for every command.
#pragma once

#include <ostream>
#include <string>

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
  std::string subGrid;   // NTv2 SUB_NAME or GeoTIFF grid_name of the sub-grid compared
  double tolerance = 0;  // seconds of arc
  std::string plot;      // FILE.png or FILE.svg: the picture of the differences
  bool json = false;
  bool quiet = false;
};

// Declares the command's options on `command`; CLI11 fills `options`.
void DeclareDiffOptions(CLI::App& command, DiffOptions& options);

// Runs a parsed request: the result on `out`, one summary line on `err`. A refused request
// throws UsageError; a failed read ends the run through the one failure path.
int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
