// The answer to a basename question: one typed line, of which a basename takes at most 28
// characters.
#pragma once

#include "io/Console.hpp"
#include "io/FixedText.hpp"

namespace kestov {

// Reads one line as the basename answer into `basename` (its first 28 characters,
// blank-filled). A longer basename, or one ending in "/", gets an error record and false: the
// caller asks its question again.
bool ReadBasenameAnswer(Console& console, Basename& basename);

}  // namespace kestov
