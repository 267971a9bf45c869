// The command line: kestov info, kestov convert, kestov plot. It never reads the keyboard;
// results go to `out`, everything else to `err`. Exit status 0 success, 1 a read or write
// failure (through the one failure path, as in the dialogue), 2 a usage error or a refused
// request.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestov::cli {

struct NamedPair;

// "kerno.las/.los": a pair's files, the longitude file by its extension when the names differ
// only there.
std::string PairText(std::string_view lat, std::string_view lon);
// "kerno.las/.los (binary, 61 x 41)".
std::string InputText(const NamedPair& input);

// `in` is read by kestov at alone, for its points; the three-stream form gives it none.
int RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err);
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kestov::cli
