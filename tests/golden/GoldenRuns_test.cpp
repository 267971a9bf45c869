// Golden runs: each folder under tests/golden/ is one scenario of a complete run of the built
// kestov, compared byte for byte:
//   about            one line: what the scenario pins
//   setup            optional; each line is one call of the sample generator (its arguments)
//   given/           optional; files copied into the run folder before the run
//   input            the typed answers (standard input), or
//   args             the arguments of a command-line run, one per line (standard input empty)
//   expected_stdout  the screen, CR LF included
//   expected_status  the exit status
//   expected_stderr  the standard error: always for a command-line run (its summary line is
//                    part of what it promises), optional for a dialogue
//   files/           every file the run leaves besides its inputs, which must be unchanged
// With KESTOV_UPDATE_GOLDEN=1 the expected files are rewritten from the actual run instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Scenarios() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KESTOV_GOLDEN_DIR)) {
    // Every folder is a scenario: one without its input or arguments fails, not vanishes.
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesExpectedScreenStatusAndFiles) {
  const fs::path scenario = fs::path(KESTOV_GOLDEN_DIR) / GetParam();
  const bool update = std::getenv("KESTOV_UPDATE_GOLDEN") != nullptr;
  ASSERT_TRUE(fs::exists(scenario / "input") || fs::exists(scenario / "args"))
      << "a scenario needs its input or its args";
  ASSERT_TRUE(fs::is_regular_file(scenario / "about")) << "a scenario says what it pins in about";
  if (!update) {
    for (const char* expected : {"expected_stdout", "expected_status"}) {
      ASSERT_TRUE(fs::is_regular_file(scenario / expected)) << "the scenario has no " << expected;
    }
  }
  TempDir run;
  if (fs::exists(scenario / "setup")) {
    std::ifstream setup(scenario / "setup");
    std::string line;
    while (std::getline(setup, line)) {
      if (!line.empty()) MakeSample(run.path(), line);
    }
  }
  if (fs::exists(scenario / "given")) {
    fs::copy(scenario / "given", run.path(), fs::copy_options::recursive);
  }
  const auto before = FilesIn(run.path());
  const bool commandLine = fs::exists(scenario / "args");
  const bool comparesStderr = commandLine || fs::exists(scenario / "expected_stderr");
  ProcessResult result;
  if (commandLine) {
    std::vector<std::string> arguments;
    std::ifstream lines(scenario / "args");
    for (std::string line; std::getline(lines, line);) arguments.push_back(line);
    result = RunKestovArguments(run.path(), arguments);
  } else {
    result = RunKestovProcess(run.path(), ReadFileBytes(scenario / "input"));
  }
  auto after = FilesIn(run.path());
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << "input file " << name << " was removed";
    EXPECT_TRUE(after[name] == bytes) << "input file " << name << " was changed";
    after.erase(name);
  }

  if (update) {
    WriteFileBytes(scenario / "expected_stdout", result.standardOutput);
    WriteFileBytes(scenario / "expected_status", std::to_string(result.exitStatus) + "\n");
    if (comparesStderr) WriteFileBytes(scenario / "expected_stderr", result.standardError);
    fs::remove_all(scenario / "files");
    if (!after.empty()) fs::create_directory(scenario / "files");
    for (const auto& [name, bytes] : after) WriteFileBytes(scenario / "files" / name, bytes);
    GTEST_SKIP() << "expected files rewritten";
  }

  const std::string expectedOut = ReadFileBytes(scenario / "expected_stdout");
  EXPECT_TRUE(result.standardOutput == expectedOut)
      << "standard output differs: " << DescribeDifference(expectedOut, result.standardOutput);
  EXPECT_EQ(std::to_string(result.exitStatus) + "\n", ReadFileBytes(scenario / "expected_status"))
      << "standard error: " << result.standardError;
  if (comparesStderr && !fs::exists(scenario / "expected_stderr")) {
    ADD_FAILURE() << "a command-line scenario needs its expected_stderr";
  } else if (comparesStderr) {
    EXPECT_EQ(ReadFileBytes(scenario / "expected_stderr"), result.standardError);
  }
  std::map<std::string, std::string> expectedFiles;
  if (fs::exists(scenario / "files")) expectedFiles = FilesIn(scenario / "files");
  for (const auto& [name, bytes] : expectedFiles) {
    auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << "expected file " << name << " was not created";
      continue;
    }
    EXPECT_TRUE(it->second == bytes)
        << "file " << name << " differs: " << DescribeDifference(bytes, it->second);
  }
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(expectedFiles.count(name)) << "unexpected file left behind: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenRun, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kestov::test
