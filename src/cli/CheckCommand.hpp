// kestov check: grids validated before they are published or applied. Every file on the
// command line is read through the same readers as info; a fault that makes info refuse a file
// is a finding here, with its reason, and the next file is checked all the same. Exit status 0
// when no file has an error (warnings allowed), 1 when one has (or, with --strict, a warning),
// 2 for a usage error. With --marks each file's grid set is also applied to survey marks.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/MarkChecks.hpp"
#include "cli/GridSets.hpp"

namespace CLI {
class App;
}

namespace kestov::cli {

struct CheckOptions {
  std::vector<std::string> files;  // TERVAL pairs (basename or path), NTv2 or GeoTIFF files
  bool json = false;
  bool strict = false;            // warnings count as errors
  bool quiet = false;             // no summary line on stderr
  double seamTolerance = 0.001;   // seconds of arc
  std::string from;               // --from text: the files that are neither pairs nor grid files by
  TextInputOptions text;          // their first bytes are node values from text
  std::string marks;              // --marks FILE of survey marks, empty when not given
  double marksTolerance = 0.001;  // metres
};

// Declares the command's arguments and options on `check`; CLI11 fills `options`.
void DeclareCheckOptions(CLI::App& check, CheckOptions& options);

// Reads a marks file's text: lines LAT LON LAT_OUT LON_OUT [LABEL], decimal degrees (signed or
// with hemisphere letters, as kestov at reads a point), blanks, tabs or a comma between them,
// `#` starting a comment. Returns the reason a line is refused ("line 4: ..."), or empty.
std::string ReadSurveyMarks(std::string_view text, std::vector<SurveyMark>& marks);

// Checks every file: one line a finding and a count a file on `out` (or one JSON object), a
// summary on `err`. Returns the exit status.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
