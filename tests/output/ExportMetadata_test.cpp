// What the grid collections check in an export before they publish it, as the real readers see
// it: GDAL reads back the GDAL metadata items, the TIFF tags, the band descriptions, units and
// sign, and the CRS; libgeotiff decodes the CRS keys; and the NTv2 overview as written by the
// command line.
#include <geotiffio.h>
#include <gtest/gtest.h>
#include <xtiffio.h>

#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

std::pair<float, float> Shifts(std::int32_t k, std::int32_t i) {
  return {0.1f * static_cast<float>(k) - 0.05f * static_cast<float>(i),
          0.02f * static_cast<float>(k * i)};
}

void WritePair(const fs::path& folder) {
  WriteInputPair(InputForm::kBinary, folder / "pair",
                 InputHeader(30, 12, 140.0f, 0.25f, -35.0f, 0.25f), Shifts);
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &utc);
  return text;
}

TEST(ExportMetadata, GdalReadsBackWhatAGridCollectionChecks) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  using Items = std::map<std::string, std::optional<std::string>>;  // nullopt: absent
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* epoch;  // SOURCE_DATE_EPOCH, or null: the time of the run
    Items items;        // dataset metadata as GDAL reads it
    const char* crs;    // how GDAL's WKT of the CRS begins
  };
  const Case cases[] = {
      {"every option, texts that XML and TIFF must carry as they are",
       {"--description", "Offsets & more <test> \"quoted\"", "--copyright",
        "\xc2\xa9 2024 The KESTOV project, CC BY 4.0", "--area-of-use",
        "Australia - onshore & 'isles'", "--source-crs", "EPSG:4283", "--target-crs", "epsg:7844"},
       "1700000000",
       {{"TIFFTAG_IMAGEDESCRIPTION", "Offsets & more <test> \"quoted\""},
        {"TIFFTAG_COPYRIGHT", "\xc2\xa9 2024 The KESTOV project, CC BY 4.0"},
        {"area_of_use", "Australia - onshore & 'isles'"},
        {"target_crs_epsg_code", "7844"},
        {"TIFFTAG_DATETIME", "2023:11:14 22:13:20"},
        {"grid_name", "out"},
        {"TYPE", "HORIZONTAL_OFFSET"},
        {"AREA_OR_POINT", "Point"}},
       "GEOGCRS[\"GDA94\""},
      {"default description naming both CRSs, the epoch itself",
       {"--source-crs", "EPSG:4283", "--target-crs", "EPSG:7844"},
       "0",
       {{"TIFFTAG_IMAGEDESCRIPTION",
         "TEST INPUT GRID: latitude and longitude offsets, from GDA94 to GDA2020"},
        {"TIFFTAG_COPYRIGHT", std::nullopt},
        {"area_of_use", std::nullopt},
        {"TIFFTAG_DATETIME", "1970:01:01 00:00:00"}},
       "GEOGCRS[\"GDA94\""},
      {"only a target CRS",
       {"--target-crs", "EPSG:4326"},
       "86399",
       {{"TIFFTAG_IMAGEDESCRIPTION", "TEST INPUT GRID: latitude and longitude offsets, to WGS 84"},
        {"target_crs_epsg_code", "4326"},
        {"TIFFTAG_DATETIME", "1970:01:01 23:59:59"}},
       "GEOGCRS[\"unknown geographic CRS on GRS 80\""},
      {"no options: the time of the run, a user-defined CRS on GRS 80",
       {},
       nullptr,
       {{"TIFFTAG_IMAGEDESCRIPTION", "TEST INPUT GRID: latitude and longitude offsets"},
        {"TIFFTAG_COPYRIGHT", std::nullopt},
        {"area_of_use", std::nullopt},
        {"target_crs_epsg_code", std::nullopt},
        {"grid_name", "out"}},
       "GEOGCRS[\"unknown geographic CRS on GRS 80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    WritePair(run.path());
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", c.epoch);
    std::vector<std::string> arguments = {"convert", "pair", "--to", "geotiff", "-o", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string before = UtcNow();
    const ProcessResult made = RunKestovArguments(run.path(), arguments);
    const std::string after = UtcNow();
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const ProcessResult info = RunCommand(run.path(), "gdalinfo -json out.tif");
    ASSERT_EQ(info.exitStatus, 0) << info.standardError;
    // GDAL warns when it cannot tell the CRS ("unretrievable - using WGS84").
    EXPECT_EQ(info.standardError, "");
    const nlohmann::json json = nlohmann::json::parse(info.standardOutput);
    const nlohmann::json& items = json["metadata"][""];
    for (const auto& [name, value] : c.items) {
      if (value) {
        EXPECT_EQ(items.value(name, "(absent)"), *value) << name;
      } else {
        EXPECT_FALSE(items.contains(name)) << name << " = " << items.value(name, "");
      }
    }
    if (c.epoch == nullptr) {
      const std::string dateTime = items.value("TIFFTAG_DATETIME", "");
      EXPECT_GE(dateTime, before);
      EXPECT_LE(dateTime, after);
    }
    const std::string wkt = json["coordinateSystem"].value("wkt", "");
    EXPECT_EQ(wkt.rfind(c.crs, 0), 0u) << wkt;
    // The bands as PROJ and GDAL read them.
    ASSERT_EQ(json["bands"].size(), 2u);
    const nlohmann::json& lat = json["bands"][0];
    const nlohmann::json& lon = json["bands"][1];
    EXPECT_EQ(lat.value("description", ""), "latitude_offset");
    EXPECT_EQ(lon.value("description", ""), "longitude_offset");
    EXPECT_EQ(lat.value("unit", ""), "arc-second");
    EXPECT_EQ(lon.value("unit", ""), "arc-second");
    EXPECT_EQ(lon["metadata"][""].value("positive_value", ""), "east");
    if (c.epoch != nullptr) {
      // The same run at the same SOURCE_DATE_EPOCH gives the same bytes.
      const std::string first = ReadFileBytes(run / "out.tif");
      ASSERT_EQ(RunKestovArguments(run.path(), arguments).exitStatus, 0);
      EXPECT_TRUE(ReadFileBytes(run / "out.tif") == first);
    }
  }
}

// A GeoTIFF named with bytes that are not UTF-8 names its grid in valid UTF-8, and the default
// description carries the pair's identification likewise (those bytes read as Latin-1, as the
// JSON of info does), so that GDAL reads its metadata as the text it is.
TEST(ExportMetadata, NamesAndIdentificationsThatAreNotUtf8AreWrittenAsUtf8) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  TempDir run;
  GridHeader header = InputHeader(30, 12, 140.0f, 0.25f, -35.0f, 0.25f);
  header.identification = MakeFixedText<56>("R\xe9gion \xc3\xa9t\xc3\xa9");  // Latin-1, UTF-8
  WriteInputPair(InputForm::kBinary, run / "pair", header, Shifts);
  const ProcessResult made =
      RunKestovArguments(run.path(), {"convert", "pair", "--to", "geotiff", "-o", "\xe9t\xe9"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  // Read under a plain name: gdalinfo's JSON also gives the file's own name as it stands.
  fs::rename(run / "\xe9t\xe9.tif", run / "plain.tif");
  const ProcessResult info = RunCommand(run.path(), "gdalinfo -json plain.tif");
  ASSERT_EQ(info.exitStatus, 0) << info.standardError;
  nlohmann::json json;
  ASSERT_NO_THROW(json = nlohmann::json::parse(info.standardOutput)) << info.standardOutput;
  EXPECT_EQ(json["metadata"][""].value("grid_name", "(absent)"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(json["metadata"][""].value("TIFFTAG_IMAGEDESCRIPTION", "(absent)"),
            "R\xc3\xa9gion \xc3\xa9t\xc3\xa9: latitude and longitude offsets");
}

// The geographic CRS keys as libgeotiff decodes them from the key directory: an EPSG code, or
// without --source-crs a user-defined CRS whose datum is unknown and whose ellipsoid is GRS 80
// (EPSG 7019) rather than a code of 0. PROJ's own database agrees on the CRS that GDAL names.
TEST(ExportMetadata, CrsKeysDecodedFromTheKeyDirectory) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::map<geokey_t, int> keys;  // -1: absent
  };
  const Case cases[] = {
      {"no --source-crs",
       {},
       {{GTModelTypeGeoKey, ModelTypeGeographic},
        {GTRasterTypeGeoKey, RasterPixelIsPoint},
        {GeographicTypeGeoKey, KvUserDefined},
        {GeogGeodeticDatumGeoKey, KvUserDefined},
        {GeogEllipsoidGeoKey, 7019},
        {GeogPrimeMeridianGeoKey, 8901},
        {GeogAngularUnitsGeoKey, 9102}}},
      {"--source-crs EPSG:4283",
       {"--source-crs", "EPSG:4283"},
       {{GTModelTypeGeoKey, ModelTypeGeographic},
        {GTRasterTypeGeoKey, RasterPixelIsPoint},
        {GeographicTypeGeoKey, 4283},
        {GeogGeodeticDatumGeoKey, -1},
        {GeogEllipsoidGeoKey, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    WritePair(run.path());
    std::vector<std::string> arguments = {"convert", "pair", "--to", "geotiff", "-o", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ASSERT_EQ(RunKestovArguments(run.path(), arguments).exitStatus, 0);
    // (libtiff would warn of the GDAL metadata tag, which this reader does not register.)
    const TIFFErrorHandler warnings = TIFFSetWarningHandler(nullptr);
    TIFF* tif = XTIFFOpen((run / "out.tif").c_str(), "r");
    TIFFSetWarningHandler(warnings);
    ASSERT_NE(tif, nullptr);
    GTIF* gtif = GTIFNew(tif);
    ASSERT_NE(gtif, nullptr);
    for (const auto& [key, expected] : c.keys) {
      std::uint16_t value = 0;
      const int found = GTIFKeyGet(gtif, key, &value, 0, 1);
      if (expected < 0) {
        EXPECT_EQ(found, 0) << GTIFKeyName(key) << " = " << value;
      } else {
        EXPECT_EQ(found, 1) << GTIFKeyName(key);
        EXPECT_EQ(value, expected) << GTIFKeyName(key);
      }
    }
    GTIFFree(gtif);
    XTIFFClose(tif);
  }
  KESTOV_REQUIRE_TOOL("projinfo");
  KESTOV_REQUIRE_TOOL("gdalsrsinfo");
  TempDir run;
  WritePair(run.path());
  ASSERT_EQ(RunKestovArguments(run.path(), {"convert", "pair", "--to", "geotiff", "-o", "out",
                                            "--source-crs", "EPSG:4283"})
                .exitStatus,
            0);
  const ProcessResult gdal = RunCommand(run.path(), "gdalsrsinfo -o wkt2 out.tif");
  const ProcessResult proj = RunCommand(run.path(), "projinfo -q -o WKT2:2019 EPSG:4283");
  ASSERT_EQ(proj.exitStatus, 0) << proj.standardError;
  auto firstLine = [](const std::string& text) {
    const std::size_t start = text.find_first_not_of('\n');
    return text.substr(start, text.find('\n', start) - start);
  };
  EXPECT_EQ(firstLine(gdal.standardOutput), firstLine(proj.standardOutput));
  EXPECT_NE(gdal.standardOutput.find("ID[\"EPSG\",4283]"), std::string::npos)
      << gdal.standardOutput;
}

// The NTv2 overview and sub-grid records of files the command line wrote, label and value:
// the ellipsoid axes and the extents on the input's lattice, from a pair (GRS 80 both ways: a
// pair states no ellipsoid) and from a GeoTIFF grid file (whose CRS key, EPSG:4326, names the
// source and its ellipsoid; it names no target).
TEST(ExportMetadata, Ntv2RecordsOfAFileTheCommandLineWrote) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after "convert INPUT --to ntv2 -o out"
    double south, north, east, west, latIncrement, longIncrement;  // seconds, positive west
    const char* systems;                                           // SYSTEM_F and SYSTEM_T
    double minorFrom;                                              // MINOR_F, metres
  };
  const Case cases[] = {
      {"a pair, with its datums named",
       {"pair", "--source-datum", "GDA94", "--target-datum", "GDA2020"},
       -35.0 * 3600,
       -32.25 * 3600,
       -147.25 * 3600,
       -140.0 * 3600,
       900.0,
       900.0,
       "SYSTEM_FGDA94   SYSTEM_TGDA2020 ",
       6356752.314140356},
      // 6 x 5 nodes from 10 E, 50.25 N, 0.25 degrees apart.
      {"a GeoTIFF grid file",
       {"grid.tif"},
       49.25 * 3600,
       50.25 * 3600,
       -11.25 * 3600,
       -10.0 * 3600,
       900.0,
       900.0,
       "SYSTEM_FWGS 84  SYSTEM_TUNKNOWN ",
       6356752.314245179},
  };
  TiffImage image;
  image.gridName = "GRID1";
  image.north = 50.25;
  image.dx = image.dy = 0.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    WritePair(run.path());
    WriteFileBytes(run / "grid.tif", MakeGeoTiff({image}));
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--to", "ntv2", "-o", "out"});
    const ProcessResult made = RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const std::string bytes = ReadFileBytes(run / "out.gsb");
    ASSERT_GE(bytes.size(), 22u * 16u);
    struct Record {
      const char* label;
      double value;  // a 64-bit real; NaN: not a real
    };
    const double text = std::nan("");
    const Record records[] = {
        {"NUM_OREC", text},
        {"NUM_SREC", text},
        {"NUM_FILE", text},
        {"GS_TYPE ", text},
        {"VERSION ", text},
        {"SYSTEM_F", text},
        {"SYSTEM_T", text},
        {"MAJOR_F ", 6378137.0},
        {"MINOR_F ", c.minorFrom},
        {"MAJOR_T ", 6378137.0},
        {"MINOR_T ", 6356752.314140356},
        {"SUB_NAME", text},
        {"PARENT  ", text},
        {"CREATED ", text},
        {"UPDATED ", text},
        {"S_LAT   ", c.south},
        {"N_LAT   ", c.north},
        {"E_LONG  ", c.east},
        {"W_LONG  ", c.west},
        {"LAT_INC ", c.latIncrement},
        {"LONG_INC", c.longIncrement},
    };
    for (std::size_t n = 0; n < std::size(records); ++n) {
      const Record& r = records[n];
      EXPECT_EQ(bytes.substr(16 * n, 8), r.label) << "record " << n + 1;
      if (std::isnan(r.value)) continue;
      double value = 0;
      std::memcpy(&value, bytes.data() + 16 * n + 8, 8);
      EXPECT_EQ(value, r.value) << r.label;
    }
    EXPECT_EQ(bytes.substr(80, 32), c.systems);
  }
}

}  // namespace
}  // namespace kestov::test
