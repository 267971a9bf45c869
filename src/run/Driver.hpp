// The run: opening screens, input pair, output, window, statistics, writer, closing.
#pragma once

#include <istream>
#include <ostream>

namespace kestov {

// Runs KESTOV once with `keyboard` and `screen` as the console; returns the exit status of a
// run that ends normally (0). Unhandled read and write failures end the run through
// FatalIoError.
int RunKestov(std::istream& keyboard, std::ostream& screen);

}  // namespace kestov
