/*
 * Lets tests observe how the code under test ends, in process or as a child process, and supplies
 * the folders, files, environment settings and text comparison they need. In process, a
 * termination handler that throws takes the place of a real exit: one is installed during static
 * initialization, and CaptureTermination swaps in another while its body runs. Child processes go
 * through the shell with their streams redirected to files, which are read back into a
 * ProcessResult. Paths placed in those command lines are quoted first.
 */
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>
#include <proj.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "io/Fatal.hpp"

namespace kestov::test {
namespace {

// Owns copies of the text, since the handler's views may refer to storage that is gone once the
// stack unwinds. It does not derive from std::exception, so a handler for that type on the way out
// will not swallow it.
struct TerminationThrown {
  int exitStatus;
  std::string out;
  std::string err;
};

void ThrowingHandler(int exitStatus, std::string_view out, std::string_view err) {
  RemoveUnfinishedFiles();
  throw TerminationThrown{exitStatus, std::string(out), std::string(err)};
}

// Outside CaptureTermination a run may not end at all in an in-process test: a stop (the RCARD
// field-length stop, a failed read) fails the test that reached it instead of ending the test
// process with a status ctest could take for success.
void UnexpectedEnd(int exitStatus, std::string_view out, std::string_view err) {
  RemoveUnfinishedFiles();
  throw std::runtime_error("the run ended unexpectedly with exit status " +
                           std::to_string(exitStatus) + ": " + std::string(out) + std::string(err));
}

// Never read: its initializer exists to install the handler before main runs the tests.
[[maybe_unused]] const bool kUnexpectedEndsFail = [] {
  SetTerminationHandler(UnexpectedEnd);
  return true;
}();

// A quote inside the path closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string Shell(const std::filesystem::path& p) {
  std::string s = "'";
  for (char c : p.string()) {
    if (c == '\'')
      s += "'\\''";
    else
      s += c;
  }
  return s + "'";
}

}  // namespace

// The stop must be raised on the calling thread, since an exception thrown on another one cannot
// reach this catch. If the body returns normally, the result keeps its initial values.
Termination CaptureTermination(const std::function<void()>& body) {
  Termination t;
  TerminationHandler previous = SetTerminationHandler(ThrowingHandler);
  try {
    body();
  } catch (const TerminationThrown& thrown) {
    t.happened = true;
    t.exitStatus = thrown.exitStatus;
    t.standardOutput = thrown.out;
    t.standardError = thrown.err;
  }
  // Puts back the handler found on entry rather than a fixed one, so a capture nested in another
  // body returns to the outer capture.
  SetTerminationHandler(previous);
  return t;
}

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("kestov-test-" + std::to_string(random()) + std::to_string(random()));
    // False means that the name is already taken, and another is drawn; real failures throw. The
    // folder is therefore new, and the destructor may delete all of it.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ignored);
}

// Lists direct entries only, folders included; the set makes the result independent of directory
// order.
std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ProcessResult RunKestovProcess(const std::filesystem::path& folder, const std::string& input) {
  ProcessResult result;
  const std::filesystem::path in = folder / ".stdin";
  const std::filesystem::path out = folder / ".stdout";
  const std::filesystem::path err = folder / ".stderr";
  WriteFileBytes(in, input);
  const std::string command = "cd " + Shell(folder) + " && " + Shell(KESTOV_BINARY) + " < " +
                              Shell(in) + " > " + Shell(out) + " 2> " + Shell(err);
  const int status = std::system(command.c_str());
  // -1 stands for a shell that did not exit normally, which an exit status of 0 to 255 cannot be
  // confused with.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = ReadFileBytes(out);
  result.standardError = ReadFileBytes(err);
  // The stream files lie in the test's own folder, so they are removed to leave only what the run
  // itself put there.
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

// The command goes into a script file, so it needs no quoting and may use bash syntax. Script and
// streams live in a separate folder, out of sight of a command that lists `folder`, and /dev/null
// keeps it from waiting for input.
ProcessResult RunCommand(const std::filesystem::path& folder, const std::string& command) {
  ProcessResult result;
  TempDir streams;
  const std::filesystem::path script = streams / "command.sh";
  const std::filesystem::path out = streams / "stdout";
  const std::filesystem::path err = streams / "stderr";
  WriteFileBytes(script, command + "\n");
  const std::string line = "cd " + Shell(folder) + " && bash " + Shell(script) + " < /dev/null > " +
                           Shell(out) + " 2> " + Shell(err);
  const int status = std::system(line.c_str());
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = ReadFileBytes(out);
  result.standardError = ReadFileBytes(err);
  return result;
}

ProcessResult RunKestovArguments(const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments) {
  std::string command = Shell(KESTOV_BINARY);
  for (const std::string& argument : arguments) {
    command.push_back(' ');
    // Quoted one by one, so that spaces and `$` reach the program unchanged.
    command.append(Shell(argument));
  }
  return RunCommand(folder, command);
}

bool ToolOnPath(const std::string& name) {
  const std::string command = "command -v " + Shell(name) + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool UnderCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value = ci;
  // The comparison is exact: "false" counts as not under CI, but "False" counts as CI.
  return !value.empty() && value != "0" && value != "false";
}

const std::string& CogValidatorPython() {
  // The search runs once per process. It tries each python3 on the path, not just the first, and
  // keeps the first that can import the validator; an empty string means that none could.
  static const std::string python = [] {
    const ProcessResult found = RunCommand(
        std::filesystem::temp_directory_path(),
        "for p in $(type -ap python3); do \"$p\" -c 'import "
        "osgeo_utils.samples.validate_cloud_optimized_geotiff' 2>/dev/null && { printf %s \"$p\"; "
        "exit 0; }; done; exit 1");
    return found.exitStatus == 0 ? found.standardOutput : std::string();
  }();
  return python;
}

std::filesystem::path ProjDataFolder() {
  const char* searchPath = proj_info().searchpath;
  std::string_view rest = searchPath != nullptr ? searchPath : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // Without a further colon find gives npos, and substr then takes the whole rest: "/a:/b"
    // yields /a, then /b.
    const std::filesystem::path folder(rest.substr(0, colon));
    std::error_code ignored;
    if (!folder.empty() && std::filesystem::is_regular_file(folder / "ntf_r93.gsb", ignored)) {
      return folder;
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {};
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  if (const char* earlier = std::getenv(name)) {
    wasSet_ = true;
    // Copied, because the setenv below may invalidate the pointer from getenv. wasSet_ tells an
    // unset variable from one set to nothing.
    earlier_ = earlier;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedVariable::~ScopedVariable() {
  if (wasSet_) {
    setenv(name_.c_str(), earlier_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

// The arguments go in unquoted, so the shell splits them. A failed ASSERT_EQ returns from this
// function only; the caller goes on.
void MakeSample(const std::filesystem::path& folder, const std::string& arguments) {
  const std::string command =
      "cd " + Shell(folder) + " && " + Shell(KESTOV_MAKE_SAMPLE) + " " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string DescribeDifference(const std::string& expected, const std::string& actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  // When one text is a prefix of the other, i stops at the shorter length and the report goes on.
  if (i == expected.size() && i == actual.size()) return "identical";
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < i; ++k) {
    if (expected[k] == '\n') {
      ++line;
      lineStart = k + 1;
    }
  }
  // Spells out carriage returns, form feeds and tabs, which would otherwise make two differing
  // lines look alike.
  auto lineAt = [](const std::string& s, std::size_t from) {
    std::size_t end = s.find('\n', from);
    std::string text = s.substr(from, end == std::string::npos ? std::string::npos : end - from);
    std::string shown;
    for (char c : text) {
      if (c == '\r')
        shown += "\\r";
      else if (c == '\f')
        shown += "\\f";
      else if (c == '\t')
        shown += "\\t";
      else
        shown += c;
    }
    return shown;
  };
  std::ostringstream o;
  o << "first difference at byte " << i << " (line " << line << ", column " << (i - lineStart + 1)
    << ")\n  expected: " << (lineStart < expected.size() ? lineAt(expected, lineStart) : "<end>")
    << "\n  actual:   " << (lineStart < actual.size() ? lineAt(actual, lineStart) : "<end>")
    << "\n  sizes: expected " << expected.size() << ", actual " << actual.size();
  return o.str();
}

}  // namespace kestov::test
