// Node values from text: the lattice found from the decimal text (edges and spacing the 64-bit
// values nearest the decimals, whatever the order of the lines), the columns and the longitude
// convention, and every refusal naming its line. From the command line, a text converted to
// NTv2 and applied by cct, and its lattice held against GDAL's XYZ reading of the same nodes.
#include "gridfiles/NodeText.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

// MemoryBytes lives only for this call, while the callers read rows from the returned file
// afterwards, so the file has to hold its nodes itself. A column list that does not parse fails
// the test here, but the text is still read with whatever columns were filled in.
OpenedGridFile Read(const std::string& text, const std::string& columns, bool east = true) {
  NodeTextLayout layout;
  layout.eastPositive = east;
  EXPECT_EQ(ParseNodeColumns(columns, layout.columns), "");
  MemoryBytes bytes(text);
  return ReadNodeText(bytes, layout);
}

// ReadRow fills four rows at once and this hands back one of them: 0 the latitude shift, 1 the
// longitude shift, 2 the latitude accuracy, 3 the longitude accuracy. Rows count from 0 at the
// south, and which must stay within 0..3.
std::vector<float> Row(ShiftGridFile& file, std::int64_t row, int which) {
  const auto n = static_cast<std::size_t>(file.facts().subGrids[0].columns);
  // All four buffers are sized to the column count before the call, since ReadRow writes into
  // storage that the caller provides.
  std::vector<float> v[4] = {std::vector<float>(n), std::vector<float>(n), std::vector<float>(n),
                             std::vector<float>(n)};
  EXPECT_TRUE(file.ReadRow(0, row, {v[0], v[1], v[2], v[3]}));
  return v[which];
}

TEST(NodeText, FindsTheLatticeExactlyFromTheDecimalsInAnyOrder) {
  // Three rows 0.1 apart (0.1 + 0.1 + 0.1 is not 0.3 in 64 bits: the edge is the decimal's),
  // longitudes west-positive with their shifts, columns out of order, one not read, comments,
  // blanks, tabs and commas, CR LF.
  const std::string text =
      "# dlon lat skipped lon dlat acc acc\n"
      "0.52, 0.3, x, 10.00, 3.2, 0.01, 0.02\r\n"
      "\n"
      "0.50\t0.1 x 10.00 1.2 0.01 0.02   # the south-east node\n"
      "0.61 0.2 x 10.05 2.1 0.01 0.02\n"
      "0.51 0.2 x 10.00 2.2 0.01 0.02\n"
      "0.60 0.1 x 10.05 1.1 0.01 0.02\n"
      "0.62 0.3 x 10.05 3.1 0.03 0.04\n";
  // The third field, x in every line, is passed over because its column is named "-". The name
  // order is the only thing that ties a field to its meaning: the first number of a line is the
  // longitude shift here, not the latitude.
  const OpenedGridFile opened = Read(text, "dlon,lat,-,lon,dlat,dlat_acc,dlon_acc", /*east=*/false);
  ASSERT_NE(opened.file, nullptr) << opened.error;
  const SubGridFacts& g = opened.file->facts().subGrids[0];
  EXPECT_EQ(opened.file->facts().form, GridFileForm::kText);
  EXPECT_EQ(g.unit, AngleUnit::kDegrees);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.columns, 2);
  EXPECT_TRUE(g.hasAccuracy);
  // These are exact comparisons on purpose. A north edge summed up as 0.1 + 2 x 0.1 would come out
  // as 0.30000000000000004 and fail against the 0.3 read from the text.
  EXPECT_EQ(g.extent.south, 0.1);
  EXPECT_EQ(g.extent.north, 0.3);
  EXPECT_EQ(g.extent.latStep, 0.1);
  // West-positive longitudes change sign and so change places: the largest in the text, 10.05,
  // gives the west edge, and the smallest, 10.00, the east edge.
  EXPECT_EQ(g.extent.west, -10.05);  // east-positive
  EXPECT_EQ(g.extent.east, -10.0);
  EXPECT_EQ(g.extent.lonStep, 0.05);
  // Column 1 is the western one (10.05 W); shifts west-positive as given.
  EXPECT_EQ(Row(*opened.file, 0, 0), (std::vector<float>{1.1f, 1.2f}));
  // Row 2 is latitude 0.3, the northernmost, although one of its nodes is the first line of the
  // text and the other the last.
  EXPECT_EQ(Row(*opened.file, 2, 0), (std::vector<float>{3.1f, 3.2f}));
  EXPECT_EQ(Row(*opened.file, 0, 1), (std::vector<float>{0.60f, 0.50f}));
  // The accuracy columns are named latitude first, so the two numbers ending a line go to rows 2
  // and 3 in that order: 0.03 and 0.04 at the western node.
  EXPECT_EQ(Row(*opened.file, 2, 2), (std::vector<float>{0.03f, 0.01f}));
  EXPECT_EQ(Row(*opened.file, 2, 3), (std::vector<float>{0.04f, 0.02f}));
}

TEST(NodeText, EastPositiveShiftsAreNegatedExactlyAndAccuraciesUnknownWithoutColumns) {
  // The last shift is written with an exponent, which a shift may have; a longitude such as 1e0 is
  // refused in the table of refusals below.
  const std::string text = "1 2 0.5 -0.25\n1 3 0 0\n2 2 0 0\n2 3 0 1e-3\n";
  const OpenedGridFile opened = Read(text, "lat,lon,dlat,dlon");
  ASSERT_NE(opened.file, nullptr) << opened.error;
  EXPECT_FALSE(opened.file->facts().subGrids[0].hasAccuracy);
  // A shift of -0.25 to the east is 0.25 to the west. The comparison of vectors treats -0 and 0 as
  // equal, so it does not check the sign of the zero.
  EXPECT_EQ(Row(*opened.file, 0, 1), (std::vector<float>{0.25f, -0.0f}));
  // Comparing bits shows that the change of sign costs no rounding: the result is the 32-bit value
  // nearest 0.001 with only its sign turned.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(Row(*opened.file, 1, 1)[1]),
            std::bit_cast<std::uint32_t>(-1e-3f));
  // An accuracy of -1 stands for unknown, in both accuracy rows of a grid without accuracy
  // columns.
  EXPECT_EQ(Row(*opened.file, 0, 2), (std::vector<float>{-1.0f, -1.0f}));
}

TEST(NodeText, RefusesNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;  // what the message holds
  };
  const Case cases[] = {
      {"0 0 0 0\n0 1 0 0\n1 0 0 x\n1 1 0 0\n", "line 3: the dlon 'x' is not a finite number"},
      {"0 0 0 0\n0 1 0 0\n1 0 0 inf\n1 1 0 0\n", "line 3: the dlon 'inf' is not a finite number"},
      {"0 0 0 0\n0 1e0 0 0\n", "line 2: the longitude '1e0' is not a decimal number"},
      {"0 0 0 0\n# c\n91 0 0 0\n", "line 3: the latitude '91' is not within -90..90"},
      {"0 0 0 0\n0 1 0\n", "line 2: 3 fields, where --columns names 4"},
      {"0 0 0 0\n0 1 0 0\n1 0 0 0\n1 1 0 0\n1 0 5 5\n",
       "line 5: the node at latitude 1, longitude 0 is given again (first on line 3)"},
      {"0 0 0 0\n0 0.5 0 0\n0 1 0 0\n0 1.5 0 0\n1 0 0 0\n1 0.5 0 0\n1 0.7 0 0\n1 1 0 0\n"
       "1 1.5 0 0\n",
       "line 7: the node at latitude 1, longitude 0.7 is off the lattice found (4 x 2 nodes, "
       "spacing 1 x 0.5 degrees)"},
      {"0 0 0 0\n0 1 0 0\n1 0 0 0\n",
       "no line gives the node at latitude 1, longitude 1, row 2, "
       "column 2 of the lattice found"},
      // A whole row missing, and a lattice far larger than the lines (found without room for it).
      {"0 0 0 0\n0 1 0 0\n1 0 0 0\n1 1 0 0\n3 0 0 0\n3 1 0 0\n",
       "no line gives the node at latitude 2, longitude 0"},
      {"0 0 0 0\n0 1 0 0\n0.000001 0 0 0\n0.000001 1 0 0\n80 0 0 0\n80 1 0 0\n",
       "no line gives the node at latitude 0.000002, longitude 0, row 3, column 1 of the lattice "
       "found (2 x 80000001 nodes"},
      {"5 0 0 0\n5 1 0 0\n", "every node has the same latitude: a grid needs two rows"},
      {"# nothing\n\n", "it holds no line of a node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OpenedGridFile opened = Read(c.text, "lat,lon,dlat,dlon");
    EXPECT_EQ(opened.file, nullptr);
    // Only a part of the message is looked for, so the words around it may change without touching
    // the table.
    EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
  }
}

TEST(NodeText, ColumnsAreCheckedAsAWhole) {
  // An empty error marks a list that is accepted. The second list shows that "-" may come more
  // than once and that the order is free, while the last shows that an empty name between two
  // commas is refused rather than skipped.
  const struct {
    const char* columns;
    const char* error;
  } cases[] = {
      {"lat,lon,dlat,dlon", ""},
      {"-,dlon,-,dlat,lon,lat,dlon_acc,dlat_acc", ""},
      {"lat,lon,dlat", "dlon is not named"},
      {"lat,lon,dlat,dlon,lat", "lat is named twice"},
      {"lat,lon,dlat,dlon,dlat_acc", "dlat_acc and dlon_acc are named both or neither"},
      {"lat,lon,dlat,dlon,h", "'h' is no column"},
      {"lat,,lon,dlat,dlon", "'' is no column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    std::vector<NodeColumn> columns;
    const std::string why = ParseNodeColumns(c.columns, columns);
    // Accepted lists need their own branch, because an empty string is found in any text: the
    // search below would pass whatever the parser had complained about.
    if (*c.error == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
  }
}

// Nodes of an asymmetric grid, 4 columns by 3 rows, shifts that tell every node apart.
std::string AsymmetricNodes(bool reversed) {
  std::vector<std::string> lines;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      std::ostringstream line;
      // The stream writes six significant digits, so 46.1 + 0.05 appears as 46.15 and the stray
      // last bits of the sum never reach the text.
      line << 46.1 + 0.05 * r << " " << 2.2 + 0.1 * c << " " << 0.1 * r + 0.01 * c << " "
           << 1 + 0.2 * c + 0.02 * r << "\n";
      lines.push_back(line.str());
    }
  }
  std::string text;
  // Reversed, the north-east node comes first and the south-west one last, so a reader that relied
  // on the order of the lines would turn the grid round.
  for (std::size_t k = 0; k < lines.size(); ++k) text += lines[reversed ? lines.size() - 1 - k : k];
  return text;
}

TEST(NodeText, ConvertedToNtv2IsWhatCctApplies) {
  KESTOV_REQUIRE_TOOL("cct");
  test::TempDir folder;
  test::WriteFileBytes(folder / "nodes.txt", AsymmetricNodes(true));
  const test::ProcessResult run = test::RunKestovArguments(
      folder.path(), {"convert", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon",
                      "--longitude-positive", "east", "--to", "ntv2", "-o", "nodes.gsb"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // Node (row 2, column 3): 46.15 N, 2.4 E; dlat 0.12", dlon 1.42" east.
  const test::ProcessResult cct = test::RunCommand(
      folder.path(), "echo '2.4 46.15 0' | cct -d 10 +proj=hgridshift +grids=./nodes.gsb");
  ASSERT_EQ(cct.exitStatus, 0) << cct.standardError;
  std::istringstream values(cct.standardOutput);
  double lon = 0, lat = 0;
  values >> lon >> lat;
  // The point asked for is itself a node, so interpolation plays no part. Neighbouring nodes
  // differ by at least 0.01" in latitude shift, about 2.8e-6 degrees, far above the tolerance: a
  // swapped row or column, or a longitude shift of the wrong sign, would show.
  EXPECT_NEAR(lat, 46.15 + 0.12 / 3600, 1e-9);
  EXPECT_NEAR(lon, 2.4 + 1.42 / 3600, 1e-9);
}

TEST(NodeText, TheLatticeIsTheOneGdalsXyzReaderFindsInSortedRows) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  test::TempDir folder;
  // GDAL's XYZ reader takes x y z, rows sorted; KESTOV the same nodes in reverse order.
  std::string xyz;
  // Rows run from north to south and nodes from west to east, with the longitude written first as
  // x. Only the latitude shift is given as z, since the lattice alone is compared.
  for (int r = 2; r >= 0; --r) {
    for (int c = 0; c < 4; ++c) {
      std::ostringstream line;
      line << 2.2 + 0.1 * c << " " << 46.1 + 0.05 * r << " " << 0.1 * r + 0.01 * c << "\n";
      xyz += line.str();
    }
  }
  test::WriteFileBytes(folder / "nodes.xyz", xyz);
  test::WriteFileBytes(folder / "nodes.txt", AsymmetricNodes(true));
  const test::ProcessResult run = test::RunKestovArguments(
      folder.path(), {"convert", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon",
                      "--longitude-positive", "east", "--to", "geotiff", "-o", "nodes.tif"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // Blanks and line ends are removed so that the array stands on one line, and the pattern stops
  // at its closing bracket. The status of the pipeline is that of grep, which fails when gdalinfo
  // prints no geoTransform.
  const auto transform = [&](const char* file) {
    const test::ProcessResult info =
        test::RunCommand(folder.path(), std::string("gdalinfo -json ") + file +
                                            " | tr -d ' \\n' | grep -o '\"geoTransform\":[^]]*'");
    EXPECT_EQ(info.exitStatus, 0) << info.standardError;
    return info.standardOutput;
  };
  const std::string expected = transform("nodes.xyz");
  // Without this, two empty results would count as equal lattices.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(transform("nodes.tif"), expected);
  // The geotransform holds the origin and the spacings but no counts, so the 4 columns and 3 rows
  // are checked apart.
  const test::ProcessResult size =
      test::RunCommand(folder.path(), "gdalinfo nodes.tif | grep '^Size is'");
  EXPECT_EQ(size.standardOutput, "Size is 4, 3\n");
}

TEST(NodeText, TheCommandLineAsksForTheLayoutAndNamesTheFileAndItsLine) {
  test::TempDir folder;
  test::WriteFileBytes(folder / "nodes.txt", "0 0 0 0\n0 1 0 0\n1 0 0 0\n1 1 0 x\n");
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      {{"info", "nodes.txt", "--from", "text", "--longitude-positive", "east"},
       2,
       "--columns: --from text needs the columns"},
      {{"info", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon"},
       2,
       "--longitude-positive: --from text needs the convention"},
      {{"at", "nodes.txt", "0.5", "0.5", "--columns", "lat,lon,dlat,dlon"},
       2,
       "--columns: only --from text takes it"},
      {{"info", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat", "--longitude-positive",
        "west"},
       2,
       "--columns: dlon is not named"},
      {{"info", "nodes.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon",
        "--longitude-positive", "west"},
       1,
       "'nodes.txt': line 4: the dlon 'x' is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.message);
    const test::ProcessResult run = test::RunKestovArguments(folder.path(), c.arguments);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    // A refused run leaves standard output empty, so a script reading it never takes a message for
    // a result.
    EXPECT_EQ(run.standardOutput, "");
  }
}

TEST(NodeText, CheckReadsTextBesideGridFilesAndSaysARefusedLineAsAFinding) {
  test::TempDir folder;
  test::WriteFileBytes(folder / "good.txt", "0 0 0 0\n0 1 0 0\n1 0 0 0\n1 1 0 0\n");
  test::WriteFileBytes(folder / "bad.txt", "0 0 0 0\n0 1 0 0\n1 0 0 0\n1 1 0 x\n");
  // The output is named without an extension, and the check below finds it as good.gsb.
  ASSERT_EQ(
      test::RunKestovArguments(
          folder.path(), {"convert", "good.txt", "--from", "text", "--columns", "lat,lon,dlat,dlon",
                          "--longitude-positive", "east", "--to", "ntv2", "-o", "good", "--quiet"})
          .exitStatus,
      0);
  // The refused text stands in the middle, to show that the files after it are still checked. The
  // options for text apply to the two texts, while good.gsb is still read as a grid file.
  const test::ProcessResult run = test::RunKestovArguments(
      folder.path(), {"check", "good.txt", "bad.txt", "good.gsb", "--from", "text", "--columns",
                      "lat,lon,dlat,dlon", "--longitude-positive", "east"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardOutput,
            "good.txt: 0 errors, 0 warnings\n"
            "bad.txt: error unreadable: read failed on file 'bad.txt': line 4: the dlon 'x' is not "
            "a finite number\n"
            "bad.txt: 1 error, 0 warnings\n"
            "good.gsb: 0 errors, 0 warnings\n");
}

}  // namespace
}  // namespace kestov
