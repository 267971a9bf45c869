// NTv1 and CTable2 files and DSAA graphics pairs as inputs: the fixtures first proven against
// PROJ's cct (the reference for every sign and order), then through info, convert, plot and
// diff; files read by their first bytes whatever their names; bad headers refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "gridfiles/ShiftGridFile.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::OldFormShift;
using test::OldLattice;

constexpr double kDegree = 1.0 / 3600;  // one second of arc in degrees

// cct's shifted positions (lon, lat, 0, 0 per point) at the points, as numbers.
std::vector<double> CctAt(const std::filesystem::path& folder, const std::string& grid,
                          const std::vector<std::pair<double, double>>& points) {
  std::ostringstream input;
  input.precision(17);
  for (const auto& [lon, lat] : points) input << lon << " " << lat << " 0 0\n";
  test::WriteFileBytes(folder / "points.txt", input.str());
  const test::ProcessResult r = test::RunCommand(
      folder, "PROJ_NETWORK=OFF cct -d 12 +proj=hgridshift +grids=./" + grid + " points.txt");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  std::istringstream out(r.standardOutput);
  std::vector<double> values;
  for (double v; out >> v;) values.push_back(v);
  EXPECT_EQ(values.size(), 4 * points.size())
      << grid << ": " << r.standardOutput << r.standardError;
  return values;
}

// The lattice's position of row r, column c (0-based; fractions between nodes), degrees.
std::pair<double, double> At(double r, double c) {
  const OldLattice l;
  return {l.west + c * l.lonStep, l.south + r * l.latStep};
}

struct Fixture {
  const char* form;  // the JSON word
  std::string file;
  std::string bytes;
  // Whether cct reads the fixture itself. PROJ recognises an NTv1 file only by one particular
  // target datum in its TO record, which the fixture does not name; its exports are held against
  // the lattice instead.
  bool cctReads;
};
std::vector<Fixture> Fixtures() {
  return {{"ntv1", "x.dat", test::MakeNtv1(), false},
          {"ctable2", "x.ct2", test::MakeCTable2(), true}};
}

// The point (lon, lat) moved by the lattice's bilinear shifts, as cct prints it: lon, lat, 0, 0.
std::vector<double> MovedByLattice(const std::vector<std::pair<double, double>>& points) {
  const OldLattice l;
  std::vector<double> moved;
  for (const auto& [lon, lat] : points) {
    const double x = (lon - l.west) / l.lonStep, y = (lat - l.south) / l.latStep;
    const int c = std::min(static_cast<int>(x), l.columns - 2);
    const int r = std::min(static_cast<int>(y), l.rows - 2);
    const double fx = x - c, fy = y - r;
    double shift[2] = {};
    for (int which = 0; which < 2; ++which) {
      shift[which] = (1 - fx) * (1 - fy) * OldFormShift(r, c, which) +
                     fx * (1 - fy) * OldFormShift(r, c + 1, which) +
                     (1 - fx) * fy * OldFormShift(r + 1, c, which) +
                     fx * fy * OldFormShift(r + 1, c + 1, which);
    }
    moved.insert(moved.end(), {lon - shift[1] * kDegree, lat + shift[0] * kDegree, 0, 0});
  }
  return moved;
}

// What cct does with each fixture it reads is what the lattice says: at interior nodes the
// node's shifts (longitude positive west, so subtracted), at the centres of cells the mean of
// their corners.
TEST(OlderGridForms, CctReadsEachFixtureAsItsLattice) {
  KESTOV_REQUIRE_TOOL("cct");
  const OldLattice l;
  for (const Fixture& f : Fixtures()) {
    if (!f.cctReads) continue;
    SCOPED_TRACE(f.file);
    test::TempDir dir;
    test::WriteFileBytes(dir / f.file, f.bytes);
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<double, double>> expected;  // lon, lat shifts in degrees
    for (int r = 0; r + 1 < l.rows; ++r) {
      for (int c = 0; c + 1 < l.columns; ++c) {
        if (r > 0 && c > 0) {
          points.push_back(At(r, c));
          expected.emplace_back(-OldFormShift(r, c, 1) * kDegree, OldFormShift(r, c, 0) * kDegree);
        }
        points.push_back(At(r + 0.5, c + 0.5));
        double lat = 0, lon = 0;
        for (int k = 0; k < 4; ++k) {
          lat += OldFormShift(r + k / 2, c + k % 2, 0) / 4;
          lon += OldFormShift(r + k / 2, c + k % 2, 1) / 4;
        }
        expected.emplace_back(-lon * kDegree, lat * kDegree);
      }
    }
    const std::vector<double> got = CctAt(dir.path(), f.file, points);
    ASSERT_EQ(got.size(), 4 * points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
      EXPECT_NEAR(got[4 * k] - points[k].first, expected[k].first, 1e-9) << "point " << k;
      EXPECT_NEAR(got[4 * k + 1] - points[k].second, expected[k].second, 1e-9) << "point " << k;
    }
  }
}

test::ProcessResult Kestov(const test::TempDir& dir, const std::vector<std::string>& arguments) {
  return test::RunKestovArguments(dir.path(), arguments);
}

// The exports of each form (and of each form renamed, with no extension or with another form's)
// are applied by cct as the original is; the graphics output holds the nodes; info names the
// form; plot draws it; diff finds the exports equal.
TEST(OlderGridForms, EveryCommandTakesEachFormByItsFirstBytes) {
  KESTOV_REQUIRE_TOOL("cct");
  const OldLattice l;
  std::mt19937_64 random(33);
  std::uniform_real_distribution<double> row(0, l.rows - 1), column(0, l.columns - 1);
  std::vector<std::pair<double, double>> points;
  for (int k = 0; k < 60; ++k) points.push_back(At(row(random), column(random)));
  for (const Fixture& f : Fixtures()) {
    for (const std::string& name : {f.file, std::string("renamed"), std::string("other.gsb")}) {
      SCOPED_TRACE(name);
      test::TempDir dir;
      test::WriteFileBytes(dir / name, f.bytes);
      for (const char* to : {"ntv2", "geotiff"}) {
        const test::ProcessResult r = Kestov(dir, {"convert", name, "--to", to, "-o", "out"});
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        // A name of another form's extension is told; the bytes decide.
        EXPECT_EQ(
            r.standardError.find("note on file 'other.gsb': its name is that of an NTv2 "
                                 "file (NUM_OREC), its first bytes those of ") != std::string::npos,
            name == "other.gsb")
            << r.standardError;
      }
      // cct on the original where it reads it, else the lattice's own bilinear values.
      const std::vector<double> expected =
          f.cctReads ? CctAt(dir.path(), name, points) : MovedByLattice(points);
      for (const char* output : {"out.gsb", "out.tif"}) {
        const std::vector<double> got = CctAt(dir.path(), output, points);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
          ASSERT_NEAR(got[k], expected[k], 1e-9) << output << " value " << k;
        }
      }
      // Seconds of arc to six decimals: the nodes, positive west as the pair has them.
      ASSERT_EQ(Kestov(dir, {"convert", name, "--to", "graphics", "-o", "g", "--quiet"}).exitStatus,
                0);
      for (int which = 0; which < 2; ++which) {
        std::istringstream dsaa(test::ReadFileBytes(dir / (which == 0 ? "g.lag" : "g.log")));
        std::string line;
        for (int k = 0; k < 5; ++k) std::getline(dsaa, line);
        for (int r = 0; r < l.rows; ++r) {
          for (int c = 0; c < l.columns; ++c) {
            double v = 0;
            ASSERT_TRUE(dsaa >> v);
            EXPECT_NEAR(v, OldFormShift(r, c, which), 5.1e-7) << "row " << r << " column " << c;
          }
        }
      }
      const test::ProcessResult info = Kestov(dir, {"info", name, "--json", "--quiet"});
      ASSERT_EQ(info.exitStatus, 0) << info.standardError;
      const nlohmann::json j = nlohmann::json::parse(info.standardOutput);
      EXPECT_EQ(j["form"], f.form);
      ASSERT_EQ(j["subGrids"].size(), 1u);
      EXPECT_EQ(j["subGrids"][0]["rows"], l.rows);
      EXPECT_EQ(j["subGrids"][0]["columns"], l.columns);
      EXPECT_NEAR(j["subGrids"][0]["west"].get<double>(), l.west, 1e-12);
      EXPECT_NEAR(j["subGrids"][0]["dy"].get<double>(), l.latStep, 1e-12);
      // at applies it as cct does (latitude and longitude first on its line): cct on the file
      // where it reads it, else on its NTv2 export, held to the lattice above.
      const test::ProcessResult at = Kestov(dir, {"at", name, std::to_string(points[0].second),
                                                  std::to_string(points[0].first), "--quiet"});
      ASSERT_EQ(at.exitStatus, 0) << at.standardError;
      const std::vector<double> cct = CctAt(dir.path(), f.cctReads ? name : "out.gsb",
                                            {{std::stod(std::to_string(points[0].first)),
                                              std::stod(std::to_string(points[0].second))}});
      double atLat = 0, atLon = 0;
      std::istringstream(at.standardOutput) >> atLat >> atLon;
      EXPECT_NEAR(atLat, cct[1], 1e-9) << at.standardOutput;
      EXPECT_NEAR(atLon, cct[0], 1e-9) << at.standardOutput;
      ASSERT_EQ(Kestov(dir, {"plot", name, "-o", "p.png", "--quiet"}).exitStatus, 0);
      EXPECT_TRUE(std::filesystem::exists(dir / "p.png"));
      for (const char* output : {"out.gsb", "out.tif", "g.lag"}) {
        const test::ProcessResult d =
            Kestov(dir, {"diff", name, output, "--tolerance", "5.1e-7", "--quiet"});
        EXPECT_EQ(d.exitStatus, 0) << output << ": " << d.standardOutput << d.standardError;
      }
    }
  }
}

// NTv1's 64-bit shifts do not fit the 32-bit forms: info and every conversion say how far the
// rounding moved a node, at two significant digits.
TEST(OlderGridForms, RoundingOfNtv1ShiftsIsSaid) {
  const OldLattice l;
  double most = 0;
  for (int r = 0; r < l.rows; ++r) {
    for (int c = 0; c < l.columns; ++c) {
      for (int which = 0; which < 2; ++which) {
        const double v = OldFormShift(r, c, which);
        most = std::max(most, std::fabs(v - static_cast<float>(v)));
      }
    }
  }
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.1e", most);
  const std::string said = "64-bit shifts rounded to 32-bit reals, which moves a node by at most " +
                           std::string(digits) + " seconds of arc";
  test::TempDir dir;
  test::WriteFileBytes(dir / "x.dat", test::MakeNtv1());
  const test::ProcessResult text = Kestov(dir, {"info", "x.dat", "--quiet"});
  EXPECT_NE(text.standardOutput.find("Values:          " + said + "\n"), std::string::npos)
      << text.standardOutput;
  const test::ProcessResult json = Kestov(dir, {"info", "x.dat", "--json", "--quiet"});
  EXPECT_EQ(nlohmann::json::parse(json.standardOutput)["valuesNote"], said);
  for (const char* to : {"ntv2", "geotiff", "ascii"}) {
    const test::ProcessResult r = Kestov(dir, {"convert", "x.dat", "--to", to, "-o", "o"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.standardError.find("; " + said), std::string::npos) << r.standardError;
  }
  // CTable2's nodes are 32-bit: nothing to say.
  test::WriteFileBytes(dir / "x.ct2", test::MakeCTable2());
  EXPECT_EQ(Kestov(dir, {"info", "x.ct2", "--quiet"}).standardOutput.find("Values:"),
            std::string::npos);
}

// A refused file ends every command with one line naming it and exit status 1, nothing written.
TEST(OlderGridForms, ARefusedFileEndsTheRunWithOneLine) {
  test::TempDir dir;
  const std::string ntv1 = test::MakeNtv1();
  test::WriteFileBytes(dir / "cut.dat", ntv1.substr(0, ntv1.size() - 16));
  std::string wide = test::MakeCTable2();
  wide[128 + 3] = 0x40;  // 2^30 columns
  test::WriteFileBytes(dir / "wide", wide);
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"info", "cut.dat"},
       "kestov: read failed on file 'cut.dat': the file is truncated: it has 736 bytes, its "
       "header's 5 rows x 7 columns take 752\n"},
      {{"convert", "wide", "--to", "ntv2", "-o", "out"},
       "kestov: read failed on file 'wide': the columns span more than 360 degrees\n"},
  };
  for (const auto& c : cases) {
    const test::ProcessResult r = Kestov(dir, c.arguments);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.standardError, c.line);
    EXPECT_EQ(r.standardOutput, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.gsb"));
}

// KESTOV's own graphics pairs come back: in seconds of arc to their six decimals, in metres by
// the inverse of the metres output's formula; either file of the pair may be named, and info
// says the values are only as exact as their digits.
TEST(OlderGridForms, GraphicsPairsAreReadBack) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "x.dat", test::MakeNtv1());
  ASSERT_EQ(Kestov(dir, {"convert", "x.dat", "--to", "graphics", "-o", "s", "--quiet"}).exitStatus,
            0);
  ASSERT_EQ(Kestov(dir, {"convert", "x.dat", "--to", "graphics", "--units", "metres", "-o", "m",
                         "--quiet"})
                .exitStatus,
            0);
  struct Case {
    const char* name;
    const char* tolerance;  // seconds of arc
    const char* said;
  };
  const Case cases[] = {
      {"s.lag", "5.1e-7", "Values:          text values, only as exact as their printed digits\n"},
      {"s.log", "5.1e-7", "Values:          text values, only as exact as their printed digits\n"},
      // The metres were 32-bit reals near 70 m, a few millionths of a metre apart: about 2e-7
      // seconds of arc.
      {"m.lam", "1e-6",
       "Values:          text values in metres, only as exact as their printed "
       "digits, converted to seconds of arc by the inverse of the metres "
       "output's formula\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ProcessResult info = Kestov(dir, {"info", c.name, "--quiet"});
    ASSERT_EQ(info.exitStatus, 0) << info.standardError;
    EXPECT_NE(info.standardOutput.find("(DSAA graphics pair, 1 sub-grid)"), std::string::npos)
        << info.standardOutput;
    EXPECT_NE(info.standardOutput.find(c.said), std::string::npos) << info.standardOutput;
    const test::ProcessResult d =
        Kestov(dir, {"diff", "x.dat", c.name, "--tolerance", c.tolerance, "--quiet"});
    EXPECT_EQ(d.exitStatus, 0) << d.standardOutput << d.standardError;
    const test::ProcessResult to = Kestov(dir, {"convert", c.name, "--to", "ntv2", "-o", "n"});
    EXPECT_EQ(to.exitStatus, 0) << to.standardError;
  }
  // Without its partner a file of a pair is refused, naming the partner.
  std::filesystem::remove(dir / "s.log");
  const test::ProcessResult alone = Kestov(dir, {"info", "s.lag"});
  EXPECT_EQ(alone.exitStatus, 1);
  EXPECT_NE(alone.standardError.find("the longitude file of the pair, 's.log', cannot be opened"),
            std::string::npos)
      << alone.standardError;
}

}  // namespace
}  // namespace kestov
