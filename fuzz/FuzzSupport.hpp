// Shared by the fuzz targets: an early end of the run comes back to the target as an exception
// instead of ending the fuzzing process, and a private working folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kestov::fuzz {

// Runs `body`; an early end of the run (unhandled read/write failure, the RCARD stop) returns
// here. Returns true when the body ran to its end.
bool RunCatchingTermination(const std::function<void()>& body);

// A folder of this fuzzing process, created on first use and removed at its exit.
const std::filesystem::path& WorkFolder();

// Writes bytes to a file (replacing it).
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestov::fuzz
