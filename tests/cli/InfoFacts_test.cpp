// What info shows of a grid file's headers beyond its lattices, held against what gdalinfo
// reads of the same files: an NTv2 file's overview and sub-grid dates, a GeoTIFF's metadata
// items, samples and descriptive tags, a GGXF file's header, and the statistics of the accuracies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

nlohmann::json InfoJson(const fs::path& folder, const std::string& file) {
  const test::ProcessResult run =
      test::RunKestovArguments(folder, {"info", file, "--json", "--quiet"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return nlohmann::json::parse(run.standardOutput);
}

std::string InfoText(const fs::path& folder, const std::string& file) {
  const test::ProcessResult run = test::RunKestovArguments(folder, {"info", file, "--quiet"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return run.standardOutput;
}

nlohmann::json GdalinfoJson(const fs::path& folder, const std::string& dataset) {
  const test::ProcessResult run = test::RunCommand(folder, "gdalinfo -json '" + dataset + "'");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return nlohmann::json::parse(run.standardOutput);
}

// The overview of each NTv2 grid of proj-data as gdalinfo reads it, its ellipsoids named after
// PROJ's database (GRS 1980, not another entry of the same axes).
TEST(InfoFacts, Ntv2OverviewOfTheProjDataGrids) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  KESTOV_REQUIRE_TOOL("gdalinfo");
  struct Case {
    const char* grid;
    const char* from;  // the ellipsoids' names
    const char* to;
    const char* systemFromLine;  // a line of the text
  };
  const Case cases[] = {
      {"ntf_r93.gsb", "Clarke 1880 (IGN)", "GRS 1980",
       "SYSTEM_F:        NTF, ellipsoid MAJOR_F 6378249.2, MINOR_F 6356515 metres (Clarke 1880 "
       "(IGN))\n"},
      {"BETA2007.gsb", "Bessel 1841", "GRS 1980",
       "SYSTEM_T:        ETRS89, ellipsoid MAJOR_T 6378137, MINOR_T 6356752.314 metres (GRS "
       "1980)\n"},
      {"nzgd2kgrid0005.gsb", "International 1924", "GRS 1980",
       "SYSTEM_F:        NZGD49, ellipsoid MAJOR_F 6378388, MINOR_F 6356911.946 metres "
       "(International 1924)\n"},
      {"CHENYX06.gsb", "Bessel 1841", "Bessel 1841", "VERSION:         NTv2.0\n"},
      {"CHENYX06_etrs.gsb", "Bessel 1841", "GRS 1980", "CREATED:         "},
      {"CHENYX06a.gsb", "Bessel 1841", "Bessel 1841",
       "DATUM_F:         CH1903, ellipsoid MAJOR_F 6377397.155"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    const std::string path = (folder / c.grid).string();
    if (!fs::exists(path)) {
      if (test::UnderCi()) ADD_FAILURE() << path << " is missing";
      continue;
    }
    const nlohmann::json j = InfoJson(dir.path(), path);
    const nlohmann::json gdal = GdalinfoJson(dir.path(), path)["metadata"][""];
    const nlohmann::json& o = j["ntv2"];
    EXPECT_EQ(o["version"], gdal["VERSION"]);
    // One file labels the records DATUM_F and DATUM_T, as shown.
    EXPECT_EQ(o["systemFrom"], gdal[o["systemFromLabel"].get<std::string>()]);
    EXPECT_EQ(o["systemTo"], gdal[o["systemToLabel"].get<std::string>()]);
    const std::pair<const char*, double> axes[] = {{"MAJOR_F", o["ellipsoidFrom"]["major"]},
                                                   {"MINOR_F", o["ellipsoidFrom"]["minor"]},
                                                   {"MAJOR_T", o["ellipsoidTo"]["major"]},
                                                   {"MINOR_T", o["ellipsoidTo"]["minor"]}};
    for (const auto& [field, value] : axes) {
      EXPECT_NEAR(value, std::stod(gdal[field].get<std::string>()), 1e-6) << field;
    }
    EXPECT_EQ(o["ellipsoidFrom"]["name"], c.from);
    EXPECT_EQ(o["ellipsoidTo"]["name"], c.to);
    // gdalinfo shows the first sub-grid's dates with the file's.
    EXPECT_EQ(j["subGrids"][0]["created"], gdal["CREATED"]);
    EXPECT_EQ(j["subGrids"][0]["updated"], gdal["UPDATED"]);
    const std::string text = InfoText(dir.path(), path);
    EXPECT_NE(text.find(c.systemFromLine), std::string::npos) << text;
    EXPECT_NE(text.find("CREATED:         " +
                        (gdal["CREATED"] == "" ? std::string("(blank)")
                                               : gdal["CREATED"].get<std::string>()) +
                        "\n"),
              std::string::npos)
        << text;
  }
}

// gdalinfo's name of a descriptive TIFF tag: TIFFTAG_IMAGEDESCRIPTION for ImageDescription.
std::string GdalTagName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return "TIFFTAG_" + name;
}

// Every metadata item, sample description, unit and descriptive tag of each image, as gdalinfo
// reads them: of KESTOV's own nested export with the options that set them, and of a file made
// with libtiff whose items KESTOV did not write (escaped text, an item of a sample).
TEST(InfoFacts, GeoTiffMetadataAsGdalinfoReadsIt) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  test::TempDir dir;
  test::WriteFileBytes(dir / "nested.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  const test::ProcessResult convert = test::RunKestovArguments(
      dir.path(), {"convert", "nested.gsb", "--to", "geotiff", "-o", "nested", "--description",
                   "Nested test grid", "--copyright", "The KESTOV project", "--area-of-use",
                   "Nowhere & elsewhere", "--accuracy-unit", "metre", "--quiet"});
  ASSERT_EQ(convert.exitStatus, 0) << convert.standardError;
  test::TiffImage made;
  made.gridName = "made";
  made.accuracy = true;
  made.extraMetadata =
      "  <Item name=\"area_of_use\">A&amp;lt;B</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"2\" role=\"unittype\">arc-second</Item>\n"
      "  <Item name=\"note\" sample=\"3\">sample item</Item>\n";
  test::WriteFileBytes(dir / "made.tif", test::MakeGeoTiff({made}));

  for (const char* file : {"nested.tif", "made.tif"}) {
    SCOPED_TRACE(file);
    const nlohmann::json j = InfoJson(dir.path(), file);
    ASSERT_GE(j["subGrids"].size(), 1u);
    for (std::size_t k = 0; k < j["subGrids"].size(); ++k) {
      SCOPED_TRACE("image " + std::to_string(k + 1));
      const nlohmann::json& g = j["subGrids"][k]["geotiff"];
      const nlohmann::json gdal =
          GdalinfoJson(dir.path(), "GTIFF_DIR:" + std::to_string(k + 1) + ":" + file);
      nlohmann::json expected = gdal["metadata"][""];
      expected.erase("AREA_OR_POINT");  // GDAL's, from the raster type
      nlohmann::json shown = g["metadata"];
      for (const auto& [tag, value] : g["tiffTags"].items()) shown[GdalTagName(tag)] = value;
      EXPECT_EQ(shown, expected);
      ASSERT_EQ(g["samples"].size(), gdal["bands"].size());
      for (std::size_t s = 0; s < g["samples"].size(); ++s) {
        const nlohmann::json& sample = g["samples"][s];
        const nlohmann::json& band = gdal["bands"][s];
        EXPECT_EQ(sample["sample"], s);
        EXPECT_EQ(sample["description"], band.value("description", nlohmann::json()));
        EXPECT_EQ(sample["unit"], band.value("unit", nlohmann::json()));
        EXPECT_EQ(
            sample["metadata"],
            band.value("metadata", nlohmann::json::object()).value("", nlohmann::json::object()));
      }
    }
  }
  // What the options set, shown in the text on the image that holds it.
  const std::string text = InfoText(dir.path(), "nested.tif");
  for (const char* line :
       {"Metadata:        TYPE='HORIZONTAL_OFFSET'\n                 grid_name='PARENT1'\n",
        "                 area_of_use='Nowhere & elsewhere'\n",
        "                 parent_grid_name='PARENT1'\n",
        "Samples:         0: 'latitude_offset' in 'arc-second'\n",
        "                 1: 'longitude_offset' in 'arc-second', positive_value='east'\n",
        "                 3: 'longitude_offset_accuracy' in 'metre'\n",
        "TIFF tags:       ImageDescription='Nested test grid'\n",
        "                 Copyright='The KESTOV project'\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_NE(InfoText(dir.path(), "made.tif").find("area_of_use='A<B'\n"), std::string::npos);
}

// The statistics of the accuracies: the extremes, mean and root mean square of the fixture's
// known values, alike from the NTv2 file and from its GeoTIFF export (where they take the unit
// the export states).
TEST(InfoFacts, AccuracyStatisticsOfKnownValues) {
  test::TempDir dir;
  const std::vector<test::Ntv2SubGrid> grids = test::ParentAndChild();
  test::WriteFileBytes(dir / "nested.gsb", test::MakeNtv2(grids, false));
  ASSERT_EQ(
      test::RunKestovArguments(dir.path(), {"convert", "nested.gsb", "--to", "geotiff", "-o",
                                            "nested", "--accuracy-unit", "arc-second", "--quiet"})
          .exitStatus,
      0);
  for (const char* file : {"nested.gsb", "nested.tif"}) {
    SCOPED_TRACE(file);
    const nlohmann::json j = InfoJson(dir.path(), file);
    for (std::size_t g = 0; g < grids.size(); ++g) {
      const nlohmann::json& a = j["subGrids"][g]["accuracyStatistics"];
      for (const auto& [component, which] : {std::pair{"latitude", 2}, std::pair{"longitude", 3}}) {
        SCOPED_TRACE(std::string(component) + " of sub-grid " + std::to_string(g + 1));
        float low = 1e30f, high = -1e30f;
        double sum = 0, sumSq = 0;
        const std::int64_t n = grids[g].Rows() * grids[g].Columns();
        for (std::int64_t r = 0; r < grids[g].Rows(); ++r) {
          for (std::int64_t c = 0; c < grids[g].Columns(); ++c) {
            const float v = test::NodeValue(static_cast<int>(g), r, c, which);
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
            sumSq += static_cast<double>(v) * v;
          }
        }
        const nlohmann::json& s = a[component];
        EXPECT_EQ(s["nodes"], n);
        EXPECT_EQ(s["unknownNodes"], 0);
        EXPECT_EQ(s["minimum"].get<float>(), low);
        EXPECT_EQ(s["maximum"].get<float>(), high);
        EXPECT_NEAR(s["mean"].get<double>(), sum / static_cast<double>(n), 1e-9);
        EXPECT_NEAR(s["rms"].get<double>(), std::sqrt(sumSq / static_cast<double>(n)), 1e-9);
      }
    }
  }
  EXPECT_NE(InfoText(dir.path(), "nested.tif")
                .find("\nAccuracy statistics (in 'arc-second'):\n"
                      "  Latitude:      minimum 119.381, maximum 122.008, mean "),
            std::string::npos);
  EXPECT_NE(InfoText(dir.path(), "nested.gsb")
                .find("\nAccuracy statistics (in a unit the file does not state):\n"),
            std::string::npos);
  // A grid without accuracies has no statistics of them.
  test::TiffImage plain;
  test::WriteFileBytes(dir / "plain.tif", test::MakeGeoTiff({plain}));
  const nlohmann::json j = InfoJson(dir.path(), "plain.tif");
  EXPECT_FALSE(j["subGrids"][0].contains("accuracyStatistics"));
  EXPECT_EQ(InfoText(dir.path(), "plain.tif").find("Accuracy statistics"), std::string::npos);
}

// A GGXF file's header attributes, as the export's options set them.
TEST(InfoFacts, GgxfHeaderAsTheExportWroteIt) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "nested.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  const test::ProcessResult convert = test::RunKestovArguments(
      dir.path(), {"convert", "nested.gsb", "--to", "ggxf", "-o", "nested", "--title", "T",
                   "--description", "S", "--product-version", "2.1", "--source-crs", "EPSG:4230",
                   "--target-crs", "EPSG:4258", "--quiet"});
  ASSERT_EQ(convert.exitStatus, 0) << convert.standardError;
  const nlohmann::json h = InfoJson(dir.path(), "nested.ggxf")["ggxf"];
  EXPECT_EQ(h["title"], "T");
  EXPECT_EQ(h["summary"], "S");
  EXPECT_EQ(h["productVersion"], "2.1");
  EXPECT_NE(h["sourceCrsWkt"].get<std::string>().find("ED50"), std::string::npos);
  EXPECT_NE(h["targetCrsWkt"].get<std::string>().find("ETRS89"), std::string::npos);
  EXPECT_NE(InfoText(dir.path(), "nested.ggxf")
                .find("Title:           'T'\nSummary:         'S'\nProduct version: '2.1'\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kestov
