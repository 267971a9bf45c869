// Requests for the exports that PROJ applies (NTv2, GeoTIFF) which would give files PROJ reads
// wrongly without an error: refused with one line and no file; and the windows they take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

struct Pair {
  std::int32_t nc, nr;
  float west, dx, south, dy;
  InputForm form;  // binary where NaN must be held, ASCII transfer for fewer than 23 columns
};

// Shifts of column k, row i; NaN at column 5, row 3 and +Infinity at column 7, row 10 when
// `nonFinite`.
NodeShifts ShiftsOf(bool nonFinite) {
  return [nonFinite](std::int32_t k, std::int32_t i) -> std::pair<float, float> {
    if (nonFinite && k == 5 && i == 3) return {std::numeric_limits<float>::quiet_NaN(), 1.0f};
    if (nonFinite && k == 7 && i == 10) return {0.5f, std::numeric_limits<float>::infinity()};
    return {0.01f * static_cast<float>(k), -0.02f * static_cast<float>(i)};
  };
}

TEST(ExportRequests, RefusedWhereProjWouldReadWrongAndTakenWhereItReadsRight) {
  const Pair quarter{30, 20, -100.0f, 0.25f, 30.0f, 0.25f, InputForm::kBinary};
  const Pair oneColumn{1, 10, 10.0f, 0.5f, 40.0f, 0.5f, InputForm::kAscii};
  const Pair oneRow{10, 1, 10.0f, 0.5f, 40.0f, 0.5f, InputForm::kAscii};
  const Pair coarse{6, 6, 0.0f, 2.0f, 0.0f, 2.0f, InputForm::kAscii};
  const Pair degree{40, 20, 100.0f, 1.0f, -10.0f, 1.0f, InputForm::kBinary};
  struct Case {
    const char* what;
    Pair pair;
    bool nonFinite;
    std::vector<std::string> arguments;  // after "convert pair -o out"
    int exitStatus;
    std::vector<std::string> said;  // texts of the one stderr line
    const char* epoch = nullptr;    // SOURCE_DATE_EPOCH, when set
  };
  const Case cases[] = {
      {"a NaN and an infinity in an NTv2 window",
       quarter,
       true,
       {"--to", "ntv2"},
       1,
       {"kestov: refused 'out.gsb'", "NaN or infinite", "2 nodes",
        "the first at column 5, row 3 of the pair: 30.5 N, 99 W"}},
      {"the same in a GeoTIFF window",
       quarter,
       true,
       {"--to", "geotiff"},
       1,
       {"kestov: refused 'out.tif': a GeoTIFF file", "2 nodes", "column 5, row 3"}},
      {"only the infinity in the window",
       quarter,
       true,
       {"--to", "geotiff", "--window", "32N,33N,99W,98W"},
       1,
       {"1 node of the window", "column 7, row 10 of the pair: 32.25 N, 98.5 W"}},
      {"a window clear of them",
       quarter,
       true,
       {"--to", "ntv2", "--window", "34N,34.25N,97W,96W"},
       0,
       {}},
      {"a single column, NTv2",
       oneColumn,
       false,
       {"--to", "ntv2"},
       2,
       {"PAIR: the grid gives 1 x 10 nodes (columns x rows); NTv2 grids need at least 2 x 2"}},
      {"a single row, GeoTIFF",
       oneRow,
       false,
       {"--to", "geotiff"},
       2,
       {"PAIR: the grid gives 10 x 1 nodes (columns x rows); GeoTIFF grids need at least 2 x 2"}},
      {"a window of a single column at the grid's east edge",
       coarse,
       false,
       {"--to", "geotiff", "--window", "2,8,10,10"},
       2,
       {"--window: the window 2 N..8 N, 10 E..10 E gives 1 x 4 nodes"}},
      // The binary layout's minimum width (24 spacings) is not the exports'.
      {"an NTv2 window of 10 degrees on a 1-degree grid",
       degree,
       false,
       {"--to", "ntv2", "--window", "0,5,110,120"},
       0,
       {}},
      {"a GeoTIFF window of 10 degrees",
       degree,
       false,
       {"--to", "geotiff", "--window", "0,5,110,120"},
       0,
       {}},
      {"an ASCII transfer window of 10 degrees keeps the limit",
       degree,
       false,
       {"--to", "ascii", "--window", "0,5,110,120"},
       2,
       {"transfer window is at least 24 degrees wide"}},
      // The statistics an ASCII transfer output needs are taken as its rows are written: a
      // refusal comes once every row is read, and leaves no file either.
      {"a NaN in an ASCII transfer output",
       degree,
       true,
       {"--to", "ascii"},
       1,
       {"kestov: refused 'out.laa': the ASCII transfer files cannot hold the latitude shifts of "
        "the window (some of them are not numbers (NaN), and the ASCII transfer reader takes "
        "only numbers): 1 node, the first at column 5, row 3 of the input grid, 8 S, 104 E"}},
      {"an infinity in an ASCII transfer output",
       degree,
       true,
       {"--to", "ascii", "--window", "-3,5,100,139"},
       1,
       {"kestov: refused 'out.laa': the ASCII transfer files cannot hold the maximum longitude "
        "shift of the window, Infinity (the ASCII transfer reader takes only numbers): 1 node, "
        "the first at column 7, row 10 of the input grid, 1 S, 106 E"}},
      // CRSs as PROJ's database holds them: a geographic 2D CRS, or refused naming what it is.
      {"a projected source CRS",
       degree,
       false,
       {"--to", "geotiff", "--source-crs", "EPSG:32754"},
       2,
       {"--source-crs: EPSG:32754 is a projected CRS: WGS 84 / UTM zone 54S"}},
      {"a geographic 3D target CRS",
       degree,
       false,
       {"--to", "geotiff", "--target-crs", "EPSG:4979"},
       2,
       {"--target-crs: EPSG:4979 is a geographic 3D CRS: WGS 84"}},
      {"a geocentric CRS",
       degree,
       false,
       {"--to", "geotiff", "--source-crs", "EPSG:4978"},
       2,
       {"EPSG:4978 is a geocentric CRS: WGS 84"}},
      {"a vertical CRS",
       degree,
       false,
       {"--to", "geotiff", "--target-crs", "EPSG:5703"},
       2,
       {"EPSG:5703 is a vertical CRS: NAVD88 height"}},
      {"a code PROJ does not know",
       degree,
       false,
       {"--to", "geotiff", "--source-crs", "EPSG:3"},
       2,
       {"--source-crs: EPSG:3 is not a CRS in PROJ's database"}},
      {"a geographic 2D CRS either way",
       degree,
       false,
       {"--to", "geotiff", "--source-crs", "EPSG:4267", "--target-crs", "EPSG:4269"},
       0,
       {}},
      // The GeoTIFF's texts: its own, printable UTF-8.
      {"a copyright for NTv2",
       degree,
       false,
       {"--to", "ntv2", "--copyright", "CC BY 4.0"},
       2,
       {"--copyright: only a GeoTIFF or GGXF output"}},
      {"a target CRS for a TERVAL pair",
       degree,
       false,
       {"--to", "ascii", "--target-crs", "EPSG:4326"},
       2,
       {"--target-crs: only a GeoTIFF, GGXF or NTv2 output"}},
      {"a control character in the description",
       degree,
       false,
       {"--to", "geotiff", "--description", "two\nlines"},
       2,
       {"--description: the text must be printable UTF-8"}},
      {"a title for GeoTIFF",
       degree,
       false,
       {"--to", "geotiff", "--title", "T"},
       2,
       {"--title: only a GGXF output holds this text"}},
      {"a product version with a control character",
       degree,
       false,
       {"--to", "ggxf", "--product-version", "1\t2"},
       2,
       {"--product-version: the text must be printable UTF-8"}},
      {"an area of use that is not UTF-8",
       degree,
       false,
       {"--to", "geotiff", "--area-of-use", "M\xfcnchen"},
       2,
       {"--area-of-use: the text must be printable UTF-8"}},
      {"a SOURCE_DATE_EPOCH that is not a number",
       degree,
       false,
       {"--to", "geotiff"},
       2,
       {"SOURCE_DATE_EPOCH: 'yesterday' is not a whole number of seconds"},
       "yesterday"},
      {"a negative SOURCE_DATE_EPOCH",
       degree,
       false,
       {"--to", "geotiff"},
       2,
       {"SOURCE_DATE_EPOCH: '-1'"},
       "-1"},
      {"a SOURCE_DATE_EPOCH past the year 9999",
       degree,
       false,
       {"--to", "geotiff"},
       2,
       {"SOURCE_DATE_EPOCH: '253402300800'"},
       "253402300800"},
      // The fields a user sets, each for the outputs that hold it and checked against it.
      {"a CREATED for GeoTIFF",
       degree,
       false,
       {"--to", "geotiff", "--created", "20270102"},
       2,
       {"--created: only an NTv2 output holds the date"}},
      {"an UPDATED that is no day",
       degree,
       false,
       {"--to", "ntv2", "--updated", "20270229"},
       2,
       {"--updated: '20270229': the day 29 is not in the month (01 to 28)"}},
      {"a sub-grid name longer than NTv2 holds",
       degree,
       false,
       {"--to", "ntv2", "--subgrid-name", "NATIONAL1"},
       2,
       {"--subgrid-name: 'NATIONAL1': at most 8 bytes"}},
      {"an identification for NTv2",
       degree,
       false,
       {"--to", "ntv2", "--identification", "grid"},
       2,
       {"--identification: only a TERVAL pair (--to binary or ascii) holds an identification"}},
      {"an identification longer than its field",
       degree,
       false,
       {"--to", "binary", "--identification", std::string(57, 'x')},
       2,
       {"57 bytes; a TERVAL header's identification holds 56"}},
      {"SOURCE_DATE_EPOCH dates an NTv2 file too",
       degree,
       false,
       {"--to", "ntv2"},
       2,
       {"SOURCE_DATE_EPOCH: 'yesterday'"},
       "yesterday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", c.epoch);
    TempDir run;
    const Pair& p = c.pair;
    WriteInputPair(p.form, run / "pair", InputHeader(p.nc, p.nr, p.west, p.dx, p.south, p.dy),
                   ShiftsOf(c.nonFinite));
    std::vector<std::string> arguments = {"convert", "pair", "-o", "out", "--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    const std::set<std::string> names = NamesIn(run.path());
    if (c.exitStatus == 0) {
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(names.size(), 3u);  // the pair and the output
      continue;
    }
    EXPECT_EQ(names.size(), 2u) << "no output, not even an unfinished one";
    EXPECT_FALSE(result.standardError.empty());
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
        << result.standardError;
    for (const std::string& text : c.said) {
      EXPECT_NE(result.standardError.find(text), std::string::npos) << result.standardError;
    }
  }
}

// The fields a user sets reach the files: NTv2 CREATED, UPDATED and SUB_NAME (beside those of
// SOURCE_DATE_EPOCH and of an NTv2 input, which they replace), a TERVAL identification in both
// forms of a pair, read back as the pair's.
TEST(ExportRequests, FieldsGivenReachTheFiles) {
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "pair",
                 InputHeader(30, 20, -100.0f, 0.25f, 30.0f, 0.25f), ShiftsOf(false));
  const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1767225600");  // 2026-01-01
  const auto convert = [&](std::vector<std::string> arguments) {
    arguments.push_back("--quiet");
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    return result;
  };
  // Records 12 to 15: SUB_NAME, PARENT, CREATED, UPDATED of the first sub-grid.
  const auto records = [&](const char* file) {
    return ReadFileBytes(run / file).substr(11 * 16, 4 * 16);
  };
  convert({"convert", "pair", "--to", "ntv2", "-o", "plain"});
  EXPECT_EQ(records("plain.gsb"),
            "SUB_NAMEKESTOV  PARENT  NONE    CREATED 20260101UPDATED 20260101");
  convert({"convert", "pair", "--to", "ntv2", "-o", "set", "--created", "20250630",
           "--subgrid-name", "NAT_2025"});
  EXPECT_EQ(records("set.gsb"), "SUB_NAMENAT_2025PARENT  NONE    CREATED 20250630UPDATED 20260101");
  // An NTv2 input's own dates are kept, but for the one given.
  convert({"convert", "set.gsb", "--to", "ntv2", "-o", "again", "--updated", "20270102"});
  EXPECT_EQ(records("again.gsb"),
            "SUB_NAMENAT_2025PARENT  NONE    CREATED 20250630UPDATED 20270102");

  const std::string text = "Kerno national grid, release 2 (2027)";
  for (const char* to : {"binary", "ascii"}) {
    SCOPED_TRACE(to);
    convert({"convert", "set.gsb", "--to", to, "-o", "id", "--identification", text});
    const ProcessResult info =
        convert({"info", std::string("id") + (to[0] == 'b' ? ".las" : ".laa")});
    EXPECT_NE(info.standardOutput.find("Identification:  " + text + "\n"), std::string::npos)
        << info.standardOutput;
  }
  EXPECT_EQ(ReadFileBytes(run / "id.laa").substr(0, 66),
            text + std::string(56 - text.size(), ' ') + "KESTOV  \r\n");

  // A file of several sub-grids keeps their names.
  WriteFileBytes(run / "two.gsb", MakeNtv2(ParentAndChild(), false));
  const ProcessResult refused = RunKestovArguments(
      run.path(), {"convert", "two.gsb", "--to", "ntv2", "-o", "x", "--subgrid-name", "ONE"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.standardError.find("--subgrid-name: 'two.gsb' holds 2 sub-grids"),
            std::string::npos)
      << refused.standardError;
}

// An NTv2 file whose first node (the south-east one of its parent) holds NaN: neither export of
// it is written.
TEST(ExportRequests, AGridFileHoldingNaNIsNotExported) {
  std::string bytes = MakeNtv2(ParentAndChild(), false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(&bytes[22 * 16], &nan, sizeof nan);  // the first grid record, its latitude shift
  for (const char* kind : {"ntv2", "geotiff"}) {
    SCOPED_TRACE(kind);
    TempDir run;
    WriteFileBytes(run / "nan.gsb", bytes);
    const ProcessResult result =
        RunKestovArguments(run.path(), {"convert", "nan.gsb", "--to", kind, "-o", "out"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("cannot hold shifts that are NaN or infinite (1 node, "
                                        "the first at column 6, row 1 of sub-grid 'PARENT1': 50 N, "
                                        "10.08333333333333 E)"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(NamesIn(run.path()), std::set<std::string>{"nan.gsb"});
  }
}

}  // namespace
}  // namespace kestov::test
