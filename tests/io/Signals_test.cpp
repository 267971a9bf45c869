// Signals sent to a real kestov while it writes: an interrupted run removes its unfinished files
// and ends by the signal; a closed screen pipe takes the one failure path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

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

// Starts kestov in `folder` with `input` as its standard input and its outputs discarded, with
// the default handling of every signal whatever the test runner has.
pid_t StartKestov(const fs::path& folder, const fs::path& input) {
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
    execl(KESTOV_BINARY, KESTOV_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(Signals, AnInterruptedRunRemovesItsUnfinishedFilesAndEndsByTheSignal) {
  test::TempDir streams;
  test::TempDir run;
  // 1024 x 4096 nodes: the ASCII transfer pair takes long enough to write to be caught at it.
  test::MakeSample(run.path(), "--columns 1024 --rows 4096 --dx 0.0625 --dy 0.015625");
  test::WriteFileBytes(streams / "input", "\n\n\n\n\nA\n\n\n\n\n\n\n");
  const std::set<std::string> before = NamesIn(run.path());
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const pid_t pid = StartKestov(run.path(), streams / "input");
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

// The screen read by `head -1`: once head has gone, the next screen write fails and the run
// ends through the one failure path instead of dying silently by SIGPIPE.
TEST(Signals, AClosedScreenPipeEndsTheRunWithItsMessage) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 25 --rows 5");
  // The second line is typed only once head has taken the first screen line and gone.
  const test::ProcessResult result = test::RunCommand(
      run.path(), std::string("{ printf '\\n'; sleep 1; printf '\\n\\n\\n\\n'; } | '") +
                      KESTOV_BINARY + "' 2> err | head -1 > /dev/null; echo ${PIPESTATUS[1]}");
  EXPECT_EQ(result.standardOutput, "1\n") << result.standardError;
  EXPECT_EQ(test::ReadFileBytes(run / "err"),
            "KESTOV: write failed on the screen (standard output)\n");
}

}  // namespace
}  // namespace kestov
