// The command line's subcommands as one table, one row each: its name, the one line --help and
// the man page's list of commands give it, the function that declares its options into its plain
// options struct (filled by the parser, then checked as a whole before any file is opened), and
// the function that runs it. --help, the dispatch and the test of the man page read the table;
// a new command is one row, its options struct and its two functions.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/AssembleCommand.hpp"
#include "cli/AtCommand.hpp"
#include "cli/CheckCommand.hpp"
#include "cli/DiffCommand.hpp"
#include "cli/GridSets.hpp"
#include "output/WindowWriters.hpp"

namespace CLI {
class App;
}

namespace kestov::cli {

// What info, convert and plot share: the input, the window, the sub-grid and the messages.
struct Common {
  std::string pair;
  std::string from;
  TextInputOptions text;  // --columns and --longitude-positive of --from text
  std::string window;
  std::string subgrid;
  bool quiet = false;
  unsigned threads = 0;  // convert --threads; 0: every processor the process may use
};

struct InfoOptions {
  Common common;
  std::string report;  // --report FILE, empty when not given
  bool json = false;
  std::string footprint;  // --footprint FILE.geojson, empty when not given
};

struct ConvertOptions {
  Common common;
  std::string to;      // --to: the word of an output kind
  std::string output;  // -o BASENAME
  std::string units;   // --units seconds|metres, empty when not given
  ExportOptions exports;
  std::string sourceCrs;     // --source-crs EPSG:N, empty when not given
  std::string targetCrs;     // --target-crs EPSG:N, empty when not given
  std::string accuracyUnit;  // --accuracy-unit arc-second|metre|unknown, empty when not given
};

struct PlotOptions {
  Common common;
  std::string output;    // -o FILE.png or FILE.svg
  std::string units;     // --units seconds|metres, empty when not given
  int width = 1400;      // pixels
  bool vectors = false;  // --vectors: the shift on the ground, one panel
  std::optional<std::string>
      title;  // --title TEXT: printable UTF-8 in place of the identifications
};

// The options of every command; a command's functions use its own member.
struct CommandOptions {
  InfoOptions info;
  ConvertOptions convert;
  PlotOptions plot;
  DiffOptions diff;
  AtOptions at;
  CheckOptions check;
  AssembleOptions assemble;
};

struct CommandRow {
  std::string_view name;
  std::string_view description;  // one line, without a full stop
  void (*declare)(CLI::App& command, CommandOptions& options);
  // Runs a parsed request: input on `in` (read by kestov at alone: the points), results on
  // `out`, messages on `err`; a refused request throws UsageError, a failed read or write ends
  // the run through the one failure path.
  int (*run)(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
};

// The table, in the order --help and the man page list the commands.
std::span<const CommandRow> CommandTable();

}  // namespace kestov::cli
