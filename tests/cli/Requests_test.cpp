/*
 * Tests how the command line turns typed text into requests: window limits into degrees and then
 * into rows and columns of a grid, and output names into a basename or a picture name. ParseWindow
 * reads limits without knowing a grid; WindowFor takes such limits with a geometry and a kind of
 * output, and CommandWindowFor starts from the text itself. Bad input is expected as a UsageError,
 * whose wording is part of what is tested, so rewording a message means changing its row here. The
 * tests share no state. One of them feeds printed edges back to the parser, which ties DegreesText
 * and ParseWindow together.
 */
#include "cli/Requests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "cli/Tables.hpp"
#include "input/HeaderCheck.hpp"
#include "window/ChooseWindow.hpp"
#include "window/DegreesText.hpp"
#include "window/GridLongitudes.hpp"

namespace kestov::cli {

// GoogleTest looks this overload up through the argument's namespace, so it stands outside the
// unnamed one; with it a failed comparison shows the four limits in the order in which they are
// typed.
void PrintTo(const WindowLimits& w, std::ostream* out) {
  *out << "{" << w.south << ", " << w.north << ", " << w.west << ", " << w.east << "}";
}

namespace {

TEST(WindowText, SignsAndHemisphereLettersGiveEastPositiveDegrees) {
  struct Case {
    const char* text;
    WindowLimits limits;
  };
  // Limits are typed south, north, west, east. S and W negate, and a leading minus covers the
  // whole value, so -7:30 is -7.5 and not -6.5. Minutes and seconds add up as 45 + 28/60 + 30/3600
  // = 45.475, which 45d28.5' gives too, since the last part may have a fraction; 7°30′15″ is 7 +
  // 0.5 + 0.0041667.
  const Case cases[] = {
      {"30.5N,40.5N,90.75W,80.25W", {30.5f, 40.5f, -90.75f, -80.25f}},
      {"40s,36s,6e,12e", {-40, -36, 6, 12}},
      {"-40,-36,+6,12", {-40, -36, 6, 12}},
      {" 1 S , 2.N,3 W,4.0E ", {-1, 2, -3, 4}},
      {"0N,0S,0E,0W", {0, 0, 0, 0}},
      // Degrees, minutes and seconds, with any of the marks.
      {"45d28'30\"N,45°28'30\"N,45:28:30W,-7:30", {45.475f, 45.475f, -45.475f, -7.5f}},
      {"45d28.5'S,45:28.5,7d,7°30′15″E", {-45.475f, 45.475f, 7, 7.50416667f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWindow(c.text), c.limits);
  }
}

TEST(WindowText, RefusalsQuoteTheLimitAndSayWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Several rows are text that a general number reader might take: nan, inf, hexadecimal 0x5a, and
  // 1e400, which overflows a double. Sixty minutes, a fourth part and a fraction before the last
  // part are refused as well. In the last row 169200 is 47 degrees in seconds of arc (169200 /
  // 3600), hence the hint about seconds.
  const Case cases[] = {
      {"", "--window: an empty window"},
      {"30,40,-100", "four limits expected (south,north,west,east), 3 given"},
      {"30N,40E,100W,90W", "the north limit '40E' has a hemisphere letter of the other axis"},
      {"-30N,40N,100W,90W", "the south limit has both a sign and a hemisphere letter"},
      {"nan,40,-100,-90", "the south limit 'nan' is not a number"},
      {"30,inf,-100,-90", "the north limit 'inf' is not a number"},
      {"30,40,1e400,-90", "the west limit '1e400' is not a number"},
      {"30,40,-100,", "the east limit '' is not a number"},
      {"30,40,-100,N", "the east limit 'N' is not a number"},
      {"30,40,-100,0x5a", "the east limit '0x5a' is not a number"},
      {"45d60',40,-100,-90", "the south limit '45d60'' is not a number of degrees"},
      {"45:28:30.5:1,40,-100,-90", "the south limit '45:28:30.5:1' is not a number"},
      {"45.5d30',40,-100,-90", "the south limit '45.5d30'' is not a number"},
      {"169200,199080,19800,56400", "'169200' is beyond 360 degrees; it looks like seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseWindow(c.text);
      // Without this line a text that is wrongly accepted would pass, since the expectation on the
      // message runs in the handler alone.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Every edge the command line prints, typed back as a window limit, is that same 32-bit edge:
// far edges of many lattices, north and south, east and west, and beyond 180 degrees.
TEST(WindowText, PrintedEdgesTypedBackAreTheSameEdges) {
  struct FirstEdge {
    float value;
    bool latitude;
  };
  // Most of these spacings have no exact 32-bit value, so the far edges carry rounding that the
  // printed text has to preserve to the last bit.
  const float spacings[] = {0.005f, 0.01f, 0.1f, 1.0f / 12.0f, 1.0f / 60.0f, 0.0125f};
  const FirstEdge firstEdges[] = {{-40.0f, true},  {-30.0f, true},  {10.0f, true},
                                  {-89.9f, true},  {-30.0f, false}, {100.0375f, false},
                                  {165.0f, false}, {-195.0f, false}};
  for (const float spacing : spacings) {
    for (const FirstEdge first : firstEdges) {
      for (std::int32_t count = 1; count <= 2000; count += 7) {
        const std::optional<float> far = FarEdge(count, spacing, first.value);
        ASSERT_TRUE(far);
        const float edge = *far;
        // The spacing is positive, so once an edge passes the pole the larger counts do too, and
        // the rest of this lattice is skipped. From 10 N at 0.1 degrees that happens after about
        // 800 steps.
        if (first.latitude && edge > 90.0f) break;
        const std::string text = DegreesText(edge, first.latitude);
        SCOPED_TRACE(text);
        if (first.latitude) {
          EXPECT_EQ(ParseWindow(text + "," + text + ",0,0").north, edge);
          continue;
        }
        // A lattice from 165 E at 0.1 degrees passes 180 after about 150 steps, so the typed
        // longitude is first placed on this grid's own longitudes and its high end is compared
        // then, not the parser's raw value.
        GridGeometry grid;  // the grid that ends at this edge
        grid.xmin = first.value;
        grid.xmax = edge;
        const WindowLimits typed = ParseWindow("0,0," + text + "," + text);
        EXPECT_EQ(LongitudesOnGrid(grid, {typed.west, typed.east}).high, edge);
      }
    }
  }
}

TEST(OutputNaming, ConvertTakesABasenameWithOrWithoutItsOwnExtension) {
  struct Case {
    const char* given;
    OutputKind kind;
    ShiftUnits units;
    const char* basename;
  };
  // A suffix is dropped when it belongs to the kind of output and its units, and is otherwise part
  // of the name: g.lag loses .lag in seconds of arc but keeps it in metres, where .lom is the one
  // dropped. So t.tiff, v1.2 and an ASCII output called out.las stay whole, and a dot in a
  // folder's name plays no part.
  const Case cases[] = {
      {"my.gsb", OutputKind::kNtv2, ShiftUnits::kArcSeconds, "my"},
      {"my", OutputKind::kNtv2, ShiftUnits::kArcSeconds, "my"},
      {"g.lag", OutputKind::kGraphics, ShiftUnits::kArcSeconds, "g"},
      {"g.log", OutputKind::kGraphics, ShiftUnits::kArcSeconds, "g"},
      {"g.lag", OutputKind::kGraphics, ShiftUnits::kMetres, "g.lag"},  // not the metres' own
      {"g.lom", OutputKind::kGraphics, ShiftUnits::kMetres, "g"},
      {"t.tif", OutputKind::kGeoTiff, ShiftUnits::kArcSeconds, "t"},
      {"t.tiff", OutputKind::kGeoTiff, ShiftUnits::kArcSeconds, "t.tiff"},
      {"out.las", OutputKind::kBinary, ShiftUnits::kArcSeconds, "out"},
      {"out.loa", OutputKind::kAscii, ShiftUnits::kArcSeconds, "out"},
      {"out.las", OutputKind::kAscii, ShiftUnits::kArcSeconds, "out.las"},
      {"r.inf", OutputKind::kReport, ShiftUnits::kArcSeconds, "r"},
      {"dir.gsb/my.gsb", OutputKind::kNtv2, ShiftUnits::kArcSeconds, "dir.gsb/my"},
      {"my.gsb.gsb", OutputKind::kNtv2, ShiftUnits::kArcSeconds, "my.gsb"},  // once
      {"v1.2", OutputKind::kNtv2, ShiftUnits::kArcSeconds, "v1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(WithoutOwnExtension(c.given, ExtensionsIn(CommandLineOutput(c.kind), c.units)),
              c.basename);
  }
}

// A folder's own name ("." or "..", alone or at the end of a path) is no basename: it would
// give a hidden file such as "..tif".
TEST(OutputNaming, ConvertRefusesAFolderAsABasename) {
  for (const char* given : {".", "..", "out/.", "out/..", "./"}) {
    SCOPED_TRACE(given);
    EXPECT_THROW(OutputBasename(given, ExtensionsIn(CommandLineOutput(OutputKind::kGeoTiff),
                                                    ShiftUnits::kArcSeconds)),
                 UsageError);
  }
  // A leading dot alone is no reason to refuse: .x is a file name, unlike the two folder names
  // above.
  EXPECT_EQ(OutputBasename("out/.x", ExtensionsIn(CommandLineOutput(OutputKind::kGeoTiff),
                                                  ShiftUnits::kArcSeconds)),
            "out/.x");
}

TEST(OutputNaming, PlotTakesAPngOrSvgName) {
  struct Case {
    const char* given;
    const char* name;  // empty: refused
    PlotFormat format;
  };
  // The last suffix decides, in either case of letters, and the name keeps the case it was typed
  // in. With no suffix .png is added; the dot of out.d/ or the leading one of .hidden does not
  // count as starting a suffix. Another suffix, an empty one as in "pic.", or an empty name after
  // a slash is refused.
  const Case cases[] = {
      {"p.png", "p.png", PlotFormat::kPng},
      {"p.svg", "p.svg", PlotFormat::kSvg},
      {"P.SVG", "P.SVG", PlotFormat::kSvg},
      {"pic", "pic.png", PlotFormat::kPng},
      {"out.d/pic", "out.d/pic.png", PlotFormat::kPng},
      {".hidden", ".hidden.png", PlotFormat::kPng},
      {"p.jpg", "", PlotFormat::kPng},
      {"p.png.jpg", "", PlotFormat::kPng},
      {"pic.", "", PlotFormat::kPng},
      {"folder/", "", PlotFormat::kPng},
      {".", "", PlotFormat::kPng},  // a folder: not the hidden file "..png"
      {"..", "", PlotFormat::kPng},
      {"out.d/..", "", PlotFormat::kPng},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // A refused row ends here, so the format in such a row is filler and is not compared.
    if (*c.name == 0) {
      EXPECT_THROW(PictureNameFor(c.given), UsageError);
      continue;
    }
    const PictureName picture = PictureNameFor(c.given);
    EXPECT_EQ(picture.name, c.name);
    EXPECT_EQ(picture.format, c.format);
  }
}

// Builds a geometry from its first edges, spacings and node counts. The far edges lie nc - 1 and
// nr - 1 steps on, because n nodes span n - 1 intervals: 273 columns of 0.25 from -131 end at -63.
// The spacings passed below are powers of two, so the edges are exact in 32 bits and print as
// short numbers.
GridGeometry Lattice(float west, float dx, std::int32_t nc, float south, float dy,
                     std::int32_t nr) {
  return {west,  west + dx * static_cast<float>(nc - 1),
          south, south + dy * static_cast<float>(nr - 1),
          dx,    dy,
          nr,    nc};
}

// The whole refusal, one row per problem: the checks are shared with the dialogue, the wording
// is the command line's own, and a fault in either shows as a changed line.
TEST(WindowFor, RefusalsNameTheProblemTheLayoutAndTheGrid) {
  const GridGeometry sample = Lattice(-131, 0.25f, 273, 20, 0.25f, 121);
  // 4.75 degrees wide: taken whole, narrower than a binary grid's 23 columns.
  const GridGeometry narrow = Lattice(-100, 0.25f, 20, 30, 0.25f, 41);
  // 10001 columns and rows: more than an ASCII transfer grid holds.
  const GridGeometry fine = Lattice(-180, 0.03125f, 10001, -80, 0.015625f, 10001);
  struct Case {
    // A reference, so the grids above must outlive the table.
    const GridGeometry& geometry;
    OutputKind kind;
    WindowLimits limits;
    const char* message;
  };
  // The rows sit close to the limits they test. 50.5 N and 19.75 N are just outside a grid of 20
  // N..50 N. The narrow grid gives 4.75 / 0.25 + 1 = 20 columns against the 23 needed. The fine
  // one gives 312.5 / 0.03125 + 1 = 10001 columns, and 156.25 / 0.015625 + 1 = 10001 rows; in its
  // last row the longitudes are kept to 10 degrees so that the rows alone are too many.
  const Case cases[] = {
      {sample,
       OutputKind::kAscii,
       {30, 40, -200, -140},
       "--window: 30 N..40 N, 200 W..140 W shares no node with the grid, which covers 20 N..50 "
       "N, 131 W..63 W"},
      {sample,
       OutputKind::kGraphics,
       {50.5f, 60, -100, -62},
       "--window: 50.5 N..60 N, 100 W..62 W shares no node with the grid, which covers 20 N..50 "
       "N, 131 W..63 W"},
      {sample,
       OutputKind::kBinary,
       {30, 40, -90, -100},
       "--window: the longitudes of 30 N..40 N, 90 W..100 W are not in order (the minimum must "
       "be less than the maximum); the grid covers 20 N..50 N, 131 W..63 W"},
      {sample,
       OutputKind::kGraphics,
       {30, 40, -95, -95},
       "--window: the longitudes of 30 N..40 N, 95 W..95 W are equal: a window needs two nodes "
       "each way (the minimum below the maximum); the grid covers 20 N..50 N, 131 W..63 W"},
      {sample,
       OutputKind::kAscii,
       {30, 40, -100, -99},
       "--window: the longitudes of 30 N..40 N, 100 W..99 W are too close together (an ASCII "
       "transfer window is at least 6 degrees wide); the grid covers 20 N..50 N, 131 W..63 W"},
      {narrow,
       OutputKind::kBinary,
       {30, 40, -100, -95.25f},
       "--window: the longitudes of 30 N..40 N, 100 W..95.25 W give too few columns for the "
       "binary layout (20, at least 23); the grid covers 30 N..40 N, 100 W..95.25 W"},
      {fine,
       OutputKind::kAscii,
       {-10, 10, -180, 132.5f},
       "--window: the longitudes of 10 S..10 N, 180 W..132.5 E give too many columns for the "
       "ASCII transfer layout (10001, at most 9999); the grid covers 80 S..76.25 N, 180 W..132.5 "
       "E"},
      {sample,
       OutputKind::kAscii,
       {10, 19.75f, -100, -90},
       "--window: 10 N..19.75 N, 100 W..90 W shares no node with the grid, which covers 20 N..50 "
       "N, 131 W..63 W"},
      {fine,
       OutputKind::kAscii,
       {-80, 76.25f, -100, -90},
       "--window: the latitudes of 80 S..76.25 N, 100 W..90 W give too many rows for the ASCII "
       "transfer layout (10001, at most 9999); the grid covers 80 S..76.25 N, 180 W..132.5 E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      WindowFor(c.geometry, CommandLineOutput(c.kind), c.limits);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // The whole message is compared, unlike the ParseWindow refusals, where a part of it is
      // enough.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kestov::cli

namespace kestov::cli {
namespace {

// A grid file's window is named by its 64-bit nodes in their own shortest form, where its 32-bit
// TERVAL view would name them "4.6000004 E"; a pair's by its 32-bit nodes.
TEST(CommandWindowFor, NamesTheNodesInTheGridsOwnPrecision) {
  SubGrid france;  // the lattice of ntf_r93.gsb, in seconds of arc as its file holds it
  france.south = 147600.0 / 3600;
  france.west = -19800.0 / 3600;
  france.latSpacing = france.lonSpacing = 360.0 / 3600;
  france.rows = 111;
  france.columns = 156;
  // Latitude and Longitude count from 0, so 110 and 155 are the last of 111 rows and 156 columns.
  // The grid runs from 41 N to 52 N and from 5.5 W to 10 E.
  france.north = france.Latitude(110);
  france.east = france.Longitude(155);
  GridGeometry g;
  ASSERT_EQ(NarrowToTerval(france, g), NarrowingProblem::kNone);
  const ExtractionWindow w32 = WindowFromEdges(g, {46, 47}, {4.6f, 5});
  // Window columns count from 1: 4.6 E is 101 steps of 0.1 from 5.5 W, hence column 102. The test
  // stops if this fails, because the next expectation is about that node's 32-bit longitude.
  ASSERT_EQ(w32.firstColumn, 102);
  EXPECT_EQ(DegreesText(static_cast<float>(LatticePosition(g.xmin, g.dx, w32.firstColumn)), false),
            "4.6000004 E");
  // The same nodes as a TERVAL pair of it holds them: its 32-bit header widened.
  SubGrid pair = france;
  // Only the origin and the spacings are replaced by their 32-bit values; the row and column
  // counts stay, so both grids give the same node numbers.
  pair.south = g.ymin;
  pair.west = g.xmin;
  pair.latSpacing = g.dy;
  pair.lonSpacing = g.dx;
  struct Case {
    WindowUse use;
    bool float32;
    const char* window;
    const char* edges;
  };
  // The statistics row has limits between nodes, and the window grows outwards to the nodes around
  // them: 46.05 to 46, 46.95 to 47, 4.65 to 4.6 and 4.95 to 5. The last row repeats the first with
  // the 32-bit grid, and just the name of the west edge changes.
  const Case cases[] = {
      {WindowUse::kPicture, false, "46,47,4.6,5", "46 N..47 N, 4.6 E..5 E"},
      {WindowUse::kGridFileStatistics, false, "46.05,46.95,4.65,4.95", "46 N..47 N, 4.6 E..5 E"},
      {WindowUse::kOutput, false, "46,47,4.6,5", "46 N..47 N, 4.6 E..5 E"},
      {WindowUse::kPicture, true, "46,47,4.6,5", "46 N..47 N, 4.6000004 E..5 E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edges);
    // An output description goes with the output use alone; the picture and statistics uses pass
    // null.
    const CommandWindow taken = CommandWindowFor(
        {c.float32 ? pair : france, g, c.float32}, c.use,
        c.use == WindowUse::kOutput ? &CommandLineOutput(OutputKind::kNtv2) : nullptr, c.window);
    EXPECT_EQ(taken.edges, c.edges);
    // The same nodes are expected in all the rows, whatever the precision of the names: columns
    // 102 to 106 for 4.6 E..5 E, and rows 51 to 61 for 46 N..47 N, counted from 1 at 41 N.
    EXPECT_EQ(taken.window.firstColumn, 102);
    EXPECT_EQ(taken.window.lastColumn, 106);
    EXPECT_EQ(taken.window.firstRow, 51);
    EXPECT_EQ(taken.window.lastRow, 61);
    EXPECT_EQ(taken.note, "");
  }
}

}  // namespace
}  // namespace kestov::cli
