// Output names as long as a folder allows (pathconf's limit, 255 bytes on most systems): the
// temporary file beside such a name must fit too, and a name longer than that fails before
// anything is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

// The longest name that a file of `folder` may have.
std::size_t NameLimit(const std::filesystem::path& folder) {
  const long most = pathconf(folder.c_str(), _PC_NAME_MAX);
  EXPECT_GT(most, 24) << "pathconf cannot say how long a name " << folder << " takes";
  return most > 24 ? static_cast<std::size_t>(most) : 255;
}

TEST(LongNames, AnOutputNameThatFitsItsFolderIsWrittenUnderIt) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after the pair; "@" stands for the long basename
    std::size_t shortOfTheLimit;         // bytes by which each whole output name is shorter
    std::vector<std::string> extensions;
  };
  // Too long for a temporary name of the output's name and a suffix: 17 and 15 bytes short.
  const Case cases[] = {
      {"NTv2, 17 bytes short", {"convert", "kerno", "--to", "ntv2", "-o", "@"}, 17, {".gsb"}},
      {"GeoTIFF, at the limit", {"convert", "kerno", "--to", "geotiff", "-o", "@"}, 0, {".tif"}},
      {"a binary pair, at the limit",
       {"convert", "kerno", "--to", "binary", "-o", "@"},
       0,
       {".las", ".los"}},
      {"an ASCII transfer pair, at the limit",
       {"convert", "kerno", "--to", "ascii", "-o", "@"},
       0,
       {".laa", ".loa"}},
      {"a graphics pair, at the limit",
       {"convert", "kerno", "--to", "graphics", "-o", "@"},
       0,
       {".lag", ".log"}},
      {"a picture, at the limit", {"plot", "kerno", "-o", "@.png"}, 0, {".png"}},
      {"a report, 15 bytes short", {"info", "kerno", "--report", "@.inf"}, 15, {".inf"}},
  };
  TempDir run;
  MakeSample(run.path(), "--columns 30 --rows 9");
  const std::size_t limit = NameLimit(run.path());
  const std::set<std::string> inputs = NamesIn(run.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string basename(limit - c.shortOfTheLimit - 4, 'n');  // 4: the extension
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments) {
      if (a[0] == '@') a = basename + a.substr(1);
    }
    arguments.push_back("--quiet");
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    std::set<std::string> expected = inputs;
    for (const std::string& extension : c.extensions) expected.insert(basename + extension);
    EXPECT_EQ(NamesIn(run.path()), expected);
    for (const std::string& extension : c.extensions) {
      std::filesystem::remove(run / (basename + extension));
    }
  }

  // One byte more than the folder takes: refused at creation, nothing written.
  const std::string tooLong(limit + 1 - 4, 'n');
  const ProcessResult result =
      RunKestovArguments(run.path(), {"convert", "kerno", "--to", "binary", "-o", tooLong});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "kestov: creating the output file failed on file '" + tooLong +
                                      ".las': File name too long\n");
  EXPECT_EQ(NamesIn(run.path()), inputs);
}

// The limit is a folder's, on one name: an output in nested folders whose whole path is longer
// than any one name may be, but whose own name is short, is written.
TEST(LongNames, TheLimitConcernsTheOutputsOwnNameNotItsWholePath) {
  TempDir run;
  MakeSample(run.path(), "--columns 30 --rows 9");
  const std::size_t limit = NameLimit(run.path());
  std::string folders;
  while (folders.size() <= limit) folders += std::string(60, 'd') + "/";
  std::filesystem::create_directories(run / folders);
  for (const char* to : {"binary", "ntv2"}) {
    SCOPED_TRACE(to);
    const ProcessResult result =
        RunKestovArguments(run.path(), {"convert", "kerno", "--to", to, "-o", folders + "out"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  EXPECT_EQ(NamesIn(run / folders), (std::set<std::string>{"out.gsb", "out.las", "out.los"}));
}

}  // namespace
}  // namespace kestov::test
