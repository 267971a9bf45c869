// A text output that cannot hold a value of its window is refused before any output file
// exists: error records on the screen, one message, exit status 1; outputs that hold every value
// are written as before.
#include "output/UnwritableValues.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;

// Each case changes one node of a 25 x 5 binary grid and runs the whole program on it, so that a
// single value decides between a written and a refused output.
TEST(UnwritableValues, TextOutputsRefuseWhatTheirFieldsCannotHold) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // One line for each prompt. The sixth picks the form: A, G, or empty in the binary case. After
    // G a seventh picks the units: M for metres, empty in the cases in seconds.
    const char* answers;
    float lat, lon;      // the shifts of node (3, 2); every other node holds small values
    const char* output;  // the latitude file expected, or the one refused
    const char* error;   // part of the message, empty when the output is written
  };
  // With six decimals a 12-column field leaves five places for sign and whole digits. -9999.999000
  // takes exactly 12 characters and fits; -12345.680000 and 100000.000000 need 13 and do not. NaN
  // depends on the form: ASCII transfer refuses it, graphics and binary write it.
  const Case cases[] = {
      {"ASCII transfer, a latitude shift of -12345.678", "\n\n\n\n\nA\n\n\n\n\n\n\n", -12345.678f,
       0, "kerno.laa",
       "the ASCII transfer files cannot hold the minimum latitude shift of the window, "
       "-12345.680000 seconds of arc (it does not fit the 12 columns of its field)"},
      {"ASCII transfer, a longitude shift of 100000", "\n\n\n\n\nA\n\n\n\n\n\n\n", 0, 100000,
       "kerno.laa", "the maximum longitude shift of the window, 100000.000000 seconds of arc"},
      {"ASCII transfer, a NaN", "\n\n\n\n\nA\n\n\n\n\n\n\n", 0, kNaN, "kerno.laa",
       "the longitude shifts of the window (some of them are not numbers (NaN)"},
      {"ASCII transfer, -9999.999 fills its 12 columns", "\n\n\n\n\nA\n\n\n\n\n\n\n", -9999.999f, 0,
       "kerno.laa", ""},
      {"graphics in seconds, 123456", "\n\n\n\n\nG\n\n\n\n\n\n\n\n", 0, 123456, "kerno.lag",
       "the graphics files cannot hold the maximum longitude shift of the window, 123456.000000 "
       "seconds of arc"},
      {"graphics in seconds holds 4000 seconds", "\n\n\n\n\nG\n\n\n\n\n\n\n\n", 4000, 0,
       "kerno.lag", ""},
      {"graphics in metres, 4000 seconds (123 km)", "\n\n\n\n\nG\nM\n\n\n\n\n\n\n", 4000, 0,
       "kerno.lam", "the maximum latitude shift of the window, 123008.300000 metres"},
      {"graphics writes NaN as text", "\n\n\n\n\nG\n\n\n\n\n\n\n\n", kNaN, 0, "kerno.lag", ""},
      {"binary holds every value", "\n\n\n\n\n\n\n\n\n\n\n\n", -12345.678f, kNaN, "kestov.las", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir run;
    const GridHeader header = test::InputHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f);
    // k is the column and i the row. The other values stay within 3.125 in magnitude, so none of
    // them can cause a refusal.
    test::WriteInputPair(
        InputForm::kBinary, run / "kerno", header, [&](std::int32_t k, std::int32_t i) {
          if (k == 3 && i == 2) return std::pair{c.lat, c.lon};
          return std::pair{0.125f * static_cast<float>(k), -0.25f * static_cast<float>(i)};
        });
    // Taken once the input pair exists, so that the comparison at the end shows any file a refused
    // run leaves behind.
    const std::set<std::string> before = NamesIn(run.path());
    const test::ProcessResult result = test::RunKestovProcess(run.path(), c.answers);
    if (*c.error == '\0') {
      EXPECT_EQ(result.exitStatus, 0) << result.standardError;
      EXPECT_TRUE(fs::exists(run / c.output));
      // Exact comparison is sound here because both sides come from the same literal. The text
      // sought is column 2 (0.125 x 2) followed by column 3, with no blank between them because
      // the second value fills its field.
      if (c.lat == -9999.999f) {
        EXPECT_NE(test::ReadFileBytes(run / c.output).find("     .250000-9999.999000"),
                  std::string::npos);
      }
      continue;
    }
    EXPECT_EQ(result.exitStatus, 1);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // message begins with these words.
    EXPECT_EQ(result.standardError.rfind(
                  std::string("KESTOV: write failed on file '") + c.output + "': ", 0),
              0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find(c.error), std::string::npos) << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
    EXPECT_NE(result.standardOutput.find("*** ERROR *** \r\nThe "), std::string::npos);
    EXPECT_NE(result.standardOutput.find("No output files have been created."), std::string::npos);
    // The refusal itself contains "have been created.", so the search includes the CR LF to tell a
    // line announcing success from it.
    EXPECT_EQ(result.standardOutput.find("have been created.\r\n"), std::string::npos);
    EXPECT_EQ(NamesIn(run.path()), before);
  }
}

}  // namespace
}  // namespace kestov
