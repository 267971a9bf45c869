// kestov at: how a line is read as a point, the batch form on the standard input (comments,
// extra columns, commas, a line that is no point, a point outside), and a TERVAL pair applied in
// one command, held against cct on the pair's GeoTIFF export.
#include "cli/AtCommand.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

TEST(AtCommand, ReadsALineAsAPointAndWhatFollowsIt) {
  struct Case {
    const char* line;
    bool point;
    double lat, lon;
    const char* rest;
  };
  const Case cases[] = {
      {"50 10", true, 50, 10, ""},
      {"  50.5\t-10.25", true, 50.5, -10.25, ""},
      {"50,10", true, 50, 10, ""},
      {"50 , 10 , station A", true, 50, 10, "station A"},
      {"50\t10\tx y\tz", true, 50, 10, "x y\tz"},
      {"45.5S 170.25E", true, -45.5, 170.25, ""},
      {"45.5s,170.25w", true, -45.5, -170.25, ""},
      {"+50 +10", true, 50, 10, ""},
      {"1e1 2E1 rest", true, 10, 20, "rest"},
      {"50", false, 0, 0, ""},
      {"abc def", false, 0, 0, ""},
      {"50N 10N", false, 0, 0, ""},  // a latitude's letter on the longitude
      {"50E 10E", false, 0, 0, ""},  // and a longitude's on the latitude
      {"-50S 10", false, 0, 0, ""},  // a sign and a letter
      {"50 10x", false, 0, 0, ""},   // a number that runs on
      {"nan 10", false, 0, 0, ""},
      {"50 inf", false, 0, 0, ""},
      {"50 ,, 10", false, 0, 0, ""},  // one comma between them at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    double lat = 0, lon = 0;
    std::string_view rest;
    ASSERT_EQ(cli::ReadPoint(c.line, lat, lon, rest), c.point);
    if (!c.point) continue;
    EXPECT_EQ(lat, c.lat);
    EXPECT_EQ(lon, c.lon);
    EXPECT_EQ(rest, c.rest);
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The batch form: comments and blank lines pass through, what follows a point is kept, a line
// that is no point and a point outside the grid are said in their place and on stderr, and the
// run goes on to end with exit status 1.
TEST(AtCommand, TheBatchFormKeepsItsLinesAndSaysWhichFailed) {
  test::TempDir folder;
  test::MakeSample(folder.path(), "");  // kerno: 20 N..50 N, 131 W..63 W
  test::WriteFileBytes(folder / "points.txt",
                       "# survey marks\n"
                       "\n"
                       "30,-100, mark A\n"
                       "30\t-100\t2.5 mark B\r\n"
                       "thirty -100\n"
                       "10 -100 far south\n"
                       "30N 100W\n");
  const test::ProcessResult r =
      test::RunCommand(folder.path(), "'" KESTOV_BINARY "' at kerno < points.txt");
  EXPECT_EQ(r.exitStatus, 1) << r.standardError;
  const std::vector<std::string> out = Lines(r.standardOutput);
  ASSERT_EQ(out.size(), 7u) << r.standardOutput;
  EXPECT_EQ(out[0], "# survey marks");
  EXPECT_EQ(out[1], "");
  const std::string moved = "30.0001036200 -99.9997182433 0.373032 1.014324 kerno";
  EXPECT_EQ(out[2], moved + " mark A");
  EXPECT_EQ(out[3], moved + " 2.5 mark B");
  EXPECT_EQ(out[4], "thirty -100 not a point");
  EXPECT_EQ(out[5], "10 -100 far south outside the grid");
  EXPECT_EQ(out[6], moved);
  const std::vector<std::string> err = Lines(r.standardError);
  ASSERT_EQ(err.size(), 2u) << r.standardError;
  EXPECT_NE(err[0].find("line 5: 'thirty -100'"), std::string::npos) << err[0];
  EXPECT_NE(err[1].find("line 6: '10 -100 far south' lies outside"), std::string::npos) << err[1];

  // JSON Lines: one object a point, none for comments; --quiet leaves stderr empty.
  const test::ProcessResult j =
      test::RunCommand(folder.path(), "'" KESTOV_BINARY "' at kerno --json --quiet < points.txt");
  EXPECT_EQ(j.exitStatus, 1);
  EXPECT_EQ(j.standardError, "");
  const std::vector<std::string> objects = Lines(j.standardOutput);
  ASSERT_EQ(objects.size(), 5u) << j.standardOutput;
  EXPECT_EQ(
      objects[0],
      "{\"lat\":30,\"lon\":-100,\"lat_out\":30.000103620001983,\"lon_out\":-99.99971824333672,"
      "\"dlat\":0.3730320071523362,\"dlon\":1.0143239878380543,\"subgrid\":\"kerno\"}");
  EXPECT_EQ(objects[2], "{\"line\":5,\"error\":\"not a point (LAT LON in degrees)\"}");
  EXPECT_EQ(objects[3], "{\"lat\":10,\"lon\":-100,\"error\":\"outside the grid\"}");

  // Every point inside: exit status 0.
  const test::ProcessResult ok =
      test::RunKestovArguments(folder.path(), {"at", "kerno", "30", "-100", "45.5N", "100.25W"});
  EXPECT_EQ(ok.exitStatus, 0) << ok.standardError;
  EXPECT_EQ(Lines(ok.standardOutput).size(), 2u);
}

TEST(AtCommand, RefusesPointsAndNamesBeforeReadingTheGrid) {
  test::TempDir folder;
  test::MakeSample(folder.path(), "--columns 25 --rows 5");
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"at", "kerno", "30"}, "the last latitude, '30', has no longitude"},
      {{"at", "kerno", "30", "east"}, "point 1: '30 east' is not a latitude and a longitude"},
      {{"at", "kerno", "--subgrid", "A", "30", "-100"},
       "only an NTv2 or GeoTIFF file has sub-grids"},
      {{"at", "nothing", "30", "-100"}, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProcessResult r = test::RunKestovArguments(folder.path(), c.arguments);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.standardError.find(c.message), std::string::npos) << r.standardError;
    EXPECT_EQ(r.standardOutput, "");
  }
}

// A TERVAL pair applied in one command gives what cct gives with the pair's GeoTIFF export (PROJ's
// view of the pair), forward and inverse, at nodes, between them, on every edge and outside.
TEST(AtCommand, APairAppliedAgreesWithCctOnItsGeoTiffExport) {
  KESTOV_REQUIRE_TOOL("cct");
  test::TempDir folder;
  test::MakeSample(folder.path(), "");  // 20 N..50 N, 131 W..63 W at 0.25 degrees
  const test::ProcessResult exported =
      test::RunKestovArguments(folder.path(), {"convert", "kerno", "--to", "geotiff", "-o", "k"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.standardError;
  const std::vector<std::pair<double, double>> points = {
      {30, -100},     {20, -131},        {50, -63},   {35.125, -90.125}, {33.3, -77.7},
      {20, -100},     {50, -70},         {35, -131},  {35, -63},         {19, -100},
      {35, -130.999}, {49.99999, -63.1}, {50.1, -64},
  };
  std::string input;
  std::string cctInput;
  for (const auto& [lat, lon] : points) {
    input += std::to_string(lat) + " " + std::to_string(lon) + "\n";
    cctInput += std::to_string(lon) + " " + std::to_string(lat) + " 0 0\n";
  }
  test::WriteFileBytes(folder / "points.txt", input);
  test::WriteFileBytes(folder / "cct.txt", cctInput);
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse ? "inverse" : "forward");
    const test::ProcessResult ours =
        test::RunCommand(folder.path(), std::string("'" KESTOV_BINARY "' at kerno --quiet ") +
                                            (inverse ? "--inverse " : "") + "< points.txt");
    const test::ProcessResult theirs = test::RunCommand(
        folder.path(), std::string("PROJ_NETWORK=OFF cct -d 12 ") + (inverse ? "-I " : "") +
                           "+proj=hgridshift +grids=./k.tif cct.txt");
    ASSERT_EQ(theirs.exitStatus, 0) << theirs.standardError;
    const std::vector<std::string> a = Lines(ours.standardOutput);
    std::vector<std::string> b;
    for (const std::string& line : Lines(theirs.standardOutput)) {
      if (line.rfind(" (", 0) != 0) b.push_back(line);  // the reason of a record cct refused
    }
    ASSERT_EQ(a.size(), points.size());
    ASSERT_EQ(b.size(), points.size());
    int compared = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      SCOPED_TRACE(a[k]);
      const bool outside = b[k].rfind("# Record", 0) == 0;
      EXPECT_EQ(a[k].find("outside the grid") != std::string::npos, outside) << b[k];
      if (outside) continue;
      double lat = 0, lon = 0, cctLat = 0, cctLon = 0;
      std::istringstream(a[k]) >> lat >> lon;
      std::istringstream(b[k]) >> cctLon >> cctLat;
      EXPECT_NEAR(lat, cctLat, 1e-9);
      EXPECT_NEAR(lon, cctLon, 1e-9);
      ++compared;
    }
    EXPECT_GE(compared, 10);
  }
}

}  // namespace
}  // namespace kestov
