// kestov at: a grid applied to points, forward or inverse, as PROJ applies it. Points come as
// LAT LON pairs of arguments or as lines of the standard input; each gives one line (or one
// JSON object) on the standard output. Exit status 0 when every point was moved, 1 when one or
// more could not be (outside every sub-grid, or a line that is not a point), 2 for a usage error.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/GridSets.hpp"

namespace CLI {
class App;
}

namespace kestov {
class PointShifts;
}

namespace kestov::cli {

struct AtOptions {
  std::string grid;                 // a TERVAL pair, an NTv2 or a GeoTIFF file
  std::vector<std::string> points;  // LAT LON LAT LON ...; none or "-": the standard input
  std::string from;                 // --from of a TERVAL pair, or text
  TextInputOptions text;            // --columns and --longitude-positive of --from text
  std::string subGrid;              // the one sub-grid to apply
  bool inverse = false;
  bool json = false;
  bool quiet = false;  // no message on stderr for each point that fails
};

// Declares the command's arguments and options on `at`; CLI11 fills `options`.
void DeclareAtOptions(CLI::App& at, AtOptions& options);

// Runs a parsed request on the grid it names: points from `options` or `in`, results on
// `out`, a message for each failed point on `err`. A refused request throws UsageError; a
// failed read ends the run through the one failure path.
int RunAt(const AtOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// One point of a line: LAT and LON (decimal degrees, signed or with a hemisphere letter, N or S
// for the latitude, E or W for the longitude) separated by blanks, tabs or a comma; `rest` what
// follows them (after the separator), as it stands. False when the line does not begin with two
// such numbers.
bool ReadPoint(std::string_view line, double& lat, double& lon, std::string_view& rest);

// Applies `shifts` to the points of `points` (LAT LON pairs of arguments) or, when they are
// none, to the lines of `in`; `names` names each sub-grid of the set in the output. Returns the
// exit status.
int ApplyToPoints(const PointShifts& shifts, std::span<const std::string> names,
                  const AtOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
