// The unit of the accuracies: read where a file states it, written into a GeoTIFF export as the
// input's or as --accuracy-unit says (a note where it is not known), said by info, and heeded
// by diff, which compares accuracies of one unit only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

// The accuracyUnit info --json gives of each sub-grid ("null" where the file states none).
std::string UnitsOf(const std::filesystem::path& folder, const std::string& file) {
  const ProcessResult r = RunKestovArguments(folder, {"info", file, "--json"});
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  const nlohmann::json j = nlohmann::json::parse(r.standardOutput, nullptr, false);
  if (j.is_discarded()) return "no JSON";
  std::string units;
  for (const auto& g : j["subGrids"]) {
    if (!units.empty()) units += ",";
    units += g["accuracyUnit"].dump();
  }
  return units;
}

TEST(AccuracyUnits, AreReadWrittenSaidAndHeeded) {
  TempDir folder;
  WriteFileBytes(folder / "n.gsb", MakeNtv2({ParentAndChild()[0]}, false));
  TiffImage metres;
  metres.tiled = true;
  metres.accuracy = true;
  metres.extraMetadata =
      "  <Item name=\"UNITTYPE\" sample=\"2\" role=\"unittype\">metre</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"3\" role=\"unittype\">metre</Item>\n";
  WriteFileBytes(folder / "m.tif", MakeGeoTiff({metres}));

  // Read: NTv2 states none; the GeoTIFF its UNITTYPE.
  EXPECT_EQ(UnitsOf(folder.path(), "n.gsb"), "null");
  EXPECT_EQ(UnitsOf(folder.path(), "m.tif"), "\"metre\"");

  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* unit;  // what the export states, as info reads it back
    bool note;         // the note on how to state the unit
  } cases[] = {
      {"NTv2 to GeoTIFF: no unit known",
       {"convert", "n.gsb", "--to", "geotiff", "-o", "a"},
       "null",
       true},
      {"NTv2 to GeoTIFF, the unit given",
       {"convert", "n.gsb", "--to", "geotiff", "-o", "a", "--accuracy-unit", "arc-second"},
       "\"arc-second\"",
       false},
      {"GeoTIFF to GeoTIFF: the input's unit kept",
       {"convert", "m.tif", "--to", "geotiff", "-o", "a"},
       "\"metre\"",
       false},
      {"GeoTIFF to GeoTIFF, said to be unknown",
       {"convert", "m.tif", "--to", "geotiff", "-o", "a", "--accuracy-unit", "unknown"},
       "null",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = RunKestovArguments(folder.path(), c.arguments);
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(r.standardError.find("--accuracy-unit arc-second or metre") != std::string::npos,
              c.note)
        << r.standardError;
    EXPECT_EQ(UnitsOf(folder.path(), "a.tif"), c.unit);
  }

  // Only a GeoTIFF states the unit.
  const ProcessResult refused = RunKestovArguments(
      folder.path(), {"convert", "n.gsb", "--to", "ntv2", "-o", "b", "--accuracy-unit", "metre"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.standardError.find("--accuracy-unit: only a GeoTIFF output"),
            std::string::npos);

  // diff: metres against a unit not stated are not compared, and it says so.
  const ProcessResult diff = RunKestovArguments(folder.path(), {"diff", "m.tif", "n.gsb"});
  EXPECT_NE(diff.standardError.find("accuracies not compared: A's are in 'metre', B's in no "
                                    "stated unit"),
            std::string::npos)
      << diff.standardError;
}

}  // namespace
}  // namespace kestov::test
