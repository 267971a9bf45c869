// What a run guarantees when things go wrong: a failed write ends it with one message on the
// standard error and exit status 1, and no half-written file takes the place of a good one; a
// hostile header in a small file costs bounded memory; values that are not numbers pass through
// a binary copy bit for bit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Tables.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "output/WriteGridPair.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KESTOV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTOV_TEST_ASAN 1
#endif
#endif

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;
using test::ProcessResult;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Runs the built kestov in `folder` from a bash script that first runs `limits` (ulimit and
// trap lines), so that the limits hold for kestov alone. The script and the standard streams
// live outside `folder`, which holds only what the run leaves.
ProcessResult RunKestovLimited(const fs::path& folder, const std::string& input,
                               const std::string& limits) {
  TempDir streams;
  WriteFileBytes(streams / "stdin", input);
  WriteFileBytes(streams / "run.sh", limits + "\nexec '" + std::string(KESTOV_BINARY) + "'\n");
  const std::string command =
      "cd '" + folder.string() + "' && bash '" + (streams / "run.sh").string() + "' < '" +
      (streams / "stdin").string() + "' > '" + (streams / "stdout").string() + "' 2> '" +
      (streams / "stderr").string() + "'";
  const int status = std::system(command.c_str());
  ProcessResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = ReadFileBytes(streams / "stdout");
  result.standardError = ReadFileBytes(streams / "stderr");
  return result;
}

// Works in a folder for the life of the object (output names of 32 characters hold no folder).
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

// The last characters of a screen, for a failure message.
std::string Tail(const std::string& text) {
  return text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Answers that take the sample pair kerno (273 x 121, binary) through the whole dialogue with
// every default but the output kind: B gives kestov.las/.los (133712 bytes each), A gives
// kerno.laa/.loa (about 412 kB each).
constexpr char kToBinary[] = "\n\n\n\n\n\n\n\n\n\n\n\n";
constexpr char kToAscii[] = "\n\n\n\n\nA\n\n\n\n\n\n\n";

// A file-size limit (with SIGXFSZ as the shell leaves it: the program must not die by it): the
// ASCII output outgrows the writer's buffer and fails during the rows; the binary output, and a
// smaller ASCII transfer output, fit the buffer and fail only when the writer writes them out
// before reporting success (at 129 or 130 KiB the sample's 133712-byte binary output is cut near
// its end). Either way the run ends with one message and status 1, its temporary files go, and
// the earlier files of the final names stay byte for byte. Without the limit the same run
// replaces them with what it writes where there were none, and leaves no temporary file.
TEST(OutputFailure, FileSizeLimitLeavesEarlierFilesUntouched) {
  struct Case {
    const char* what;
    const char* sample;  // arguments of the sample generator
    const char* keys;
    const char* limit;
    const char* latName;
    const char* lonName;
    std::uintmax_t outputSize;  // 0: not checked
  };
  const Case cases[] = {
      {"ASCII output, failing during the rows", "", kToAscii, "ulimit -f 64", "kerno.laa",
       "kerno.loa", 0},
      {"binary output, failing when written out", "", kToBinary, "ulimit -f 64", "kestov.las",
       "kestov.los", 133712},
      {"binary output cut near its end", "", kToBinary, "ulimit -f 130", "kestov.las", "kestov.los",
       133712},
      {"binary output cut a KiB earlier", "", kToBinary, "ulimit -f 129", "kestov.las",
       "kestov.los", 133712},
      {"smaller ASCII output, failing when written out", "--columns 60 --rows 40", kToAscii,
       "ulimit -f 20", "kerno.laa", "kerno.loa", 0},
  };
  const std::string earlierLat = "earlier latitude file\r\n";
  const std::string earlierLon = "earlier longitude file\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    test::MakeSample(run.path(), c.sample);
    WriteFileBytes(run / c.latName, earlierLat);
    WriteFileBytes(run / c.lonName, earlierLon);
    const std::set<std::string> before = NamesIn(run.path());

    const ProcessResult limited = RunKestovLimited(run.path(), c.keys, c.limit);
    EXPECT_EQ(limited.exitStatus, 1);
    EXPECT_EQ(limited.standardError,
              std::string("KESTOV: write failed on file '") + c.latName + "': File too large\n");
    EXPECT_TRUE(EndsWith(limited.standardOutput,
                         std::string("KESTOV is now creating the '") + c.latName + "' and '" +
                             c.lonName + "' files.\r\nThis process may take several minutes."))
        << Tail(limited.standardOutput);
    EXPECT_EQ(NamesIn(run.path()), before);
    EXPECT_TRUE(ReadFileBytes(run / c.latName) == earlierLat);
    EXPECT_TRUE(ReadFileBytes(run / c.lonName) == earlierLon);

    const ProcessResult unlimited = RunKestovLimited(run.path(), c.keys, "");
    EXPECT_EQ(unlimited.exitStatus, 0) << unlimited.standardError;
    EXPECT_EQ(unlimited.standardError, "");
    EXPECT_TRUE(EndsWith(unlimited.standardOutput,
                         "End of program KESTOV\r\nStop - Program terminated.\n"));
    EXPECT_EQ(NamesIn(run.path()), before);
    // The replaced files are the bytes of the same run in a folder without earlier files.
    TempDir fresh;
    test::MakeSample(fresh.path(), c.sample);
    ASSERT_EQ(RunKestovLimited(fresh.path(), c.keys, "").exitStatus, 0);
    for (const char* name : {c.latName, c.lonName}) {
      const std::string expected = ReadFileBytes(fresh / name);
      const std::string replaced = ReadFileBytes(run / name);
      EXPECT_TRUE(replaced == expected)
          << name << ": " << test::DescribeDifference(expected, replaced);
    }
    if (c.outputSize != 0) {
      EXPECT_EQ(fs::file_size(run / c.latName), c.outputSize);
      EXPECT_EQ(fs::file_size(run / c.lonName), c.outputSize);
    }
  }
}

// An output name that is an existing folder is found when the file is created, before anything
// is written: the other file of the pair never takes its name, and nothing claims success.
TEST(OutputFailure, OutputNameThatIsAFolderEndsTheRunAtCreation) {
  struct Case {
    const char* what;
    const char* keys;
    const char* folder;
    const char* earlier;    // a file of the pair's other name, which must stay as it was
    const char* screenEnd;  // the last text on the screen
  };
  const Case cases[] = {
      {"longitude file of a binary pair", kToBinary, "kestov.los", "kestov.las",
       "Standard Deviation        .170          .027        5.230         2.155"},
      {"information report", "\n\n\n\n\nI\n\n", "kerno.inf", nullptr,
       "The '.inf' extension will be added to the basename by KESTOV.  The default\r\n"
       "base file name is 'kerno'.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    test::MakeSample(run.path(), "");
    fs::create_directory(run / c.folder);
    if (c.earlier != nullptr) WriteFileBytes(run / c.earlier, "earlier\r\n");
    const std::set<std::string> before = NamesIn(run.path());
    const ProcessResult result = test::RunKestovProcess(run.path(), c.keys);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              std::string("KESTOV: creating the output file failed on file '") + c.folder +
                  "': Is a directory\n");
    EXPECT_TRUE(EndsWith(result.standardOutput, c.screenEnd)) << Tail(result.standardOutput);
    EXPECT_EQ(NamesIn(run.path()), before);
    if (c.earlier != nullptr) {
      EXPECT_TRUE(ReadFileBytes(run / c.earlier) == "earlier\r\n");  // bytes not printed
    }
  }
}

// The screen is written like any file: a standard output that takes no bytes ends the run at
// the first flush (before the first RETURN pause is read), with status 1 and no output files.
TEST(OutputFailure, AScreenThatCannotBeWrittenEndsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TempDir run;
  test::MakeSample(run.path(), "");
  const std::set<std::string> before = NamesIn(run.path());
  const ProcessResult result = RunKestovLimited(run.path(), kToAscii, "exec >/dev/full");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "KESTOV: write failed on the screen (standard output)\n");
  EXPECT_EQ(NamesIn(run.path()), before);
}

// A header of 96 bytes and nothing else, in both files of the pair `name`.
void WriteHeaderOnlyPair(const fs::path& folder, const std::string& name, std::int32_t nc,
                         std::int32_t nr, float dx, float dy) {
  const GridHeader header = test::InputHeader(nc, nr, -131.0f, dx, 20.0f, dy);
  const auto bytes = EncodeBinaryHeader(header);
  const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  WriteFileBytes(folder / (name + ".las"), text);
  WriteFileBytes(folder / (name + ".los"), text);
}

// A header claiming huge rows or columns in a file of 96 bytes: refused by the header check, or
// failing at the first row read, in bounded memory. The run is limited to 1 GiB of address
// space; a sanitizer build, which reserves far more at start, limits each allocation instead.
TEST(HostileHeader, HugeCountsInASmallFileFailInBoundedMemory) {
  struct Case {
    const char* name;
    std::int32_t nc;
    std::int32_t nr;
    float dx;
    float dy;
    int status;
    const char* standardError;
  };
  const Case cases[] = {
      // A row record of 2^33 bytes has no 32-bit record length: the header is incorrect.
      {"wide", 2147483647, 5, 1e-9f, 0.25f, 0, ""},
      // Passes the header check (a record length of 2^31 - 4 bytes), fails at its first row.
      {"big", 536870910, 5, 1e-7f, 0.25f, 1,
       "KESTOV: read of row 1 (record 2) failed on file 'big.las': the file does not hold the "
       "whole record\n"},
      {"tall", 25, 2147483647, 0.25f, 1e-8f, 1,
       "KESTOV: read of row 1 (record 2) failed on file 'tall.las': the file does not hold the "
       "whole record\n"},
  };
#ifdef KESTOV_TEST_ASAN
  const std::string limits =
      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1024\"";
#else
  const std::string limits = "ulimit -v 1048576";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run;
    WriteHeaderOnlyPair(run.path(), c.name, c.nc, c.nr, c.dx, c.dy);
    const std::set<std::string> before = NamesIn(run.path());
    // Binary pair `name`, information report under the default name.
    const ProcessResult result =
        RunKestovLimited(run.path(), std::string("\n\nB\n") + c.name + "\n\nI\n\n", limits);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.standardError, c.standardError);
    if (c.status == 0) {
      EXPECT_NE(result.standardOutput.find("is incorrect!"), std::string::npos);
    } else {
      // The failure comes where the first row is read: after the announcement, before a table.
      EXPECT_TRUE(
          EndsWith(result.standardOutput,
                   "shift values in the input grids.\r\nThis process may take several minutes."));
    }
    EXPECT_EQ(NamesIn(run.path()), before);  // the report's temporary file is gone too
  }
}

// The probe that lets a reader allocate its row buffers late fails exactly as the read would,
// and leaves the file readable at any record.
TEST(HostileHeader, ProbingForTheFirstRowFailsLikeTheReadAndKeepsTheFileReadable) {
  TempDir dir;
  const GridHeader header = test::InputHeader(25, 3, -131.0f, 0.25f, 20.0f, 0.25f);
  test::WriteInputPair(InputForm::kBinary, dir / "grid", header,
                       [](std::int32_t k, std::int32_t i) {
                         return std::pair{0.5f * k + i, -1.0f * i};
                       });
  const std::string name = (dir / "grid.las").string();
  const std::string bytes = ReadFileBytes(name);
  ASSERT_EQ(bytes.size(), 416u);
  struct Case {
    std::size_t keep;
    std::int32_t row;
    bool held;
  };
  const Case cases[] = {
      {416, 3, true}, {416, 4, false}, {415, 3, false}, {415, 2, true}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keep << " bytes, row " << c.row);
    WriteFileBytes(dir / "cut.las", bytes.substr(0, c.keep));
    RecordFile file;
    ASSERT_TRUE(file.OpenForReading((dir / "cut.las").string(), BinaryRecordLength(25)));
    const auto probed = test::CaptureTermination([&] { RequireBinaryRow(file, c.row); });
    BinaryRowReader reader(25);
    std::vector<float> row(25);
    const auto read = test::CaptureTermination([&] { reader.ReadRow(file, c.row, row); });
    EXPECT_EQ(probed.happened, !c.held);
    EXPECT_EQ(read.happened, !c.held);
    EXPECT_EQ(probed.exitStatus, read.exitStatus);
    EXPECT_EQ(probed.standardError, read.standardError);
    if (c.held) {
      EXPECT_EQ(row[2], 0.5f * 3 + static_cast<float>(c.row));
    }
  }
}

// A basename of the greatest length, typed on a longer line: its first 28 characters name the
// pair (file names of exactly 32 characters) and the report.
TEST(LongestBasename, TwentyEightCharactersTypedOnALongerLine) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz01";
  ASSERT_EQ(base.size(), 28u);
  TempDir run;
  test::MakeSample(run.path(), "--basename " + base + " --columns 25 --rows 5");
  const ProcessResult result = test::RunKestovProcess(
      run.path(), "\n\nB\n" + base + "-and-more-than-fits\n" + base + "   \n\nI\n\n");
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  // The longer answer is refused, not cut to the name of another grid.
  EXPECT_NE(
      result.standardOutput.find("\r\n\r\nERROR - A basename may have at most 28 characters.\r\n"),
      std::string::npos);
  EXPECT_NE(result.standardOutput.find("Binary files '" + base + ".las' and '" + base +
                                       ".los' have been opened."),
            std::string::npos);
  EXPECT_NE(result.standardOutput.find("base file name is '" + base + "'."), std::string::npos);
  EXPECT_EQ(NamesIn(run.path()),
            (std::set<std::string>{base + ".las", base + ".los", base + ".inf"}));
  EXPECT_NE(ReadFileBytes(run / (base + ".inf"))
                .find(" Files '" + base + ".las' and '" + base + ".los' are binary.\r\n"),
            std::string::npos);
}

// In a run the statistics pass reads exactly the rows the writer reads, from the same files
// with the same layouts, before the writer runs: a missing or malformed row ends the run there.
// The writer's own failure path is therefore reached here directly: its output files are
// created, the read fails, and the run ends without leaving them.
TEST(WriterReadFailure, EndsTheRunAndRemovesTheOutputFiles) {
  struct Case {
    const char* what;
    InputForm form;
    OutputKind kind;
    const char* latName;
    const char* lonName;
    const char* standardError;
  };
  const Case cases[] = {
      {"binary input, longitude file cut in row 4", InputForm::kBinary, OutputKind::kAscii,
       "out.laa", "out.loa",
       "KESTOV: read of row 4 (record 5) failed on file 'in.los': the file does not hold the "
       "whole record\n"},
      {"ASCII input, longitude value line of row 4 malformed", InputForm::kAscii,
       OutputKind::kBinary, "out.las", "out.los",
       "KESTOV: read failed on file 'in.loa': line 18: value 1 is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const InFolder inFolder(dir.path());
    const GridHeader header = test::InputHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f);
    test::WriteInputPair(c.form, "in", header, [](std::int32_t k, std::int32_t i) {
      return std::pair{0.25f * k, -0.5f * i};
    });
    if (c.form == InputForm::kBinary) {
      std::string bytes = ReadFileBytes("in.los");
      bytes.resize(4 * 104 + 50);  // the header, rows 1 to 3 and part of row 4
      WriteFileBytes("in.los", bytes);
    } else {
      // Row 4 begins on line 2 + 3 x 5 + 1 = 18 (five lines per row of 25 values).
      std::string bytes = ReadFileBytes("in.loa");
      std::size_t at = 0;
      for (int line = 1; line < 18; ++line) at = bytes.find('\n', at) + 1;
      bytes[at + 8] = 'x';
      WriteFileBytes("in.loa", bytes);
    }
    WriteFileBytes(c.latName, "earlier\r\n");
    const std::set<std::string> before = NamesIn(".");

    const UnitTable units;
    Channels channels(units);
    const InputPair input = test::OpenInputPair(channels, c.form, "in");
    ExtractionWindow window;
    window.west = -131.0f;
    window.east = -125.0f;
    window.south = 20.0f;
    window.north = 21.0f;
    window.firstColumn = 1;
    window.lastColumn = 25;
    window.firstRow = 1;
    window.lastRow = 5;
    std::istringstream keys;
    std::ostringstream screen;
    Console console(keys, screen);
    const auto ended = test::CaptureTermination([&] {
      const OutputChoice output{&cli::CommandLineOutput(c.kind), MakeFixedText<32>(c.latName),
                                MakeFixedText<32>(c.lonName), ShiftUnits::kArcSeconds};
      WriteGridPair(console, channels, input, output, window, ShiftStatistics{});
    });
    EXPECT_TRUE(ended.happened);
    EXPECT_EQ(ended.exitStatus, 1);
    EXPECT_EQ(ended.standardError, c.standardError);
    EXPECT_TRUE(
        EndsWith(screen.str(), std::string("' files.\r\nThis process may take several minutes.")));
    EXPECT_EQ(NamesIn("."), before);
    EXPECT_TRUE(ReadFileBytes(c.latName) == "earlier\r\n");
  }
}

// Shifts that are not numbers, infinities, a negative zero and a subnormal go from a binary pair
// into a binary pair with their bit patterns unchanged (quiet, signalling, negative and payload
// NaNs alike): the statistics only compare and add them, the writer only copies them.
TEST(NotANumber, BinaryCopyKeepsEveryBitPattern) {
  static constexpr std::uint32_t kPatterns[] = {
      0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FC12345u, 0xFFFFFFFFu,
      0x7F800000u, 0xFF800000u, 0x80000000u, 0x00000001u,
  };
  constexpr std::size_t kCount = sizeof kPatterns / sizeof kPatterns[0];
  TempDir run;
  const GridHeader header = test::InputHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f);
  // Every pattern in both files, at different nodes of each row, among ordinary shifts.
  test::WriteInputPair(
      InputForm::kBinary, run / "kerno", header, [](std::int32_t k, std::int32_t i) {
        const std::size_t lat = static_cast<std::size_t>(k + 3 * i) % 12;
        const std::size_t lon = static_cast<std::size_t>(2 * k + i) % 12;
        return std::pair{lat < kCount ? std::bit_cast<float>(kPatterns[lat]) : 0.125f * k,
                         lon < kCount ? std::bit_cast<float>(kPatterns[lon]) : -0.25f * i};
      });
  const ProcessResult result = test::RunKestovProcess(run.path(), kToBinary);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  for (const char* extension : {".las", ".los"}) {
    SCOPED_TRACE(extension);
    const std::string input = ReadFileBytes(run / (std::string("kerno") + extension));
    const std::string output = ReadFileBytes(run / (std::string("kestov") + extension));
    ASSERT_EQ(output.size(), input.size());
    std::set<std::uint32_t> seen;
    for (std::size_t record = 2; record <= 6; ++record) {
      for (std::size_t k = 0; k < 25; ++k) {
        const std::size_t at = (record - 1) * 104 + 4 + 4 * k;
        const auto byte = [&](std::size_t n) {
          return std::uint32_t{static_cast<unsigned char>(input[at + n])} << (8 * n);
        };
        seen.insert(byte(0) | byte(1) | byte(2) | byte(3));  // little-endian
        EXPECT_EQ(output.compare(at, 4, input, at, 4), 0)
            << "record " << record << ", column " << k + 1;
      }
    }
    for (std::uint32_t pattern : kPatterns)
      EXPECT_EQ(seen.count(pattern), 1u) << std::hex << pattern;
  }
}

}  // namespace
}  // namespace kestov

namespace kestov {
namespace {

// A read that fails (an input that is a link to /proc/self/mem, whose first page no process has
// mapped) is reported as the read error it is, not as a file shorter than its header.
TEST(InputFailure, AReadErrorIsReportedAsSuch) {
  TempDir run;
  test::MakeSample(run.path(), "--columns 25 --rows 5");
  fs::remove(run / "kerno.las");
  fs::create_symlink("/proc/self/mem", run / "kerno.las");
  const ProcessResult result = test::RunKestovProcess(run.path(), "\n\n\n\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "KESTOV: read failed on file 'kerno.las': Input/output error\n");
}

}  // namespace
}  // namespace kestov
