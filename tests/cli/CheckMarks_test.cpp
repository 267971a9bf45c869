// kestov check --marks: survey marks moved through the grid as kestov at moves them and held
// against their published coordinates, a "mark" warning for each beyond the tolerance (metres)
// or outside the grid; --strict makes them the exit status. The marks file's lines, and its
// refusals before any grid is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CheckCommand.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

TEST(CheckMarks, MarksBeyondTheToleranceOrOutsideAreWarningsThatStrictCounts) {
  test::TempDir folder;
  std::string nodes;
  // 25 nodes from 46.00 to 46.20 N and 2.00 to 2.20 E. Both shifts grow evenly with row and
  // column, so the grid has no spike to add warnings of its own.
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      char line[96];
      std::snprintf(line, sizeof line, "%.2f %.2f %.4f %.4f\n", 46 + 0.05 * r, 2 + 0.05 * c,
                    0.1 + 0.03 * r + 0.01 * c, 0.5 - 0.02 * r + 0.04 * c);
      nodes += line;
    }
  }
  test::WriteFileBytes(folder / "nodes.txt", nodes);
  test::ProcessResult run = test::RunKestovArguments(
      folder.path(), {"convert", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon",
                      "--longitude-positive", "east", "--to", "ntv2", "-o", "grid"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // The published coordinates as kestov at gives them, to 10 decimals (about 0.01 mm).
  run =
      test::RunKestovArguments(folder.path(), {"at", "grid.gsb", "46.07", "2.13", "46.11", "2.02"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::istringstream at(run.standardOutput);
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  std::string rest;
  at >> lat1 >> lon1;
  // Drops the rest of the first point's line (shifts and sub-grid name), so that the next read
  // starts at the second point.
  std::getline(at, rest);
  at >> lat2 >> lon2;
  // The second mark published 5 mm north of where the grid moves it (1e-3 / 111.2 km a degree).
  char marks[256];
  std::snprintf(marks, sizeof marks,
                "# lat lon lat_out lon_out\n46.07 2.13 %.10f %.10f A1\n\n46.11,2.02, %.10f,%.10f\n"
                "10 10 10 10  # outside\n",
                lat1, lon1, lat2 + 0.005 / 111200.0, lon2);
  test::WriteFileBytes(folder / "marks.txt", marks);
  const struct {
    std::vector<std::string> more;
    int status;
    // The mark outside the grid counts in each case. The second mark, 5 mm off, is the other one
    // until a tolerance of 0.01 m lets it pass.
    int marksFound;
    bool secondFound;
  } cases[] = {
      {{}, 0, 2, true},
      {{"--strict"}, 1, 2, true},
      {{"--marks-tolerance", "0.01"}, 0, 1, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"check", "grid.gsb", "--marks", "marks.txt"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    SCOPED_TRACE(arguments.back());
    run = test::RunKestovArguments(folder.path(), arguments);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardOutput << run.standardError;
    int found = 0;
    // Searching on from at + 1 steps past the match just counted; without it the loop would not
    // end.
    for (std::size_t at = run.standardOutput.find("warning mark"); at != std::string::npos;
         at = run.standardOutput.find("warning mark", at + 1)) {
      ++found;
    }
    EXPECT_EQ(found, c.marksFound) << run.standardOutput;
    // A1 was published where the grid moves it, so it must stay unreported even at the default
    // tolerance.
    EXPECT_EQ(run.standardOutput.find("line 2 (A1)"), std::string::npos) << run.standardOutput;
    EXPECT_EQ(run.standardOutput.find("mark on line 4, 46.11") != std::string::npos, c.secondFound)
        << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("mark on line 5, 10.000000000 N, 10.000000000 E: no "
                                      "sub-grid holds it"),
              std::string::npos)
        << run.standardOutput;
  }
  // Still the output of the last case, with the tolerance of 0.01: its one warning is the mark
  // outside, so the grid adds none.
  EXPECT_NE(run.standardOutput.find(": 0 errors, 1 warning"), std::string::npos);
  // Run again without a tolerance, so the second mark is back, with its distance of 5 mm given to
  // four decimals.
  run = test::RunKestovArguments(folder.path(),
                                 {"check", "grid.gsb", "--marks", "marks.txt", "--json"});
  EXPECT_NE(run.standardOutput.find("\"code\": \"mark\""), std::string::npos);
  EXPECT_NE(run.standardOutput.find("0.0050 m from its published"), std::string::npos)
      << run.standardOutput;
}

TEST(CheckMarks, ReadsTheMarksFileAndRefusesALineNamingIt) {
  std::vector<SurveyMark> marks;
  EXPECT_EQ(
      cli::ReadSurveyMarks("# c\n46.1 2.2 46.2 2.3 station 7\r\n\n10S 20W,-10.5 -20.5\n", marks),
      "");
  // Fatal, because the lines below index both marks.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].line, 2);
  // All that follows the four numbers, inner blank included, without the carriage return that
  // ended the line.
  EXPECT_EQ(marks[0].label, "station 7");
  EXPECT_EQ(marks[0].latOut, 46.2);
  EXPECT_EQ(marks[1].line, 4);
  // 10S becomes -10 and 20W becomes -20, while the second point of the same line uses signs and a
  // comma parts the two.
  EXPECT_EQ(marks[1].lat, -10);
  EXPECT_EQ(marks[1].lon, -20);
  EXPECT_EQ(marks[1].lonOut, -20.5);
  // In the second text the first line is good, so the message must name the line that fails and
  // not the first.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"46 2 46\n", "line 1: '46 2 46' is not LAT LON LAT_OUT LON_OUT"},
      {"46 2 46 2\n46 2 x 2\n", "line 2: '46 2 x 2'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    std::vector<SurveyMark> none;
    EXPECT_NE(cli::ReadSurveyMarks(c.text, none).find(c.error), std::string::npos);
  }
  test::TempDir folder;
  test::WriteFileBytes(folder / "marks.txt", "46 2 x 2\n");
  // No missing.gsb exists either. A grid that cannot be read would end in exit status 1, so the 2
  // shows that the marks file was refused first.
  const test::ProcessResult run =
      test::RunKestovArguments(folder.path(), {"check", "missing.gsb", "--marks", "marks.txt"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("--marks: 'marks.txt', line 1:"), std::string::npos)
      << run.standardError;
}

}  // namespace
}  // namespace kestov
