// Output names as long as a folder allows (255 bytes here): the temporary file beside such a
// name must fit too, and a name longer than that fails before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

TEST(LongNames, AnOutputNameThatFitsItsFolderIsWrittenUnderIt) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after the pair; "@" stands for the long basename
    std::size_t basenameLength;
    std::vector<std::string> extensions;
  };
  const Case cases[] = {
      {"NTv2, 238 bytes", {"convert", "kerno", "--to", "ntv2", "-o", "@"}, 234, {".gsb"}},
      {"GeoTIFF, 255 bytes", {"convert", "kerno", "--to", "geotiff", "-o", "@"}, 251, {".tif"}},
      {"a binary pair, 255 bytes",
       {"convert", "kerno", "--to", "binary", "-o", "@"},
       251,
       {".las", ".los"}},
      {"an ASCII transfer pair, 255 bytes",
       {"convert", "kerno", "--to", "ascii", "-o", "@"},
       251,
       {".laa", ".loa"}},
      {"a graphics pair, 255 bytes",
       {"convert", "kerno", "--to", "graphics", "-o", "@"},
       251,
       {".lag", ".log"}},
      {"a picture, 255 bytes", {"plot", "kerno", "-o", "@.png"}, 251, {".png"}},
      {"a report, 240 bytes", {"info", "kerno", "--report", "@.inf"}, 236, {".inf"}},
  };
  TempDir run;
  MakeSample(run.path(), "--columns 30 --rows 9");
  const std::set<std::string> inputs = NamesIn(run.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string basename(c.basenameLength, 'n');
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
  const std::string tooLong(252, 'n');
  const ProcessResult result =
      RunKestovArguments(run.path(), {"convert", "kerno", "--to", "binary", "-o", tooLong});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "KESTOV: creating the output file failed on file '" + tooLong +
                                      ".las': File name too long\n");
  EXPECT_EQ(NamesIn(run.path()), inputs);
}

}  // namespace
}  // namespace kestov::test
