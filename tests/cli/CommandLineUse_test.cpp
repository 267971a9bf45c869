// The command line as its users meet it, on grids of their own: edges typed back as printed,
// windows across 180 degrees, the signs of the shifts, nodes that are not numbers, names given
// with their extension, and messages that say what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& a : arguments) shown += a + " ";
  return shown;
}

// The text after `label` on the line that begins with it, up to the end of the line.
std::string LineAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find("\n" + label);
  if (at == std::string::npos) return "";
  const std::size_t from = at + 1 + label.size();
  return text.substr(from, text.find('\n', from) - from);
}

// "30 S..28.210001 S, spacing 0.01 degrees" -> "30S", "28.210001S": the printed edges, each
// as a window limit with its hemisphere letter.
std::pair<std::string, std::string> PrintedRange(const std::string& line) {
  const std::string range = line.substr(0, line.find(','));
  const std::size_t dots = range.find("..");
  if (dots == std::string::npos) return {"", ""};
  auto limit = [](std::string edge) {
    edge.erase(std::remove(edge.begin(), edge.end(), ' '), edge.end());
    return edge;
  };
  return {limit(range.substr(0, dots)), limit(range.substr(dots + 2))};
}

// The value at a path of keys ("window/firstColumn"), null where there is none.
nlohmann::json Key(const nlohmann::json& json, const std::string& path) {
  const nlohmann::json* at = &json;
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string key = path.substr(from, slash - from);
    if (!at->is_object() || !at->contains(key)) return nullptr;
    at = &(*at)[key];
    from = slash + 1;
  }
  return *at;
}

nlohmann::json InfoJson(const fs::path& folder, std::vector<std::string> arguments) {
  arguments.push_back("--json");
  const ProcessResult run = RunKestovArguments(folder, arguments);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  // An empty object when there is none, so that the caller's checks fail one by one.
  const nlohmann::json json = nlohmann::json::parse(run.standardOutput, nullptr, false);
  return json.is_object() ? json : nlohmann::json::object();
}

// Every edge info prints, typed back as a window, names exactly that edge: the window is the
// whole grid, on grids whose edges are off whole degrees, 32-bit reals with no short decimal,
// beyond 180 degrees, at a pole.
TEST(CommandLineUse, PrintedEdgesTypedBackNameThoseEdges) {
  struct Case {
    const char* what;
    const char* sample;
    const char* latitudes;  // as info prints them
    const char* longitudes;
    const char* json;  // the window's "north" and "dx" in the JSON
  };
  const Case cases[] = {
      {"a north edge that is the 32-bit real -28.210001",
       "--south -30 --dy 0.01 --rows 180 --west 10 --dx 0.01 --columns 180",
       "30 S..28.210001 S, spacing 0.01 degrees", "10 E..11.79 E, spacing 0.01 degrees",
       "-28.210001 0.01"},
      {"edges of seven significant digits",
       "--west 100.0375 --dx 0.025 --columns 41 --south 30.0125 --dy 0.025 --rows 41",
       "30.0125 N..31.0125 N, spacing 0.025 degrees",
       "100.0375 E..101.0375 E, spacing 0.025 degrees", "31.0125 0.025"},
      {"New Zealand at 1/12 degree",
       "--west 166.0833 --dx 0.083333336 --columns 110 --south -47.3 --dy 0.083333336 --rows 100",
       "47.3 S..39.05 S, spacing 0.083333336 degrees",
       "166.0833 E..175.16663 E, spacing 0.083333336 degrees", "-39.05 0.083333336"},
      {"from 165 E to 185 E", "--west 165 --columns 81 --south -50 --rows 41",
       "50 S..40 S, spacing 0.25 degrees", "165 E..175 W, spacing 0.25 degrees", "-40.0 0.25"},
      {"at the south pole, all the way round",
       "--west -180 --dx 1 --columns 361 --south -90 --dy 0.25 --rows 41",
       "90 S..80 S, spacing 0.25 degrees", "180 W..180 E, spacing 1 degree", "-80.0 1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    MakeSample(run.path(), std::string("--basename g ") + c.sample);
    const ProcessResult info = RunKestovArguments(run.path(), {"info", "g", "--quiet"});
    EXPECT_EQ(info.exitStatus, 0) << info.standardError;
    const std::string latitudes = LineAfter(info.standardOutput, "Latitudes:       ");
    const std::string longitudes = LineAfter(info.standardOutput, "Longitudes:      ");
    EXPECT_EQ(latitudes, c.latitudes);
    EXPECT_EQ(longitudes, c.longitudes);
    const auto [south, north] = PrintedRange(latitudes);
    const auto [west, east] = PrintedRange(longitudes);
    const std::string window = south + "," + north + "," + west + "," + east;
    const nlohmann::json typedBack = InfoJson(run.path(), {"info", "g", "--window", window});
    const nlohmann::json whole = InfoJson(run.path(), {"info", "g"});
    EXPECT_EQ(Key(typedBack, "window"), Key(whole, "window")) << window;
    // The JSON's 32-bit numbers are the same shortest decimals; its grid edges, positions on
    // the lattice in 64 bits, read back as the same 32-bit edges.
    EXPECT_EQ(Key(whole, "window/north").dump() + " " + Key(whole, "dx").dump(), c.json);
    EXPECT_EQ(static_cast<float>(Key(whole, "north").get<double>()),
              static_cast<float>(Key(whole, "window/north").get<double>()));
    const std::string range = latitudes.substr(0, latitudes.find(','));
    const std::size_t dots = std::min(range.find(".."), range.size() - 2);
    EXPECT_EQ(Key(whole, "printed/north"), range.substr(dots + 2));
  }
}

// A window across 180 degrees on a grid that crosses it, typed with the east limit west of the
// west limit; refused on a grid that stops at 180.
TEST(CommandLineUse, WindowsAcrossTheAntimeridian) {
  struct Case {
    const char* what;
    const char* grid;  // "pacific" 165 E..185 E, "short" 150 E..180
    std::vector<std::string> arguments;
    int status;
    const char* said;  // on stderr
    int firstColumn, lastColumn;
  };
  const Case cases[] = {
      {"across, with hemisphere letters",
       "pacific",
       {"info", "g", "--window", "45S,40S,175E,175W"},
       0,
       "g.las/.los (binary, 81 x 41): 45 S..40 S, 175 E..175 W, 41 x 21 nodes",
       41,
       81},
      {"across, with signs",
       "pacific",
       {"info", "g", "--window", "-45,-40,175,-175"},
       0,
       "175 E..175 W",
       41,
       81},
      {"the header's own numbers",
       "pacific",
       {"info", "g", "--window", "-45,-40,175,185"},
       0,
       "175 E..175 W",
       41,
       81},
      {"all east of 180",
       "pacific",
       {"info", "g", "--window", "45S,40S,178W,176W"},
       0,
       "178 W..176 W",
       69,
       77},
      {"all west of 180",
       "pacific",
       {"info", "g", "--window", "45S,40S,170E,172E"},
       0,
       "170 E..172 E",
       21,
       29},
      // A window past the grid is clipped to it, and that is said.
      {"beyond the grid's east edge",
       "pacific",
       {"info", "g", "--window", "45S,40S,175E,170W"},
       0,
       "175 E..175 W, 41 x 21 nodes; --window clipped to the grid: east 170 W to 175 W",
       41,
       81},
      {"the wrong way round, the long way",
       "pacific",
       {"info", "g", "--window", "45S,40S,175W,175E"},
       0,
       "165 E..175 E, 41 x 21 nodes; --window clipped to the grid: west 175 W to 165 E",
       1,
       41},
      {"across 180 on a grid that stops there",
       "short",
       {"info", "g", "--window", "45S,40S,175E,175W"},
       0,
       "175 E..180 E, 21 x 21 nodes; --window clipped to the grid: east 175 W to 180 E",
       101,
       121},
      {"no node of the grid",
       "pacific",
       {"info", "g", "--window", "45S,40S,170W,160W"},
       2,
       "--window: 45 S..40 S, 170 W..160 W shares no node with the grid, which covers 50 S..40 S, "
       "165 E..175 W",
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + Joined(c.arguments));
    TempDir run;
    MakeSample(run.path(), std::string(c.grid) == "pacific"
                               ? "--basename g --west 165 --columns 81 --south -50 --rows 41"
                               : "--basename g --west 150 --columns 121 --south -50 --rows 41");
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_NE(result.standardError.find(c.said), std::string::npos) << result.standardError;
    if (c.status != 0) continue;
    std::vector<std::string> json = c.arguments;
    json.push_back("--quiet");
    const nlohmann::json info = InfoJson(run.path(), json);
    EXPECT_EQ(Key(info, "window/firstColumn"), c.firstColumn);
    EXPECT_EQ(Key(info, "window/lastColumn"), c.lastColumn);
  }
}

// The JSON keeps the header's own longitudes and adds them as printed; a graphics window across
// 180 degrees is written with the header's numbers.
TEST(CommandLineUse, AcrossTheAntimeridianTheFilesKeepTheHeadersNumbers) {
  TempDir run;
  MakeSample(run.path(), "--basename g --west 165 --columns 81 --south -50 --rows 41");
  const nlohmann::json info = InfoJson(run.path(), {"info", "g", "--window", "45S,40S,175E,175W"});
  EXPECT_EQ(Key(info, "east"), 185.0);
  EXPECT_EQ(Key(info, "printed/east"), "175 W");
  EXPECT_EQ(Key(info, "printed/west"), "165 E");
  EXPECT_EQ(Key(info, "window/east"), 185.0);
  EXPECT_EQ(Key(info, "window/printed/east"), "175 W");
  const ProcessResult convert = RunKestovArguments(
      run.path(),
      {"convert", "g", "--to", "graphics", "-o", "out", "--window", "45S,40S,175E,175W"});
  ASSERT_EQ(convert.exitStatus, 0) << convert.standardError;
  const std::string lag = ReadFileBytes(run / "out.lag");
  EXPECT_EQ(lag.substr(0, lag.find("\r\n", lag.find("\r\n", 6) + 2)),
            "DSAA\r\n          41          21\r\n    175.0000    185.0000")
      << lag.substr(0, 80);
}

// Which way the shifts are positive is said where users look: the info table's heading, the
// JSON, the man page and the README's table of forms.
TEST(CommandLineUse, SignsOfTheShiftsAreSaid) {
  TempDir run;
  MakeSample(run.path(), "");
  const ProcessResult info = RunKestovArguments(run.path(), {"info", "kerno", "--quiet"});
  ASSERT_EQ(info.exitStatus, 0);
  EXPECT_NE(info.standardOutput.find(
                "                      Latitude     Longitude     Latitude     Longitude\n"
                "                      (+north)       (+west)     (+north)       (+west)\n"
                "                          (seconds of arc)             (meters)\n"),
            std::string::npos)
      << info.standardOutput;
  EXPECT_EQ(InfoJson(run.path(), {"info", "kerno", "--quiet"})["longitudePositive"], "west");
  // The report is the dialogue's and stays as it is.
  ASSERT_EQ(RunKestovArguments(run.path(), {"info", "kerno", "--report", "r.inf"}).exitStatus, 0);
  EXPECT_EQ(ReadFileBytes(run / "r.inf").find("(+west)"), std::string::npos);

  const fs::path source = fs::path(KESTOV_GOLDEN_DIR).parent_path().parent_path();
  const std::string manPage = ReadFileBytes(source / "doc" / "kestov.1");
  const std::string readme = ReadFileBytes(source / "README.md");
  EXPECT_NE(manPage.find("positive west"), std::string::npos);
  EXPECT_NE(manPage.find("positive east"), std::string::npos);
  for (const char* row :
       {"| Binary pair | `.las`/`.los` | positive west |",
        "| ASCII transfer pair | `.laa`/`.loa` | positive west |",
        "| NTv2 | `.gsb` | positive west |", "| GeoTIFF | `.tif` | positive east |"}) {
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
}

// Nodes that are not numbers are counted, in the text and in the JSON; the statistics stay as
// the dialogue computes them.
TEST(CommandLineUse, NodesThatAreNotNumbersAreCounted) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Node {
    std::int32_t column, row;
    float lat, lon;
  };
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    const char* window;  // empty: the whole grid
    std::int64_t nanNodes, infiniteNodes;
    const char* line;  // empty: no line
  };
  const Case cases[] = {
      {"all numbers", {}, "", 0, 0, ""},
      {"NaN in one component", {{3, 2, nan, 1}}, "", 1, 0, "1 NaN node, 0 infinite nodes"},
      {"NaN in both components of one node counts once",
       {{3, 2, nan, nan}},
       "",
       1,
       0,
       "1 NaN node"},
      {"both infinities",
       {{1, 1, inf, 1}, {2, 1, 1, -inf}, {4, 4, -inf, inf}},
       "",
       0,
       3,
       "0 NaN nodes, 3 infinite nodes"},
      {"NaN beside an infinity is NaN",
       {{5, 5, nan, inf}, {6, 5, nan, 0}},
       "",
       2,
       0,
       "2 NaN nodes, 0 infinite nodes"},
      {"outside the window they do not count", {{25, 5, nan, inf}}, "40,41,-100,-99", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    const std::vector<Node> nodes = c.nodes;
    // 25 x 5 nodes at 1 degree from 100 W, 40 N.
    WriteInputPair(InputForm::kBinary, run / "g", InputHeader(25, 5, -100, 1, 40, 1),
                   [&nodes](std::int32_t k, std::int32_t i) {
                     for (const Node& n : nodes) {
                       if (n.column == k && n.row == i) return std::pair(n.lat, n.lon);
                     }
                     return std::pair(0.5f * static_cast<float>(k), -0.25f * static_cast<float>(i));
                   });
    std::vector<std::string> arguments = {"info", "g", "--quiet"};
    if (*c.window != 0) arguments.insert(arguments.end(), {"--window", c.window});
    const ProcessResult text = RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(text.exitStatus, 0) << text.standardError;
    const std::string line = LineAfter(text.standardOutput, "Not numbers:     ");
    if (*c.line == 0) {
      EXPECT_EQ(line, "");
    } else {
      EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    }
    const nlohmann::json json = InfoJson(run.path(), arguments);
    EXPECT_EQ(Key(json, "statistics/nanNodes"), c.nanNodes);
    EXPECT_EQ(Key(json, "statistics/infiniteNodes"), c.infiniteNodes);
    // The table is the dialogue's: the report of the same pair shows the same numbers.
    ASSERT_EQ(
        RunKestovArguments(run.path(), {"info", "g", "--report", "g.inf", "--quiet"}).exitStatus,
        0);
    if (*c.window == 0) {
      const std::string report = ReadFileBytes(run / "g.inf");
      const std::string minimum = LineAfter(text.standardOutput, "Minimum");
      EXPECT_NE(report.find("Minimum" + minimum + "\r\n"), std::string::npos) << minimum;
    }
  }
}

// -o of convert takes a basename with or without the output's own extension; -o of plot a name
// ending in .png or .svg, or none; the summary line names the files written.
TEST(CommandLineUse, NamesGivenWithTheirExtension) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::set<std::string> written;
    const char* summary;  // in the line on stderr
  };
  const Case cases[] = {
      {{"convert", "kerno", "--to", "ntv2", "-o", "my.gsb"}, 0, {"my.gsb"}, "-> my.gsb (NTv2)"},
      {{"convert", "kerno", "--to", "graphics", "-o", "g.lag"},
       0,
       {"g.lag", "g.log"},
       "-> g.lag/.log (graphics"},
      {{"convert", "kerno", "--to", "graphics", "--units", "metres", "-o", "m.lom"},
       0,
       {"m.lam", "m.lom"},
       "-> m.lam/.lom"},
      {{"convert", "kerno", "--to", "geotiff", "-o", "t.tif"}, 0, {"t.tif"}, "-> t.tif (GeoTIFF)"},
      {{"convert", "kerno", "--to", "report", "-o", "r.inf"}, 0, {"r.inf"}, "-> r.inf"},
      {{"convert", "kerno", "--to", "ascii", "-o", "a.loa"},
       0,
       {"a.laa", "a.loa"},
       "-> a.laa/.loa"},
      {{"convert", "kerno", "--to", "ntv2", "-o", "v1.2"}, 0, {"v1.2.gsb"}, "-> v1.2.gsb"},
      {{"plot", "kerno", "-o", "p.svg"}, 0, {"p.svg"}, "-> p.svg (SVG picture"},
      {{"plot", "kerno", "-o", "P.PNG"}, 0, {"P.PNG"}, "-> P.PNG (PNG picture"},
      {{"plot", "kerno", "-o", "pic"}, 0, {"pic.png"}, "-> pic.png (PNG picture"},
      {{"plot", "kerno", "-o", "p.jpg"}, 2, {}, "-o: 'p.jpg' ends in '.jpg'"},
      {{"plot", "kerno", "-o", "p.png.txt"}, 2, {}, "-o: 'p.png.txt' ends in '.txt'"},
      {{"convert", "kerno", "--to", "binary", "-o", "kerno.las"}, 2, {}, "-o: 'kerno.las'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    TempDir run;
    MakeSample(run.path(), "");
    const std::set<std::string> before = NamesIn(run.path());
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << result.standardError;
    EXPECT_NE(result.standardError.find(c.summary), std::string::npos) << result.standardError;
    std::set<std::string> written;
    for (const std::string& name : NamesIn(run.path())) {
      if (!before.count(name)) written.insert(name);
    }
    EXPECT_EQ(written, c.written);
    for (const std::string& name : written) {
      const std::string bytes = ReadFileBytes(run / name);
      if (name.ends_with(".png") || name.ends_with(".PNG")) {
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
      }
      if (name.ends_with(".svg")) {
        EXPECT_NE(bytes.find("<svg"), std::string::npos) << name;
      }
    }
  }
}

// Each refusal names what is wrong: the missing file of a pair, the header field that differs
// with both values, the option that was meant, what --width expects; in plain English.
TEST(CommandLineUse, MessagesSayWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* said;
  };
  const Case cases[] = {
      {"only the latitude file",
       {"info", "lonly"},
       "PAIR: 'lonly.los' cannot be opened: there is no such file"},
      {"only the longitude file",
       {"info", "ronly.los"},
       "PAIR: 'ronly.las' cannot be opened: there is no such file"},
      {"a folder in place of a file",
       {"info", "dir"},
       "'dir.los' cannot be opened: it is a folder"},
      {"column counts differ",
       {"info", "cols"},
       "PAIR: the headers of 'cols.las' and 'cols.los' disagree: nc is 273 in 'cols.las' but 274 "
       "in 'cols.los'"},
      {"spacings differ",
       {"info", "dx"},
       "disagree: dx is 0.25 in 'dx.las' but 0.083333336 in 'dx.los'"},
      {"south edges differ, ASCII transfer",
       {"info", "south"},
       "disagree: ymin is 20 in 'south.laa' but 20.0125 in 'south.loa'"},
      {"a mistyped option",
       {"info", "kerno", "--windwo", "30,40,-100,-90"},
       "kestov: --windwo: did you mean --window?"},
      {"a mistyped option with its value",
       {"info", "kerno", "--jsno"},
       "kestov: --jsno: did you mean --json?"},
      {"a mistyped command", {"inof", "kerno"}, "kestov: inof: did you mean info?"},
      {"a width that is no number",
       {"plot", "kerno", "-o", "p.png", "--width", "abc"},
       "--width: 'abc': a positive whole number of pixels, at most 6000, is expected"},
      {"a width of a fraction",
       {"plot", "kerno", "-o", "p.png", "--width", "800.5"},
       "a positive whole number of pixels, at most 6000, is expected"},
      {"a width beyond the largest",
       {"plot", "kerno", "-o", "p.png", "--width", "6001"},
       "a positive whole number of pixels, at most 6000, is expected"},
      {"a width of no pixels",
       {"plot", "kerno", "-o", "p.png", "--width", "0"},
       "--width: '0': a positive whole number of pixels, at most 6000, is expected"},
      {"a width too small for the picture",
       {"plot", "kerno", "-o", "p.png", "--width", "50"},
       "--width: 50 pixels are too few for this picture; the smallest is "},
      {"an ASCII transfer window",
       {"convert", "kerno", "--to", "ascii", "-o", "o", "--window", "30,40,-100,-99"},
       "(an ASCII transfer window is at least 6 degrees wide)"},
      {"an empty window", {"info", "kerno", "--window", ""}, "kestov: --window: an empty window\n"},
      {"an empty window of a conversion",
       {"convert", "kerno", "--to", "ascii", "-o", "o", "--window", ""},
       "kestov: --window: an empty window\n"},
      {"an empty window of a picture",
       {"plot", "kerno", "-o", "p.png", "--window", ""},
       "kestov: --window: an empty window\n"},
      {"an empty window of a comparison",
       {"diff", "kerno.las", "kerno.las", "--window", ""},
       "kestov: --window: an empty window\n"},
      {"an option given twice",
       {"info", "kerno", "--window", "30,40,-100,-90", "--window", "30,40,-100,-95"},
       "kestov: --window: given 2 times; it takes one value"},
      {"an option without its value",
       {"info", "kerno", "--window"},
       "kestov: --window: a value is needed\n"},
      {"a choice without its value",
       {"convert", "kerno", "-o", "a", "--to"},
       "kestov: --to: a value is needed (one of ascii, binary, graphics, report, ntv2, geotiff, "
       "ggxf)"},
      {"an output given twice",
       {"convert", "kerno", "--to", "ascii", "-o", "a", "-o", "b"},
       "kestov: -o: given 2 times; it takes one value"},
      {"a sub-grid of a pair",
       {"info", "kerno.las", "--subgrid", "X"},
       "kestov: --subgrid: only an NTv2 or GeoTIFF file has sub-grids\n"},
      {"an unknown option of a command",
       {"convert", "kerno", "--to", "ascii", "-o", "out", "--bogus"},
       "kestov: --bogus: not an option of kestov convert\n"},
      {"an unknown option before any command",
       {"--bogus"},
       "kestov: --bogus: not an option of kestov\n"},
      {"both forms of a pair",
       {"info", "both"},
       "kestov: --from: both a binary and an ASCII transfer pair are named 'both'; say which with "
       "--from binary or --from ascii\n"},
  };
  TempDir run;
  MakeSample(run.path(), "");
  MakeSample(run.path(), "--basename both");
  MakeSample(run.path(), "--basename both --form ascii");
  MakeSample(run.path(), "--basename lonly");
  fs::remove(run / "lonly.los");
  MakeSample(run.path(), "--basename ronly");
  fs::remove(run / "ronly.las");
  MakeSample(run.path(), "--basename dir");
  fs::remove(run / "dir.los");
  fs::create_directory(run / "dir.los");
  // Pairs whose longitude file comes from another pair.
  const auto mixed = [&run](const std::string& name, const std::string& lat, const std::string& lon,
                            const char* extension) {
    MakeSample(run.path(), "--basename " + name + " " + lat);
    MakeSample(run.path(), "--basename other " + lon);
    fs::rename(run / ("other" + std::string(extension)), run / (name + extension));
    for (const fs::path& left : {run / "other.las", run / "other.laa"}) fs::remove(left);
  };
  mixed("cols", "", "--columns 274", ".los");
  mixed("dx", "", "--dx 0.083333336", ".los");
  mixed("south", "--form ascii", "--form ascii --south 20.0125", ".loa");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + Joined(c.arguments));
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.standardError.find(c.said), std::string::npos) << result.standardError;
    // A sanitizer build may add its report of suppressed leaks (of the font library) after the
    // program's own output; the program's part is one line.
    const std::string own = result.standardError.substr(
        0, result.standardError.find("-----------------------------------------------------\n"
                                     "Suppressions used:"));
    EXPECT_EQ(own.find('\n'), own.size() - 1) << result.standardError;
  }
}

// The README's examples, from its first run of the program to its last, run in the order shown
// beside the sample pair, as a newcomer runs them after the set-up command.
TEST(CommandLineUse, ReadmeExamplesRunInOrder) {
  KESTOV_REQUIRE_TOOL("cct");
  KESTOV_REQUIRE_TOOL("python3");
  const fs::path source = fs::path(KESTOV_GOLDEN_DIR).parent_path().parent_path();
  const std::string readme = ReadFileBytes(source / "README.md");
  const std::size_t from = readme.find("\n## Running");
  const std::size_t to = readme.find("\n## Tests");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::string script = "set -euo pipefail\n";
  for (std::size_t at = readme.find("```sh\n", from); at < to; at = readme.find("```sh\n", at)) {
    const std::size_t begin = at + 6;
    const std::size_t end = readme.find("```", begin);
    script += readme.substr(begin, end - begin);
    at = end + 3;
  }
  TempDir run;
  MakeSample(run.path(), "");
  WriteFileBytes(run / "examples.sh", script);
  const std::string folder = fs::path(KESTOV_BINARY).parent_path().string();
  const ProcessResult result =
      RunCommand(run.path(), "PATH='" + folder + "':\"$PATH\" bash examples.sh");
  EXPECT_EQ(result.exitStatus, 0) << script << result.standardError;
  for (const char* written :
       {"kerno.laa", "kerno.inf", "out.laa", "relief.lam", "kerno.png", "kerno.gsb", "kerno.tif"}) {
    EXPECT_TRUE(fs::exists(run / written)) << written;
  }
}

}  // namespace
}  // namespace kestov::test
