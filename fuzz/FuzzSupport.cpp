#include "FuzzSupport.hpp"

#include <cstdlib>
#include <fstream>
#include <random>

#include "io/Fatal.hpp"

namespace kestov::fuzz {
namespace {

struct Terminated {};

void ThrowingHandler(int, std::string_view, std::string_view) {
  RemoveUnfinishedFiles();
  throw Terminated{};
}

}  // namespace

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

}  // namespace kestov::fuzz
