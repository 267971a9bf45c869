// The sample generator makes only pairs that KESTOV accepts.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

// Runs the generator as a separate program. A refusal has to show in three ways: exit status 2,
// the reason on standard error, and no kerno.las left behind.
TEST(MakeSample, RefusesPairsKestovWouldRefuse) {
  struct Case {
    const char* arguments;
    const char* problem;  // empty: the pair is written
  };
  // Some cases sit on either side of a limit: from 89.5 degrees 3 rows pass and 4 do not, and 1441
  // columns pass where 1442 do not. A last row or column exactly on the limit is therefore
  // allowed.
  const Case cases[] = {
      {"--columns 1024 --rows 4096", "the rows would reach beyond 90 degrees"},
      {"--south -91 --rows 2", "the rows would reach beyond 90 degrees"},
      {"--south 89.5 --rows 4", "the rows would reach beyond 90 degrees"},
      {"--columns 1442", "the columns would span more than 360 degrees"},
      {"--dy 0", "the spacings --dx and --dy must be above zero"},
      {"--dx -0.25", "the spacings --dx and --dy must be above zero"},
      {"--columns 1024 --rows 4096 --dx 0.0625 --dy 0.015625", ""},
      {"--south 89.5 --rows 3", ""},
      {"--columns 1441", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A fresh directory for each case, so that a kerno.las from one that succeeded cannot upset
    // the check for its absence.
    TempDir run;
    const ProcessResult result =
        RunCommand(run.path(), std::string("'") + KESTOV_MAKE_SAMPLE + "' " + c.arguments);
    if (*c.problem == '\0') {
      EXPECT_EQ(result.exitStatus, 0) << result.standardError;
      EXPECT_TRUE(std::filesystem::exists(run / "kerno.las"));
      continue;
    }
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.standardError.find(c.problem), std::string::npos) << result.standardError;
    EXPECT_FALSE(std::filesystem::exists(run / "kerno.las"));
  }
}

}  // namespace
}  // namespace kestov::test
