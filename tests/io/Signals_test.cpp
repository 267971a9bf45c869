// Signals sent to a real kestov while it writes: an interrupted run removes its unfinished files
// and ends by the signal; a closed screen pipe takes the one failure path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;

bool HasUnfinishedFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".kestov-") != std::string::npos && entry.file_size() > 0) return true;
  }
  return false;
}

// Starts kestov in `folder` with `input` as its standard input, `arguments` on its command line
// (none: the dialogue) and its outputs discarded, with the default handling of every signal
// whatever the test runner has; `pauseFifo`, where given, tells it to wait at the place that
// `pauseVariable` names (by default between the renames of its outputs) until it can read a
// byte from that fifo.
pid_t StartKestov(const fs::path& folder, const fs::path& input,
                  const std::vector<std::string>& arguments = {}, const fs::path& pauseFifo = {},
                  const char* pauseVariable = "KESTOV_TEST_PAUSE_BETWEEN_RENAMES") {
  std::vector<char*> argv = {const_cast<char*>(KESTOV_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = open(input.c_str(), O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0) _exit(126);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!pauseFifo.empty()) setenv(pauseVariable, pauseFifo.c_str(), 1);
    execv(KESTOV_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// The dialogue (which writes on every processor) and command-line runs on several threads, of
// a text output and of a GeoTIFF.
TEST(Signals, AnInterruptedRunRemovesItsUnfinishedFilesAndEndsByTheSignal) {
  test::TempDir streams;
  test::TempDir run;
  // 1024 x 4096 nodes: the outputs take long enough to write to be caught at it.
  test::MakeSample(run.path(), "--columns 1024 --rows 4096 --dx 0.0625 --dy 0.015625");
  test::WriteFileBytes(streams / "input", "\n\n\n\n\nA\n\n\n\n\n\n\n");
  const std::set<std::string> before = NamesIn(run.path());
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"convert", "kerno", "--to", "graphics", "--units", "metres", "-o", "out", "--threads", "4"},
      {"convert", "kerno", "--to", "geotiff", "-o", "out", "--threads", "3"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.empty() ? std::string("the dialogue") : arguments[3]);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(strsignal(signalNumber));
      const pid_t pid = StartKestov(run.path(), streams / "input", arguments);
      ASSERT_GT(pid, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!HasUnfinishedFile(run.path()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ASSERT_TRUE(HasUnfinishedFile(run.path())) << "the run never began its outputs";
      ASSERT_EQ(kill(pid, signalNumber), 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), signalNumber);
      EXPECT_EQ(NamesIn(run.path()), before);
    }
  }
}

// Opens `fifo` for writing once the run `pid` waits on it; -1 when the run ended first or never
// came there.
int OpenOnceWaitedOn(const fs::path& fifo, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // Opening for writing succeeds once the run has opened the FIFO to wait on it.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) return writer;
    int status = 0;
    if (errno != ENXIO || waitpid(pid, &status, WNOHANG) != 0) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return -1;
}

// A signal that comes the moment an output's temporary file exists, before the run has noted it
// as unfinished, still finds it noted: the file is removed and the run ends by the signal.
TEST(Signals, ASignalRightAfterAnOutputIsCreatedLeavesNothingBehind) {
  test::TempDir streams;
  test::WriteFileBytes(streams / "input", "\n\n\n\n\nA\n\n\n\n\n\n\n");
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"convert", "kerno", "--to", "graphics", "-o", "r"},
      {"convert", "kerno", "--to", "geotiff", "-o", "r"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.empty() ? std::string("the dialogue") : arguments[3]);
    test::TempDir run;
    test::MakeSample(run.path(), "--columns 25 --rows 5");
    const std::set<std::string> before = NamesIn(run.path());
    const fs::path fifo = streams / "pause";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = StartKestov(run.path(), streams / "input", arguments, fifo,
                                  "KESTOV_TEST_PAUSE_AFTER_CREATING");
    ASSERT_GT(pid, 0);
    const int writer = OpenOnceWaitedOn(fifo, pid);
    ASSERT_GE(writer, 0) << "the run never paused after creating an output";
    EXPECT_NE(NamesIn(run.path()), before) << "no temporary file while paused";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    (void)!write(writer, "x", 1);
    std::signal(SIGPIPE, previous);
    close(writer);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(NamesIn(run.path()), before);
  }
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : NamesIn(folder)) files[name] = test::ReadFileBytes(folder / name);
  return files;
}

// A pair's two files take their names together: a signal that arrives after the first rename
// waits for the second, so the folder ends with the whole new pair (never a new file beside an
// old one), and the run still ends by the signal.
TEST(Signals, ASignalBetweenTheRenamesOfAPairWaitsForTheLast) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // none: the dialogue
    const char* answers;
    int signalNumber;
  };
  const Case cases[] = {
      {"the dialogue writing an ASCII transfer pair", {}, "\n\n\n\n\nA\n\n\n\n\n\n\n", SIGTERM},
      {"convert to a binary pair", {"convert", "kerno", "--to", "binary", "-o", "out"}, "", SIGINT},
      {"convert to graphics in metres",
       {"convert", "kerno", "--to", "graphics", "--units", "metres", "-o", "out"},
       "",
       SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir streams;
    test::WriteFileBytes(streams / "input", c.answers);
    const fs::path fifo = streams / "pause";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The files a run without a signal leaves beside the input pair.
    test::TempDir reference;
    test::MakeSample(reference.path(), "--columns 25 --rows 5");
    const std::set<std::string> inputs = NamesIn(reference.path());
    std::string command = "'" KESTOV_BINARY "'";
    for (const std::string& word : c.arguments) command.append(" '").append(word).append("'");
    command.append(" < '").append((streams / "input").string()).append("'");
    ASSERT_EQ(test::RunCommand(reference.path(), command).exitStatus, 0);
    std::map<std::string, std::string> outputs = FilesIn(reference.path());
    for (const std::string& name : inputs) outputs.erase(name);
    ASSERT_EQ(outputs.size(), 2u);
    const std::string latName = outputs.begin()->first;  // .la? sorts before .lo?
    const std::string lonName = std::next(outputs.begin())->first;

    // The same run over an earlier pair of those names, stopped between the renames.
    test::TempDir run;
    test::MakeSample(run.path(), "--columns 25 --rows 5");
    test::WriteFileBytes(run / latName, "earlier latitude file\n");
    test::WriteFileBytes(run / lonName, "earlier longitude file\n");
    const std::set<std::string> before = NamesIn(run.path());
    const pid_t pid = StartKestov(run.path(), streams / "input", c.arguments, fifo);
    ASSERT_GT(pid, 0);
    int writer = -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (writer < 0 && std::chrono::steady_clock::now() < deadline) {
      // Opening for writing succeeds once the run has opened the FIFO to wait on it.
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) break;
      ASSERT_EQ(errno, ENXIO);
      ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended before its renames";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(writer, 0) << "the run never paused between its renames";
    // Paused between the renames: the latitude file is new, the longitude file the earlier one.
    EXPECT_EQ(test::ReadFileBytes(run / latName), outputs[latName]);
    EXPECT_EQ(test::ReadFileBytes(run / lonName), "earlier longitude file\n");

    // A signal that is not held is taken before the run returns from its wait, whatever the
    // wait then reads.
    ASSERT_EQ(kill(pid, c.signalNumber), 0);
    // The run may have gone already: a write to a FIFO without reader must not end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    (void)!write(writer, "x", 1);
    std::signal(SIGPIPE, previous);
    close(writer);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    EXPECT_EQ(NamesIn(run.path()), before);
    EXPECT_EQ(test::ReadFileBytes(run / latName), outputs[latName]);
    EXPECT_EQ(test::ReadFileBytes(run / lonName), outputs[lonName]);
  }
}

// The screen read by `head -1`: once head has gone, the next screen write fails and the run
// ends through the one failure path instead of dying silently by SIGPIPE.
TEST(Signals, AClosedScreenPipeEndsTheRunWithItsMessage) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 25 --rows 5");
  // The second line is typed only once head has taken the first screen line and gone, and the
  // reading side has closed its end of the pipe: it says so through the FIFO `gone`.
  const test::ProcessResult result = test::RunCommand(
      run.path(),
      std::string("mkfifo gone && { printf '\\n'; cat gone; printf '\\n\\n\\n\\n'; } | '") +
          KESTOV_BINARY +
          "' 2> err | { head -1 > /dev/null; exec 0<&-; : > gone; }; "
          "echo ${PIPESTATUS[1]}");
  EXPECT_EQ(result.standardOutput, "1\n") << result.standardError;
  EXPECT_EQ(test::ReadFileBytes(run / "err"),
            "KESTOV: write failed on the screen (standard output)\n");
}

}  // namespace
}  // namespace kestov
