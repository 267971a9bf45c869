// Outputs written on several threads: the text rows formatted and the GeoTIFF tiles compressed
// by workers hold the same bytes, whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.hpp"
#include "io/Files.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

// Each case runs `kestov convert` on a sample pair at several thread counts; every file the
// runs write must be the same bytes as the single-threaded run's. The sizes reach past one batch
// of rows (several blocks, a partial last batch), past 1024 values in a graphics row, and past
// one tile and one band of tiles in either direction.
TEST(ParallelWriting, EveryThreadCountWritesTheSameBytes) {
  struct Case {
    const char* what;
    const char* sample;
    std::vector<std::string> convert;  // after "convert INPUT"
    std::vector<std::string> files;
    std::string input = "kerno";
    std::string bytes = "";  // where given, the input file's
  };
  // A GeoTIFF of a parent and a child, each with accuracies (four samples), the parent wider
  // and taller than one tile.
  test::TiffImage parent;
  parent.gridName = "PARENT1";
  parent.accuracy = true;
  parent.width = 300;
  parent.height = 270;
  test::TiffImage child = test::ChildImage("CHILD1", "PARENT1");
  child.accuracy = true;
  const Case cases[] = {
      {"ASCII transfer, 1030 columns",
       "--columns 1030 --rows 300 --dy 0.1",
       {"--to", "ascii"},
       {"out.laa", "out.loa"}},
      {"graphics in metres, rows of more than 1024 values",
       "--columns 1030 --rows 300 --dy 0.1",
       {"--to", "graphics", "--units", "metres"},
       {"out.lam", "out.lom"}},
      {"graphics in seconds, a narrow grid of many rows",
       "--form ascii --columns 7 --rows 3000 --dy 0.01",
       {"--to", "graphics"},
       {"out.lag", "out.log"}},
      {"GeoTIFF of 3 x 3 tiles, partial at the east and south",
       "--columns 600 --rows 700 --dy 0.09",
       {"--to", "geotiff"},
       {"out.tif"}},
      {"GeoTIFF of one tile", "--columns 40 --rows 24", {"--to", "geotiff"}, {"out.tif"}},
      {"GeoTIFF of a grid file's two images, four samples each",
       "--columns 40 --rows 24",
       {"--to", "geotiff"},
       {"out.tif"},
       "pc.tif",
       test::MakeGeoTiff({parent, child})},
  };
  // A GeoTIFF's DateTime is the time of the run unless SOURCE_DATE_EPOCH says otherwise.
  const test::ScopedVariable epoch("SOURCE_DATE_EPOCH", "1700000000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    test::MakeSample(run.path(), c.sample);
    if (!c.bytes.empty()) test::WriteFileBytes(run / c.input, c.bytes);
    std::vector<std::string> single;
    for (const char* threads : {"1", "2", "5", ""}) {
      SCOPED_TRACE(std::string("threads ") + (*threads != '\0' ? threads : "(default)"));
      std::vector<std::string> arguments = {"convert", c.input, "-o", "out", "--quiet"};
      arguments.insert(arguments.end(), c.convert.begin(), c.convert.end());
      if (*threads != '\0') arguments.insert(arguments.end(), {"--threads", threads});
      const test::ProcessResult result = test::RunKestovArguments(run.path(), arguments);
      ASSERT_EQ(result.exitStatus, 0) << result.standardError;
      for (std::size_t f = 0; f < c.files.size(); ++f) {
        const std::string bytes = test::ReadFileBytes(run / c.files[f]);
        if (single.size() < c.files.size()) {
          ASSERT_FALSE(bytes.empty());
          single.push_back(bytes);
        } else if (bytes != single[f]) {
          ADD_FAILURE() << c.files[f] << ": " << test::DescribeDifference(single[f], bytes);
        }
      }
    }
  }
}

// A disk that fills at any write and stays full fails the writes of both files of a pair: the
// file named is the latitude file, which a single thread writing both in order reaches first,
// whatever the thread count and wherever the disk fills.
TEST(ParallelWriting, AFullDiskNamesTheLatitudeFileAtEveryThreadCount) {
  struct Case {
    const char* to;
    const char* lat;
    const char* lon;
  };
  const Case cases[] = {{"ascii", "out.laa", "out.loa"}, {"graphics", "out.lag", "out.log"}};
  test::TempDir run;
  // Several batches of rows, so that the file threads run apart.
  test::MakeSample(run.path(), "--columns 400 --rows 300 --dy 0.1");
  const std::string input = (run / "kerno").string();
  const std::string output = (run / "out").string();
  const std::set<std::string> inputs = test::NamesIn(run.path());
  for (const Case& c : cases) {
    for (const char* threads : {"1", "2", "3", "8"}) {
      int failures = 0;
      for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.to) + ", threads " + threads + ", full from write " +
                     std::to_string(n));
        std::ostringstream out, err;
        PlanOutputWriteFailure(n, true);
        const test::Termination t = test::CaptureTermination([&] {
          cli::RunCommandLine(
              {"convert", input, "--to", c.to, "-o", output, "--quiet", "--threads", threads}, out,
              err);
        });
        PlanOutputWriteFailure(0);
        if (!t.happened) {  // the run made fewer than n writes
          fs::remove(run / c.lat);
          fs::remove(run / c.lon);
          break;
        }
        ++failures;
        EXPECT_EQ(t.exitStatus, 1);
        EXPECT_EQ(t.standardError, "kestov: write failed on file '" + (run / c.lat).string() +
                                       "': No space left on device\n");
        ASSERT_EQ(test::NamesIn(run.path()), inputs);
      }
      EXPECT_GE(failures, 2) << c.to << " with " << threads << " threads";
    }
  }
}

// --threads holds whatever the input: a pair, an NTv2 file or a GeoTIFF. The run's threads are
// counted (in /proc) while it writes; --threads 1 is the single-threaded path.
TEST(ParallelWriting, TheThreadCountHoldsForEveryFormOfInput) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 1000 --rows 400 --dy 0.1");
  for (const char* to : {"ntv2", "geotiff"}) {
    ASSERT_EQ(test::RunKestovArguments(run.path(), {"convert", "kerno", "--to", to, "-o", "kerno"})
                  .exitStatus,
              0);
  }
  for (const char* input : {"kerno", "kerno.gsb", "kerno.tif"}) {
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::string(input) + " with " + std::to_string(threads) + " threads");
      const test::ProcessResult result = test::RunCommand(
          run.path(), "'" KESTOV_BINARY "' convert " + std::string(input) +
                          " --to graphics --units metres -o out --quiet --threads " +
                          std::to_string(threads) +
                          " & p=$!; most=0; while kill -0 $p 2>/dev/null; do"
                          " t=(/proc/$p/task/*); (( ${#t[@]} > most )) && most=${#t[@]}; done;"
                          " wait $p; echo \"$? $most\"");
      EXPECT_EQ(result.standardOutput.substr(0, 2), "0 ") << result.standardError;
      // Never more threads than asked, and all of them at work at some time of the run.
      EXPECT_EQ(std::stoi(result.standardOutput.substr(2)), threads) << result.standardOutput;
    }
  }
}

TEST(ParallelWriting, ThreadCountsOutsideTheRangeAreUsageErrors) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 25 --rows 5");
  for (const char* threads : {"0", "1025", "-2", "two", "0x4", "4.0"}) {
    SCOPED_TRACE(threads);
    const test::ProcessResult result = test::RunKestovArguments(
        run.path(), {"convert", "kerno", "--to", "ascii", "-o", "out", "--threads", threads});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "kestov: --threads: '" + std::string(threads) +
                                        "': a whole number of threads from 1 to 1024 is "
                                        "expected\n");
    EXPECT_FALSE(fs::exists(run / "out.laa"));
  }
}

}  // namespace
}  // namespace kestov
