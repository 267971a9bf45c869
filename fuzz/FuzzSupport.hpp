// Shared by the fuzz targets: an early end of the run comes back to the target as an exception
// instead of ending the fuzzing process, and a private working folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov::fuzz {

// Runs `body`; an early end of the run (unhandled read/write failure, the RCARD stop) returns
// here. Returns true when the body ran to its end.
bool RunCatchingTermination(const std::function<void()>& body);

// A folder of this fuzzing process, created on first use and removed at its exit.
const std::filesystem::path& WorkFolder();

// Reads every row of every sub-grid of an opened grid file, with its accuracies, where the
// sub-grid is small enough (at most 4096 columns and 2^20 nodes). Traps on a sub-grid of fewer
// than two rows or columns, which a reader must refuse, and, when `mustRead`, on a row that does
// not read; otherwise such a row ends its sub-grid.
void ReadEveryRow(ShiftGridFile& file, bool mustRead);

// Writes bytes to a file (replacing it).
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestov::fuzz
