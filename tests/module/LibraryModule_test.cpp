// The program loads the code that uses libtiff, libgeotiff, libproj, libdeflate, libnetcdf and
// Cairo as a module, only for a run that needs it: the loader's own account of what it loads
// (LD_DEBUG) shows which runs load it, and a program without its module still reads and writes the
// TERVAL forms and NTv2, and ends every other run with one message, as it does with a module that
// is cut short or comes from another build.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    for (const char* library :
         {"libtiff", "libgeotiff", "libproj", "libcairo", "libdeflate", "libnetcdf"}) {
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
    EXPECT_EQ(result.standardError.rfind("kestov: loading the module failed on file '", 0), 0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find("kestov-libraries.so'"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
    EXPECT_EQ(test::NamesIn(run.path()), before);
  }
}

// Where the last loadable segment of a 64-bit module ends, read from its program headers.
std::uint64_t LoadSegmentsEnd(const std::string& module) {
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof header);
  std::uint64_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

TEST(LibraryModule, AModuleCutShortOrFromAnotherBuildIsRefusedBeforeItRuns) {
  test::TempDir run;
  test::MakeSample(run.path(), "--columns 40 --rows 30");
  const test::ProcessResult made =
      test::RunKestovArguments(run.path(), {"convert", "kerno", "--to", "geotiff", "-o", "t"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  fs::copy_file(KESTOV_BINARY, run / "kestov");
  const fs::path module = run / "kestov-libraries.so";
  std::string alone = "'";
  alone.append((run / "kestov").string()).append("' ");

  // The copy of the program runs with a whole copy of its module.
  const std::string whole = test::ReadFileBytes(KESTOV_MODULE);
  test::WriteFileBytes(module, whole);
  const test::ProcessResult good = test::RunCommand(run.path(), alone + "info t.tif --quiet");
  ASSERT_EQ(good.exitStatus, 0) << good.standardError;

  ASSERT_EQ(sizeof(void*), 8u) << "the cuts below read 64-bit program headers";
  const std::uint64_t segmentsEnd = LoadSegmentsEnd(whole);
  ASSERT_GT(segmentsEnd, 4096u);
  ASSERT_LT(segmentsEnd, whole.size()) << "the section headers follow the segments";
  // What the program says of a module cut to `length` bytes.
  const auto cutShort = [&whole](std::uint64_t length) {
    std::string reason = "it is cut short (";
    reason.append(std::to_string(length)).append(" bytes of the ");
    return reason.append(std::to_string(whole.size())).append(" its ELF headers describe)\n");
  };
  const std::string otherBuild = "it comes from another build of KESTOV (its table is version ";
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // the start of what follows the name of the module
  };
  const Case cases[] = {
      {"cut to 4 KiB", whole.substr(0, 4096), cutShort(4096)},
      {"cut one byte short of its last load segment", whole.substr(0, segmentsEnd - 1),
       cutShort(segmentsEnd - 1)},
      {"cut in its section headers", whole.substr(0, whole.size() - 1), cutShort(whole.size() - 1)},
      {"not a shared library at all", "KESTOV\n", "it is not an ELF file\n"},
      {"from a build whose table has another version",
       test::ReadFileBytes(KESTOV_OTHER_VERSION_MODULE), otherBuild},
      {"from a build whose table has another size", test::ReadFileBytes(KESTOV_OTHER_SIZE_MODULE),
       otherBuild},
  };
  const std::string expected =
      "kestov: loading the module failed on file '" + module.string() + "': ";
  for (const Case& c : cases) {
    test::WriteFileBytes(module, c.bytes);
    for (const char* arguments : {"convert kerno --to geotiff -o u --quiet",
                                  "plot kerno -o p.png --quiet", "info t.tif --quiet"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + arguments);
      const auto before = test::NamesIn(run.path());
      const test::ProcessResult result = test::RunCommand(run.path(), alone + arguments);
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.standardError.rfind(expected + c.reason, 0), 0u) << result.standardError;
      EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
      EXPECT_EQ(result.standardOutput, "");
      EXPECT_EQ(test::NamesIn(run.path()), before);
    }
  }
}

}  // namespace
}  // namespace kestov
