// A write that the system refuses ends the run naming the file, whichever system call wrote:
// here a header put back in place (pwrite) under a file-size limit, its signal ignored as kestov
// ignores it, so that the call itself fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "io/Files.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

TEST(WriteFailures, AHeaderPutBackInPlaceBeyondTheSizeLimitEndsTheRun) {
  TempDir run;
  const std::string name = (run / "out.lag").string();
  const std::string said = (run / "said").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The rows of 8 KiB written, the limit lowered to 1 KiB: putting bytes back at 2 KiB fails.
    std::signal(SIGXFSZ, SIG_IGN);
    const Termination t = CaptureTermination([&] {
      OutputFile file;
      file.Create(name);
      const std::string rows(8192, 'r');
      file.Append(rows.data(), rows.size());
      file.Flush();
      const rlimit limit = {1024, 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      file.WriteAt(2048, "header");
      file.Commit();
    });
    WriteFileBytes(said, t.standardError);
    _exit(t.happened ? t.exitStatus : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFileBytes(said), "KESTOV: write failed on file '" + name + "': File too large\n");
  EXPECT_EQ(NamesIn(run.path()), std::set<std::string>{"said"});
}

}  // namespace
}  // namespace kestov::test
