// A producer's whole job of publishing a grid, with real files and the real tools: node values
// from text (a national parent at 0.05 degrees, a port child of the previous release and a new
// city child at 0.01 degrees, each with accuracies) assembled into one NTv2 and one GeoTIFF file;
// check --strict silent on both, GDAL's validator content with the GeoTIFF; cct through it
// agreeing with kestov at; TERVAL pairs of each sub-grid and a picture of each; the release
// comparison with the previous release; the footprint read by ogrinfo; survey marks as the gate.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(Publishing, FromNodeValuesToAReleaseCheckedAtSurveyMarks) {
  KESTOV_REQUIRE_TOOL("cct");
  KESTOV_REQUIRE_TOOL("ogrinfo");
  KESTOV_REQUIRE_COG_VALIDATOR();
  TempDir folder;
  const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1798761600");  // 2027-01-01
  const auto kestov = [&](const std::vector<std::string>& arguments, int status) {
    const ProcessResult run = RunKestovArguments(folder.path(), arguments);
    EXPECT_EQ(run.exitStatus, status) << arguments[0] << ": " << run.standardError;
    return run;
  };
  const std::vector<std::string> text = {
      "--from", "text", "--columns", "lat,lon,dlat,dlon,dlat_acc,dlon_acc", "--longitude-positive",
      "east"};
  const std::vector<std::string> crs = {"--source-crs", "EPSG:4275", "--target-crs", "EPSG:4171"};

  // The node values: 46..46.5 N, 2..3.2 E, and two children wide enough for a binary pair.
  WriteFileBytes(folder / "nat.txt", SmoothNodeLines(46.0, 2.0, 0.05, 11, 25));
  WriteFileBytes(folder / "port.txt", SmoothNodeLines(46.3, 2.6, 0.01, 11, 26));
  WriteFileBytes(folder / "city.txt", SmoothNodeLines(46.1, 2.1, 0.01, 11, 26));
  // The previous release: the parent with one node 0.002" off, the port, no city.
  WriteFileBytes(folder / "nat-2026.txt", SmoothNodeLines(46.0, 2.0, 0.05, 11, 25, 0.002, {4, 7}));
  kestov(Joined({"assemble", "-o", "kerno-2026.gsb", "NAT=nat-2026.txt",
                 "PORT=port.txt:parent=NAT:created=20260101", "--quiet"},
                text),
         0);

  // 1. The release, assembled: in NTv2 the port keeps the date it was first published (a date
  // that GeoTIFF does not hold).
  const std::vector<std::string> inputs = {"NAT=nat.txt", "PORT=port.txt:parent=NAT",
                                           "CITY=city.txt:parent=NAT"};
  const ProcessResult assembled =
      kestov(Joined({"assemble", "-o", "kerno.gsb", "--footprint", "kerno.geojson", "NAT=nat.txt",
                     "PORT=port.txt:parent=NAT:created=20260101", "CITY=city.txt:parent=NAT"},
                    Joined(text, crs)),
             0);
  EXPECT_NE(assembled.standardOutput.find(
                "border of 'CITY' against 'NAT': 70 nodes, largest 0.000000\" (0.00 mm)"),
            std::string::npos)
      << assembled.standardOutput;
  kestov(Joined(Joined({"assemble", "-o", "kerno.tif", "--quiet", "--description",
                        "Kerno 2027: latitude and longitude offsets", "--copyright",
                        "Copyright 2027 The KESTOV project. Licensed under CC BY 4.0",
                        "--area-of-use", "Kerno"},
                       inputs),
                Joined(text, crs)),
         0);

  // 2. What a collection checks: no finding on either file, and the cloud-optimized layout.
  const ProcessResult checked = kestov({"check", "kerno.gsb", "kerno.tif", "--strict"}, 0);
  EXPECT_EQ(checked.standardOutput,
            "kerno.gsb: 0 errors, 0 warnings\nkerno.tif: 0 errors, 0 warnings\n");
  const ProcessResult cog = RunCommand(folder.path(), "'" + CogValidatorPython() +
                                                          "' -m osgeo_utils.samples."
                                                          "validate_cloud_optimized_geotiff "
                                                          "--full-check=yes kerno.tif");
  EXPECT_EQ(cog.exitStatus, 0) << cog.standardOutput << cog.standardError;
  EXPECT_NE(cog.standardOutput.find("kerno.tif is a valid cloud optimized GeoTIFF"),
            std::string::npos);

  // What both files state of their CRSs, as info reads them back.
  const std::string gsbInfo = kestov({"info", "kerno.gsb", "--quiet"}, 0).standardOutput;
  EXPECT_NE(gsbInfo.find("SYSTEM_F:        NTF, ellipsoid MAJOR_F 6378249.2, MINOR_F 6356515 "
                         "metres (Clarke 1880 (IGN))"),
            std::string::npos)
      << gsbInfo;
  EXPECT_NE(gsbInfo.find("SYSTEM_T:        RGF93 v1, "), std::string::npos) << gsbInfo;
  EXPECT_NE(gsbInfo.find("CREATED:         20260101"), std::string::npos) << gsbInfo;
  const nlohmann::json tifInfo =
      nlohmann::json::parse(kestov({"info", "kerno.tif", "--json", "--quiet"}, 0).standardOutput);
  EXPECT_EQ(tifInfo["sourceCrs"]["epsgCode"], 4275) << tifInfo.dump();
  EXPECT_EQ(tifInfo["targetCrs"]["epsgCode"], 4171) << tifInfo.dump();

  // 3. PROJ applies the GeoTIFF as kestov at does, in each sub-grid; the NTv2 file the same.
  struct Point {
    double lat, lon;
    const char* subGrid;
  };
  const Point points[] = {{46.15, 2.3, "CITY"}, {46.35, 2.7, "PORT"}, {46.42, 3.03, "NAT"}};
  std::string marks;
  for (const Point& p : points) {
    SCOPED_TRACE(p.subGrid);
    const std::string lat = std::to_string(p.lat), lon = std::to_string(p.lon);
    const ProcessResult at = kestov({"at", "kerno.tif", lat, lon}, 0);
    EXPECT_EQ(at.standardOutput, kestov({"at", "kerno.gsb", lat, lon}, 0).standardOutput);
    // LAT_OUT LON_OUT DLAT DLON SUB-GRID
    double movedLat = 0, movedLon = 0, dlat = 0, dlon = 0;
    std::string named;
    std::istringstream(at.standardOutput) >> movedLat >> movedLon >> dlat >> dlon >> named;
    EXPECT_EQ(named, p.subGrid);
    std::ostringstream cctInput;
    cctInput.precision(17);
    cctInput << p.lon << " " << p.lat << " 0";
    const ProcessResult cct =
        RunCommand(folder.path(),
                   "echo '" + cctInput.str() + "' | cct -d 12 +proj=hgridshift +grids=./kerno.tif");
    ASSERT_EQ(cct.exitStatus, 0) << cct.standardError;
    double x = 0, y = 0;
    std::istringstream(cct.standardOutput) >> x >> y;
    EXPECT_NEAR(y, movedLat, 1e-9);
    EXPECT_NEAR(x, movedLon, 1e-9);
    // The published coordinates of a survey mark there.
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %.10f %.10f %s1\n", lat.c_str(), lon.c_str(), movedLat,
                  movedLon, p.subGrid);
    marks += line;
  }

  // 4. TERVAL pairs for older customers, one a sub-grid, identified; the same grid as the
  // sub-grid within their 32-bit edges. 5. A picture of each.
  for (const std::string name : {"NAT", "PORT", "CITY"}) {
    SCOPED_TRACE(name);
    const std::string identification = "Kerno 2027 release, sub-grid " + name;
    kestov({"convert", "kerno.gsb", "--subgrid", name, "--to", "binary", "-o", name,
            "--identification", identification, "--quiet"},
           0);
    EXPECT_NE(kestov({"info", name}, 0).standardOutput.find("Identification:  " + identification),
              std::string::npos);
    EXPECT_NE(kestov({"diff", name, "kerno.gsb", "--subgrid", name}, 0)
                  .standardOutput.find("0 nodes differ by more"),
              std::string::npos);
    kestov({"plot", "kerno.gsb", "--subgrid", name, "-o", name + ".png", "--quiet"}, 0);
    EXPECT_EQ(ReadFileBytes(folder / (name + ".png")).substr(1, 3), "PNG");
  }

  // And one picture of the whole set, each child over its parent, titled.
  kestov({"plot", "kerno.gsb", "-o", "kerno.svg", "--title", "Kerno 2027 release", "--quiet"}, 0);
  EXPECT_NE(ReadFileBytes(folder / "kerno.svg").find("<title>Kerno 2027 release</title>"),
            std::string::npos);

  // 6. The release against the previous one: the city added, the parent's changed node found.
  const ProcessResult diff =
      kestov({"diff", "kerno-2026.gsb", "kerno.gsb", "--tolerance", "1mm", "--json", "--quiet"}, 3);
  const nlohmann::json changes = nlohmann::json::parse(diff.standardOutput);
  EXPECT_EQ(changes["added"].size(), 1u);
  EXPECT_EQ(changes["added"][0]["name"], "CITY");
  EXPECT_EQ(changes["removed"], nlohmann::json::array());
  EXPECT_EQ(changes["changed"], nlohmann::json::array({"NAT"}));
  EXPECT_EQ(changes["unchanged"], nlohmann::json::array({"PORT"}));
  const nlohmann::json& nat = changes["pairs"][0];
  EXPECT_EQ(nat["name"], "NAT");
  EXPECT_EQ(nat["nodes"]["beyondTolerance"], 1);
  EXPECT_EQ(nat["horizontal"]["largest"]["row"], 5);
  EXPECT_EQ(nat["horizontal"]["largest"]["column"], 8);

  // 7. The footprint for the catalogue.
  const ProcessResult ogrinfo = RunCommand(folder.path(), "ogrinfo -al kerno.geojson");
  ASSERT_EQ(ogrinfo.exitStatus, 0) << ogrinfo.standardError;
  for (const char* said : {"Feature Count: 3", "name (String) = PORT", "name (String) = CITY",
                           "parent (String) = NAT"}) {
    EXPECT_NE(ogrinfo.standardOutput.find(said), std::string::npos) << ogrinfo.standardOutput;
  }

  // 8. The gate: the marks pass on both files; a mark published 2 cm off fails it.
  WriteFileBytes(folder / "marks.txt", marks);
  kestov({"check", "kerno.gsb", "kerno.tif", "--marks", "marks.txt", "--strict", "--quiet"}, 0);
  std::string off = marks;
  const std::size_t third = off.find(' ', off.find(' ') + 1) + 1;
  const double published = std::stod(off.substr(third, off.find(' ', third) - third));
  char moved[32];
  std::snprintf(moved, sizeof moved, "%.10f", published + 0.0000002);
  off.replace(third, off.find(' ', third) - third, moved);
  WriteFileBytes(folder / "marks-off.txt", off);
  const ProcessResult gate =
      kestov({"check", "kerno.gsb", "--marks", "marks-off.txt", "--strict", "--quiet"}, 1);
  EXPECT_NE(gate.standardOutput.find("kerno.gsb: warning mark CITY: mark on line 1 (CITY1)"),
            std::string::npos)
      << gate.standardOutput;
  EXPECT_NE(gate.standardOutput.find("kerno.gsb: 0 errors, 1 warning\n"), std::string::npos);
}

}  // namespace
}  // namespace kestov::test
