/*
 * Lets a fuzz target live through the program's early end and probe grid files in a private
 * folder. A run goes through RunCatchingTermination, whose handler throws from wherever the
 * program gives up, and the catch there turns that into false. The handler stays installed
 * afterwards, and the folder's path is made once per process and shared by later calls.
 */
#include "FuzzSupport.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "io/Fatal.hpp"

namespace kestov::fuzz {
namespace {

// Has no base class, so a handler for std::exception along the way does not stop it.
struct Terminated {};

void ThrowingHandler(int, std::string_view, std::string_view) {
  RemoveUnfinishedFiles();
  throw Terminated{};
}

}  // namespace

// Any other exception passes through to the caller, so it still counts as a failure of the target.
bool RunCatchingTermination(const std::function<void()>& body) {
  SetTerminationHandler(ThrowingHandler);
  try {
    body();
  } catch (const Terminated&) {
    return false;
  }
  return true;
}

const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::random_device random;
    auto path = std::filesystem::temp_directory_path() /
                ("kestov-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
  }();
  // Removed with what the runs left in it when the fuzzing ends (a crash leaves it, beside the
  // input that caused it). Registered once the path is made, so that it runs before the path
  // goes.
  static const bool removedAtExit =
      std::atexit([] {
        std::error_code ignored;
        // A target may have made this folder the current one, and some systems refuse to remove a
        // current directory.
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
      }) == 0;
  (void)removedAtExit;
  return folder;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ReadEveryRow(ShiftGridFile& file, bool mustRead) {
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;
  for (std::size_t g = 0; g < file.facts().subGrids.size(); ++g) {
    const SubGridFacts& grid = file.facts().subGrids[g];
    if (grid.rows < 2 || grid.columns < 2) __builtin_trap();
    // 4096 columns by 256 rows is exactly 2^20 nodes and is still read; a 257th row makes the
    // sub-grid skipped.
    if (grid.columns > 4096 || grid.rows * grid.columns > (1 << 20)) continue;
    const auto n = static_cast<std::size_t>(grid.columns);
    lat.resize(n), lon.resize(n), latAccuracy.resize(n), lonAccuracy.resize(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      if (file.ReadRow(g, r, {lat, lon, latAccuracy, lonAccuracy})) continue;
      if (mustRead) __builtin_trap();
      break;
    }
  }
}

}  // namespace kestov::fuzz
