// The rule that keeps an output from replacing the input pair, without a console: used by the
// output dialogue and by the command line.
#pragma once

#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {

// True when the name denotes one of the existing input files by any spelling: another path to
// it, a link to it, a name that differs only in letter case where the file system ignores case.
bool DenotesInputFile(std::string_view output, std::string_view inLat, std::string_view inLon);

// True when an output may not take these names: an output in the input's own form that reuses
// the input's basename (`sameBasename`), or any output file (`outLon` may be empty) that denotes
// an input file.
bool OutputNamesRefused(const OutputKindRow& output, InputForm form, bool sameBasename,
                        std::string_view outLat, std::string_view outLon, std::string_view inLat,
                        std::string_view inLon);

}  // namespace kestov
