// kestov check: grids validated before they are published or applied. Every file on the
// command line is read through the same readers as info; a fault that makes info refuse a file
// is a finding here, with its reason, and the next file is checked all the same. Exit status 0
// when no file has an error (warnings allowed), 1 when one has (or, with --strict, a warning),
// 2 for a usage error.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestov::cli {

struct CheckOptions {
  std::vector<std::string> files;  // TERVAL pairs (basename or path), NTv2 or GeoTIFF files
  bool json = false;
  bool strict = false;           // warnings count as errors
  bool quiet = false;            // no summary line on stderr
  double seamTolerance = 0.001;  // seconds of arc
};

// Declares the command's arguments and options on `check`; CLI11 fills `options`.
void DeclareCheckOptions(CLI::App& check, CheckOptions& options);

// Checks every file: one line a finding and a count a file on `out` (or one JSON object), a
// summary on `err`. Returns the exit status.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
