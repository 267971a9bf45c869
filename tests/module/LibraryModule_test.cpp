// The program loads the code that uses libtiff, libgeotiff, libproj, libdeflate and Cairo as a
// module, only for a run that needs it: the loader's own account of what it loads (LD_DEBUG)
// shows which runs load it, and a program without its module still reads and writes the
// TERVAL forms and NTv2, and ends every other run with one message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

// The libraries a run loads, as the loader names them on the standard error.
std::string LoadedBy(const fs::path& folder, const std::string& arguments) {
  const test::ProcessResult result = test::RunCommand(
      folder, "LD_DEBUG=files '" KESTOV_BINARY "' " + arguments + " 2>&1 >/dev/null");
  return result.standardOutput;
}

TEST(LibraryModule, OnlyRunsThatNeedTheLibrariesLoadThem) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 40 --rows 30");
  struct Case {
    const char* what;
    std::string arguments;
    bool loads;
  };
  const Case cases[] = {
      {"the version", "--version", false},
      {"the facts of a pair", "info kerno --quiet", false},
      {"a graphics output", "convert kerno --to graphics --units metres -o g --quiet", false},
      {"an ASCII transfer output", "convert kerno --to ascii -o a --quiet", false},
      {"an NTv2 export", "convert kerno --to ntv2 -o n --source-datum A --quiet", false},
      {"an NTv2 export of an NTv2 file", "convert n.gsb --to ntv2 -o m --quiet", false},
      {"a GeoTIFF export", "convert kerno --to geotiff -o t --quiet", true},
      {"a picture", "plot kerno -o p.png --quiet", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string loaded = LoadedBy(run.path(), c.arguments);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no account of the loader";
    for (const char* library : {"libtiff", "libgeotiff", "libproj", "libcairo", "libdeflate"}) {
      EXPECT_EQ(loaded.find(std::string("file=") + library) != std::string::npos, c.loads)
          << library;
    }
    EXPECT_EQ(loaded.find("kestov-libraries.so") != std::string::npos, c.loads);
  }
}

TEST(LibraryModule, WithoutItsModuleTheProgramWritesTheTervalFormsAndRefusesTheRest) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 40 --rows 30");
  fs::copy_file(KESTOV_BINARY, run / "kestov");
  std::string alone = "'";
  alone.append((run / "kestov").string()).append("' ");
  const test::ProcessResult graphics =
      test::RunCommand(run.path(), alone + "convert kerno --to graphics -o g --quiet");
  EXPECT_EQ(graphics.exitStatus, 0) << graphics.standardError;
  EXPECT_TRUE(fs::exists(run / "g.lag") && fs::exists(run / "g.log"));
  // The NTv2 export uses none of the module's libraries.
  const test::ProcessResult ntv2 =
      test::RunCommand(run.path(), alone + "convert kerno --to ntv2 -o n --quiet");
  EXPECT_EQ(ntv2.exitStatus, 0) << ntv2.standardError;
  EXPECT_TRUE(fs::exists(run / "n.gsb"));
  for (const char* arguments :
       {"convert kerno --to geotiff -o t --quiet", "plot kerno -o p.png --quiet"}) {
    SCOPED_TRACE(arguments);
    const auto before = test::NamesIn(run.path());
    const test::ProcessResult result = test::RunCommand(run.path(), alone + arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError.rfind("KESTOV: loading the module failed on file '", 0), 0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find("kestov-libraries.so'"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
    EXPECT_EQ(test::NamesIn(run.path()), before);
  }
}

}  // namespace
}  // namespace kestov
