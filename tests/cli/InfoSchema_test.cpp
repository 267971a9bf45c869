// The JSON of info against its schema in doc/, checked by an independent validator (Python's
// jsonschema), so that the program's output and the schema scripts rely on cannot drift apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

// Steps two folders up from KESTOV_GOLDEN_DIR, so the macro must name a folder two levels below
// the one that holds doc/ and end without a slash: parent_path() of "a/b/" is "a/b", which would
// use up one of the two steps.
fs::path SchemaFile() {
  return fs::path(KESTOV_GOLDEN_DIR).parent_path().parent_path() / "doc" /
         "kestov-info.schema.json";
}

// Validates every FILE.json of the folder against the schema; prints "FILE: ok" or
// "FILE: invalid: reason", one line each.
ProcessResult Validate(const fs::path& folder) {
  // The exit status tells only whether the check could run: a missing module or a malformed schema
  // raises and ends Python with a non-zero status, while an invalid document just prints its line.
  // Of several errors in one document the first found is printed.
  const std::string script =
      "import json, pathlib, sys\n"
      "import jsonschema\n"
      "schema = json.loads(pathlib.Path(sys.argv[1]).read_text())\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "validator = jsonschema.Draft202012Validator(schema)\n"
      "for path in sorted(pathlib.Path('.').glob('*.json')):\n"
      "    errors = list(validator.iter_errors(json.loads(path.read_text())))\n"
      "    print(path.name + ': ' + ('invalid: ' + errors[0].message if errors else 'ok'))\n";
  // The script sits beside the documents, but its .py name keeps it out of the *.json pattern.
  WriteFileBytes(folder / "validate.py", script);
  return RunCommand(folder, "python3 validate.py '" + SchemaFile().string() + "'");
}

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. Under CI the FAIL returns first, so a missing module cannot
// pass there as a skip.
#define REQUIRE_JSONSCHEMA()                                                                       \
  do {                                                                                             \
    KESTOV_REQUIRE_TOOL("python3");                                                                \
    if (RunCommand(fs::temp_directory_path(), "python3 -c 'import jsonschema'").exitStatus != 0) { \
      if (UnderCi()) FAIL() << "python3-jsonschema is not installed";                              \
      GTEST_SKIP() << "python3-jsonschema is not installed";                                       \
    }                                                                                              \
  } while (false)

// Builds the inputs, writes the JSON of each request to a file of its own and validates them all
// in one Python run.
TEST(InfoSchema, EveryKindOfOutputIsValid) {
  REQUIRE_JSONSCHEMA();
  TempDir run;
  MakeSample(run.path(), "");
  MakeSample(run.path(), "--basename text --form ascii");
  MakeSample(run.path(), "--basename pacific --west 165 --columns 81 --south -50 --rows 41");
  // 361 columns of 1 degree from -180 end at -180 + 360 = 180, so the first and last columns lie
  // on the same meridian, and the southern edge is the pole.
  MakeSample(run.path(), "--basename pole --west -180 --dx 1 --columns 361 --south -90 --rows 9");
  MakeSample(run.path(), "--basename one --form ascii --columns 1 --rows 1");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // JSON has no number for NaN or infinity, so this pair checks what info writes in their place.
  // For example, k = 3 gives (NaN, 1) whatever i is, k = 4 with i = 2 gives (inf, -inf), and k = 5
  // with i = 0 gives (0.5, -0.5).
  WriteInputPair(InputForm::kBinary, run / "holes", InputHeader(25, 5, -100.0375f, 0.5f, 40, 1),
                 [&](std::int32_t k, std::int32_t i) {
                   return k == 3 ? std::pair(nan, 1.0f)
                                 : std::pair(k == 4 ? inf : 0.1f * k, i == 2 ? -inf : -0.5f);
                 });
  // Only names at this point: the files not made above must exist before the loop that runs the
  // requests. A request's index becomes its output's number, so a complaint about output13.json
  // concerns n.gsb.
  const std::vector<std::vector<std::string>> requests = {
      {"info", "kerno"},
      {"info", "kerno", "--window", "30.5N,40.5N,90.75W,80.25W"},
      {"info", "text"},
      {"info", "pacific", "--window", "45S,40S,175E,175W"},
      {"info", "pole"},
      {"info", "one"},
      {"info", "holes"},
      {"info", "k.gsb"},
      {"info", "k.tif", "--window", "30N,35N,100W,95W"},
      {"info", "x.dat"},
      {"info", "x.ct2"},
      {"info", "g.lam"},
      {"info", "k.ggxf"},
      // NTv2 overview and dates, accuracies with known values; GeoTIFF metadata, samples and
      // tags, accuracies all unknown.
      {"info", "n.gsb"},
      {"info", "m.tif"},
      // A GeoTIFF that names its CRSs by their codes (the exports' other ones state a
      // user-defined source CRS and no target).
      {"info", "named.tif"},
  };
  WriteFileBytes(run / "n.gsb", MakeNtv2(ParentAndChild(), false));
  WriteFileBytes(run / "x.dat", MakeNtv1());
  WriteFileBytes(run / "x.ct2", MakeCTable2());
  for (const char* to : {"ntv2", "geotiff", "ggxf"}) {
    ASSERT_EQ(
        RunKestovArguments(run.path(), {"convert", "kerno", "--to", to, "-o", "k"}).exitStatus, 0);
  }
  // Reads the k.gsb that the loop above exported, so it has to follow that loop.
  ASSERT_EQ(RunKestovArguments(
                run.path(), {"convert", "k.gsb", "--to", "geotiff", "-o", "m", "--description", "D",
                             "--copyright", "C", "--area-of-use", "A", "--accuracy-unit", "metre"})
                .exitStatus,
            0);
  ASSERT_EQ(
      RunKestovArguments(run.path(), {"convert", "kerno", "--to", "geotiff", "-o", "named",
                                      "--source-crs", "EPSG:4283", "--target-crs", "EPSG:7844"})
          .exitStatus,
      0);
  // Takes x.dat as its input, so it must come after the file is written above.
  ASSERT_EQ(RunKestovArguments(run.path(), {"convert", "x.dat", "--to", "graphics", "--units",
                                            "metres", "-o", "g"})
                .exitStatus,
            0);
  std::vector<std::string> names;
  for (std::size_t n = 0; n < requests.size(); ++n) {
    std::vector<std::string> arguments = requests[n];
    arguments.insert(arguments.end(), {"--json", "--quiet"});
    const ProcessResult info = RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(info.exitStatus, 0) << info.standardError;
    // Python sorts the names as text, where output10 would come before output2; the padding gives
    // output02 and keeps the order of the requests. Two digits suffice up to 100 requests.
    names.push_back("output" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
                    ".json");  // sorted
    WriteFileBytes(run / names.back(), info.standardOutput);
  }
  const ProcessResult checked = Validate(run.path());
  ASSERT_EQ(checked.exitStatus, 0) << checked.standardError;
  std::string expected;
  for (const std::string& name : names) expected += name + ": ok\n";
  // Comparing the whole text also catches a document that was skipped or a stray .json file in the
  // folder, not just an invalid one.
  EXPECT_EQ(checked.standardOutput, expected);
}

// The schema is strict enough to notice a key that goes, a key that is not in it, and a value
// of the wrong kind.
TEST(InfoSchema, DriftIsNoticed) {
  REQUIRE_JSONSCHEMA();
  TempDir run;
  MakeSample(run.path(), "");
  const ProcessResult info = RunKestovArguments(run.path(), {"info", "kerno", "--json"});
  ASSERT_EQ(info.exitStatus, 0) << info.standardError;
  const nlohmann::json valid = nlohmann::json::parse(info.standardOutput);
  // The name becomes the document's file name, and the lambdas convert to the plain function
  // pointer because they capture nothing.
  struct Change {
    const char* name;
    void (*apply)(nlohmann::json&);
  };
  // Each change should break one rule alone, since the test looks for a rejection and not for its
  // reason. Erasing a key that info no longer writes does nothing, so the document stays valid and
  // the test fails; assigning to such a key adds it.
  const Change changes[] = {
      {"a-no-version", [](nlohmann::json& j) { j.erase("schemaVersion"); }},
      {"b-new-version", [](nlohmann::json& j) { j["schemaVersion"] = 2; }},
      {"c-unknown-key", [](nlohmann::json& j) { j["subGrids"] = 1; }},
      {"d-nan-count-text", [](nlohmann::json& j) { j["statistics"]["nanNodes"] = "0"; }},
      {"e-no-infinite-count", [](nlohmann::json& j) { j["statistics"].erase("infiniteNodes"); }},
      {"f-printed-with-sign", [](nlohmann::json& j) { j["printed"]["east"] = "-63"; }},
      {"g-sign-east", [](nlohmann::json& j) { j["longitudePositive"] = "east"; }},
      {"h-window-row-zero", [](nlohmann::json& j) { j["window"]["firstRow"] = 0; }},
      {"i-minimum-text",
       [](nlohmann::json& j) { j["statistics"]["metres"]["latitude"]["minimum"] = "NaN"; }},
      {"j-a-pair-with-sub-grids",
       [](nlohmann::json& j) { j["subGrids"] = nlohmann::json::array(); }},
  };
  for (const Change& c : changes) {
    // A fresh copy for each change, so that no document carries the fault of an earlier one.
    nlohmann::json changed = valid;
    c.apply(changed);
    WriteFileBytes(run / (std::string(c.name) + ".json"), changed.dump(2));
  }
  // The same of a grid file's header facts.
  WriteFileBytes(run / "n.gsb", MakeNtv2(ParentAndChild(), false));
  const ProcessResult gridInfo = RunKestovArguments(run.path(), {"info", "n.gsb", "--json"});
  ASSERT_EQ(gridInfo.exitStatus, 0) << gridInfo.standardError;
  const nlohmann::json grid = nlohmann::json::parse(gridInfo.standardOutput);
  // These edits rely on the fixture's two sub-grids, as the rms change reaches into the second.
  // The last one puts in a whole geotiff object in which the unit is a number.
  const Change gridChanges[] = {
      {"k-no-ellipsoid-name", [](nlohmann::json& j) { j["ntv2"]["ellipsoidTo"].erase("name"); }},
      {"l-created-number", [](nlohmann::json& j) { j["subGrids"][0]["created"] = 1; }},
      {"m-rms-text",
       [](nlohmann::json& j) { j["subGrids"][1]["accuracyStatistics"]["latitude"]["rms"] = "1"; }},
      {"n-sample-unit-number",
       [](nlohmann::json& j) {
         j["subGrids"][0]["geotiff"] = {{"metadata", nlohmann::json::object()},
                                        {"samples",
                                         {{{"sample", 0},
                                           {"description", nullptr},
                                           {"unit", 1},
                                           {"metadata", nlohmann::json::object()}}}},
                                        {"tiffTags", nlohmann::json::object()}};
       }},
  };
  for (const Change& c : gridChanges) {
    nlohmann::json changed = grid;
    c.apply(changed);
    WriteFileBytes(run / (std::string(c.name) + ".json"), changed.dump(2));
  }
  const ProcessResult checked = Validate(run.path());
  // Zero is expected although every document should be rejected, as the verdicts stand in the
  // output.
  ASSERT_EQ(checked.exitStatus, 0) << checked.standardError;
  std::vector<Change> all(std::begin(changes), std::end(changes));
  all.insert(all.end(), std::begin(gridChanges), std::end(gridChanges));
  for (const Change& c : all) {
    // The name with its suffix ties the verdict to this change's document; a line ending in "ok"
    // does not match.
    EXPECT_NE(checked.standardOutput.find(std::string(c.name) + ".json: invalid: "),
              std::string::npos)
        << c.name << "\n"
        << checked.standardOutput;
  }
}

}  // namespace
}  // namespace kestov::test
