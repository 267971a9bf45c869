// The command line: kestov info, kestov convert, kestov plot. It never reads the keyboard;
// results go to `out`, everything else to `err`. Exit status 0 success, 1 a read or write
// failure (through the one failure path, as in the dialogue), 2 a usage error or a refused
// request.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kestov::cli {

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
