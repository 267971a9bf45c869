// Helpers shared by the tests: running code that may end the run, temporary folders, and
// running the built kestov with scripted standard input.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridHeader.hpp"
#include "textrec/Records.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

// The kinds in test messages, by the numbers of their enum values.
inline std::ostream& operator<<(std::ostream& out, InputForm form) {
  return out << static_cast<std::int32_t>(form);
}
inline std::ostream& operator<<(std::ostream& out, OutputKind kind) {
  return out << static_cast<std::int32_t>(kind);
}
inline std::ostream& operator<<(std::ostream& out, ShiftUnits units) {
  return out << static_cast<std::int32_t>(units);
}
inline std::ostream& operator<<(std::ostream& out, const ExtractionWindow& w) {
  return out << "{" << w.south << ", " << w.north << ", " << w.west << ", " << w.east << ", rows "
             << w.firstRow << "-" << w.lastRow << ", columns " << w.firstColumn << "-"
             << w.lastColumn << "}";
}
inline std::ostream& operator<<(std::ostream& out, const GridHeader& h) {
  return out << "{'" << View(h.identification) << "' '" << View(h.software) << "' nc " << h.nc
             << " nr " << h.nr << " nz " << h.nz << " xmin " << h.xmin << " dx " << h.dx << " ymin "
             << h.ymin << " dy " << h.dy << " angle " << h.angle << "}";
}
inline std::ostream& operator<<(std::ostream& out, const OutputKindRow& kind) {
  return out << kind.word;
}
inline std::ostream& operator<<(std::ostream& out, const InputFormRow& form) {
  return out << form.word;
}

}  // namespace kestov

namespace kestov::test {

// Keeps every record written to it, to check their exact characters.
class CollectingSink final : public RecordSink {
 public:
  void PutRecord(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

// How a run ended early inside a test.
struct Termination {
  bool happened = false;
  int exitStatus = 0;
  std::string standardOutput;
  std::string standardError;
};

// Runs `body` with the termination handler replaced, so that FatalIoError and StopRun return
// here instead of ending the test process. Unfinished output files are removed as in a real run.
Termination CaptureTermination(const std::function<void()>& body);

// A fresh empty folder, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The names of the entries of a folder.
std::set<std::string> NamesIn(const std::filesystem::path& folder);

// The bytes of a file, or of a string of bytes written to a file.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Result of running the built kestov in `folder` with `input` as its standard input.
struct ProcessResult {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
};
ProcessResult RunKestovProcess(const std::filesystem::path& folder, const std::string& input);

// Runs the built kestov in `folder` with these arguments (the command line), standard input
// empty.
ProcessResult RunKestovArguments(const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments);

// Runs a bash command line in `folder`, its standard input empty, and keeps what it printed.
ProcessResult RunCommand(const std::filesystem::path& folder, const std::string& command);

// True when a program of that name is on the PATH.
bool ToolOnPath(const std::string& name);

// True under CI (CI set, and not to "", "0" or "false"), where a missing tool is a failure.
bool UnderCi();

// The folder of PROJ's data package (proj-data) that holds its NTv2 grids: the first folder of
// PROJ's own search path that holds ntf_r93.gsb, or empty when none does.
std::filesystem::path ProjDataFolder();

// GDAL's validator of the cloud-optimized layout: the first python3 on the PATH that has it (where
// Debian's python3-gdal installs it; a python3 of its own earlier on the PATH may lack it), or
// empty when none has.
const std::string& CogValidatorPython();

// Sets an environment variable (or unsets it, for a null value) for its scope, and gives it back
// its earlier value at the end of the scope, whichever way the test leaves it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  bool wasSet_ = false;
  std::string earlier_;
};

// Runs the sample generator in `folder` with the given arguments; fails the test on error.
void MakeSample(const std::filesystem::path& folder, const std::string& arguments);

// A readable account of the first difference between two byte strings.
std::string DescribeDifference(const std::string& expected, const std::string& actual);

}  // namespace kestov::test

// A test that needs an outside program (gdalinfo, cct) skips without it on a developer's machine
// but fails under CI, where the program must have been installed.
#define KESTOV_REQUIRE_TOOL(name)                                             \
  do {                                                                        \
    if (!::kestov::test::ToolOnPath(name)) {                                  \
      if (::kestov::test::UnderCi()) FAIL() << (name) << " is not installed"; \
      GTEST_SKIP() << (name) << " is not installed";                          \
    }                                                                         \
  } while (false)

// Likewise for GDAL's validator of the cloud-optimized layout (CogValidatorPython).
#define KESTOV_REQUIRE_COG_VALIDATOR()                                          \
  do {                                                                          \
    if (::kestov::test::CogValidatorPython().empty()) {                         \
      if (::kestov::test::UnderCi()) FAIL() << "python3-gdal is not installed"; \
      GTEST_SKIP() << "python3-gdal is not installed";                          \
    }                                                                           \
  } while (false)

// Likewise for PROJ's data package: declares `folder`, the folder of its grids.
#define KESTOV_REQUIRE_PROJ_DATA(folder)                                                   \
  const std::filesystem::path folder = ::kestov::test::ProjDataFolder();                   \
  do {                                                                                     \
    if (folder.empty()) {                                                                  \
      if (::kestov::test::UnderCi()) FAIL() << "proj-data is not installed";               \
      GTEST_SKIP() << "proj-data is not installed (no ntf_r93.gsb on PROJ's search path)"; \
    }                                                                                      \
  } while (false)
