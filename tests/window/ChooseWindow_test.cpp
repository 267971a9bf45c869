/*
 * Plays scripted keyboard answers to ChooseWindow and checks the window it returns, in most tests
 * along with the complete screen text. A script answers minimum and maximum latitude, minimum and
 * maximum longitude, then the confirmation, one line each. Longitudes are typed and shown
 * west-positive but stored east-positive, so 80.25 and 90.75 typed become a west edge below -90
 * and an east edge above -81. Expected screens are joined from shared pieces in the order they
 * appear.
 */
#include "window/ChooseWindow.hpp"

#include <gtest/gtest.h>

#include "cli/Tables.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "support/TestSupport.hpp"
#include "window/WindowScreens.hpp"

namespace kestov {
namespace {

const OutputKindRow& Row(OutputKind kind) { return cli::CommandLineOutput(kind); }

using test::kMaxLat;
using test::kMaxLonBuffered;
using test::kMaxLonRounded;
using test::kMinLat;
using test::kMinLon;
using test::MakeGeometry;
using test::RunOnConsole;
using test::Shown;
using test::StandardGrid;

const std::string kFormFeed = Shown({""});
const std::string kBufferedExplanation =
    Shown({"The extracted TERVAL grids will be automatically buffered to the next",
           "whole degree plus one by KESTOV.  Please enter the latitude and longitude",
           "extremes for your area of interest.  Enter the values in decimal degrees.",
           "If you enter blanks, the extremes from the input files will be used."});
const std::string kRoundedExplanation =
    Shown({"The extracted TERVAL grids will be automatically rounded to the next",
           "whole degree by KESTOV.  Please enter the latitude and longitude",
           "extremes for your area of interest.  Enter the values in decimal degrees.",
           "If you enter blanks, the extremes from the input files will be used."});
const std::string kConfirmation =
    Shown({"", "If these values are OK, hit RETURN to continue.  Enter any other character",
           "to re-enter the minimum and maximum latitudes and longitudes."});

// The caller supplies the numbers already padded, each right-aligned in eight characters.
// Longitudes stand smallest first in west-positive degrees, so a window from -131 to -63 reads 63
// and then 131.
std::string PlainSummary(const char* latitudes, const char* longitudes) {
  return Shown({"For the output grids;",
                std::string("the minimum and maximum latitudes  (+N) are: ") + latitudes,
                std::string("the minimum and maximum longitudes (+W) are: ") + longitudes});
}

// The numbers are the edges after moving out and clipping, not those typed: 30.5 and 40.5 appear
// as 29 and 42.
std::string BufferedSummary(const char* latitudes, const char* longitudes) {
  return Shown(
      {"For the output grids;",
       std::string("the (buffered) minimum and maximum latitudes  (+N) are: ") + latitudes,
       std::string("the (buffered) minimum and maximum longitudes (+W) are: ") + longitudes});
}

// A function rather than a bare EXPECT_EQ, so that callers can pass a braced list, whose commas
// the macro would take for separate arguments.
void ExpectWindow(const ExtractionWindow& window, const ExtractionWindow& expected) {
  EXPECT_EQ(window, expected);
}

TEST(ChooseWindow, ReportTakesTheWholeGridSilently) {
  const GridGeometry grid = MakeGeometry(-131.1f, 0.25f, 273, 20.3f, 0.25f, 121);
  ExtractionWindow window;
  // The script is empty, so a report must ask nothing at all; the empty screen below confirms it.
  const std::string screen = RunOnConsole("", [&](Console& console) {
    window = ChooseWindow(console, grid, Row(OutputKind::kReport));
  });
  EXPECT_EQ(screen, "");
  // Compared with the grid's own fields: 20.3 and -131.1 are not whole degrees, so any rounding or
  // buffering of the edges would show here.
  ExpectWindow(window, {grid.ymin, grid.ymax, grid.xmin, grid.xmax, 1, 121, 1, 273});
}

// One window typed for each kind: the explanation and the longitude prompt of its kind, the
// summary (buffered only when a buffered kind's window was moved out) and the window taken.
TEST(ChooseWindow, EachKindExplainsSummarisesAndTakesItsWindow) {
  struct Case {
    const char* what;
    const char* answers;
    OutputKind kind;
    const std::string& explanation;
    const std::string& maxLonPrompt;
    std::string summary;
    // South, north, west, east, then first and last row and first and last column, counted from 1.
    // For the binary case north 42 is row (42 - 20) / 0.25 + 1 = 89 and east -79 is column (-79 +
    // 131) / 0.25 + 1 = 209.
    ExtractionWindow window;
  };
  // Blank answers buffer to 19 and 51, are clipped back to 20 and 50, and so leave the whole grid.
  // In the third case only the west edge ends inside the grid, at 91 W, and that is enough for the
  // buffered wording.
  const Case cases[] = {
      {"blank answers give the whole grid with the plain summary",
       "\n\n\n\n\n",
       OutputKind::kAscii,
       kBufferedExplanation,
       kMaxLonBuffered,
       PlainSummary("     20.     50.", "     63.    131."),
       {20, 50, -131, -63, 1, 121, 1, 273}},
      // South 29 is row 37 and west 92 W column 157 of the grid from 20 N, 131 W.
      {"a buffered window shows the buffered summary and its ranges",
       "30.5\n40.5\n80.25\n90.75\n\n",
       OutputKind::kBinary,
       kBufferedExplanation,
       kMaxLonBuffered,
       BufferedSummary("     29.     42.", "     79.     92."),
       {29, 42, -92, -79, 37, 89, 157, 209}},
      {"a buffered window touching the grid on three sides is still buffered",
       "\n\n\n90\n\n",
       OutputKind::kAscii,
       kBufferedExplanation,
       kMaxLonBuffered,
       BufferedSummary("     20.     50.", "     63.     91."),
       {20, 50, -91, -63, 1, 121, 161, 273}},
      {"graphics always shows the plain summary",
       "30.5\n40.5\n80.25\n90.75\n\n",
       OutputKind::kGraphics,
       kRoundedExplanation,
       kMaxLonRounded,
       PlainSummary("     30.     41.", "     80.     91."),
       {30, 41, -91, -80, 41, 85, 161, 205}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExtractionWindow window;
    // RunOnConsole returns the screen, so the window comes out through the captured reference.
    const std::string screen = RunOnConsole(c.answers, [&](Console& console) {
      window = ChooseWindow(console, StandardGrid(), Row(c.kind));
    });
    EXPECT_EQ(screen, kFormFeed + c.explanation + kMinLat + kMaxLat + kMinLon + c.maxLonPrompt +
                          kFormFeed + c.summary + kConfirmation);
    ExpectWindow(window, c.window);
  }
}

TEST(ChooseWindow, AnyOtherAnswerReentersBothAxesWithoutTheExplanation) {
  // A period rejects the first window; a blank followed by text accepts the second.
  ExtractionWindow window;
  // Ten lines for two rounds of five: four limits and the period, then four blank limits and " x".
  const std::string screen =
      RunOnConsole("30.5\n40.5\n80.25\n90.75\n.\n\n\n\n\n x\n", [&](Console& console) {
        window = ChooseWindow(console, StandardGrid(), Row(OutputKind::kBinary));
      });
  const std::string limits = kMinLat + kMaxLat + kMinLon + kMaxLonBuffered;
  // The second round starts with the prompts alone; the blank line returns only before its
  // summary.
  EXPECT_EQ(screen, kFormFeed + kBufferedExplanation + limits + kFormFeed +
                        BufferedSummary("     29.     42.", "     79.     92.") + kConfirmation +
                        limits + kFormFeed + PlainSummary("     20.     50.", "     63.    131.") +
                        kConfirmation);
  // Blank answers in the second round fall back to the grid's edges, not to the window just
  // rejected.
  ExpectWindow(window, {20, 50, -131, -63, 1, 121, 1, 273});
}

TEST(ChooseWindow, EdgesBetweenNodesSelectTheNearestNodeTiesGoingOutward) {
  // Nodes every 0.25 degree from 20.125 N and 131.125 W: whole-degree edges fall half way
  // between two nodes and take the one farther from the grid's south or west edge.
  const GridGeometry grid = MakeGeometry(-131.125f, 0.25f, 273, 20.125f, 0.25f, 120);
  ExtractionWindow window;
  // Spacing and offsets are exact in binary, so the ties are real ones. North gives 79.5 -> 80 and
  // east 204.5 -> 205; adding 1 makes row 81 and column 206. Both ends shift the same way: the
  // rows chosen lie at 30.125 and 40.125.
  RunOnConsole("30\n40\n80\n90\n\n", [&](Console& console) {
    // Graphics leaves whole degrees where they are; a buffered kind would first move each edge one
    // degree out.
    window = ChooseWindow(console, grid, Row(OutputKind::kGraphics));
  });
  // (30 - 20.125) / 0.25 = 39.5 -> 40; (-90 + 131.125) / 0.25 = 164.5 -> 165.
  ExpectWindow(window, {30, 40, -90, -80, 41, 81, 166, 206});
}

}  // namespace
}  // namespace kestov
