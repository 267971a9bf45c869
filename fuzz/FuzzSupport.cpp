/*
 * Turns the program's termination callback into a private exception, so that a fuzz target regains
 * control when a run ends early, and gives each process its own scratch folder.
 */
#include "FuzzSupport.hpp"

#include <fstream>
#include <random>

#include "io/Fatal.hpp"

namespace kestov::fuzz {
namespace {

struct Terminated {};

void ThrowingHandler(int, std::string_view, std::string_view) {
  // Cleanup comes before the throw, since nothing after it runs here.
  RemoveUnfinishedFiles();
  throw Terminated{};
}

}  // namespace

bool RunCatchingTermination(const std::function<void()>& body) {
  SetTerminationHandler(ThrowingHandler);
  // Exceptions of other types pass through to the caller.
  try {
    body();
  } catch (const Terminated&) {
    return false;
  }
  return true;
}

const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    // The random name keeps parallel fuzzing processes apart.
    std::random_device random;
    auto path = std::filesystem::temp_directory_path() /
                ("kestov-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kestov::fuzz
