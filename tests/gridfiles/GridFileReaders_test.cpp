// The NTv2 and GeoTIFF readers on small files made here: detection, the facts of every sub-grid,
// every row bit for bit in the one convention (south to north, west to east, seconds of arc,
// longitude positive west), and the refusals of bad headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::NodeValue;
using test::TiffImage;

// Rows are compared by bit pattern, not by value: 0.0 and -0.0 count as different and a NaN equals
// itself, so a lost sign or a stray rounding shows up, where == on floats would let -0.0 pass for
// 0.0.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Keeps the bytes and the reader that looks into them together. Members are destroyed in reverse
// order, so `grid` goes before `bytes`, and the reader never outlives its data. Keep the two in
// this order.
struct Opened {
  std::string bytes;  // the view of the file's source
  OpenedGridFile grid;
};
// Returns the pair behind a pointer so that `bytes` keeps its address. A short string holds its
// characters inside the object itself, and moving an Opened would leave the reader's view pointing
// at the old place.
std::unique_ptr<Opened> Open(std::string bytes) {
  auto opened = std::make_unique<Opened>();
  opened->bytes = std::move(bytes);
  // The view must be made over the member, after the move: the parameter `bytes` no longer holds
  // the content and dies on return.
  opened->grid = OpenShiftGridFile(std::make_unique<MemoryBytes>(opened->bytes));
  return opened;
}

// Every row of every sub-grid against the values it was made from; `expected(g, r, c, which)`
// gives them in the reader's convention.
template <typename Expected>
void ExpectRows(ShiftGridFile& file, Expected expected) {
  // An ASSERT here leaves this helper and not the test that called it, so any statements after the
  // call still run. The helper needs an open file.
  for (std::size_t g = 0; g < file.facts().subGrids.size(); ++g) {
    const SubGridFacts& grid = file.facts().subGrids[g];
    const auto n = static_cast<std::size_t>(grid.columns);
    // Sized afresh for each sub-grid, as the column counts differ (6 for the parent, 5 for the
    // child in the NTv2 test), then reused from row to row.
    std::vector<float> lat(n), lon(n), latAcc(n), lonAcc(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      ASSERT_TRUE(file.ReadRow(g, r, {lat, lon, latAcc, lonAcc})) << file.error();
      for (std::size_t c = 0; c < n; ++c) {
        const auto col = static_cast<std::int64_t>(c);
        // The last argument picks the value: 0 latitude shift, 1 longitude shift, 2 latitude
        // accuracy, 3 longitude accuracy, in the same order as the spans given to ReadRow.
        ASSERT_EQ(Bits(lat[c]), Bits(expected(g, r, col, 0)))
            << "grid " << g << " row " << r << " column " << c;
        ASSERT_EQ(Bits(lon[c]), Bits(expected(g, r, col, 1)))
            << "grid " << g << " row " << r << " column " << c;
        ASSERT_EQ(Bits(latAcc[c]), Bits(expected(g, r, col, 2)));
        ASSERT_EQ(Bits(lonAcc[c]), Bits(expected(g, r, col, 3)));
      }
    }
  }
}

TEST(GridFileDetection, FirstBytesDecideTheForm) {
  struct Case {
    std::string bytes;
    bool known;
    // For rows with `known` false this is a filler and is not compared.
    GridFileForm form;
    std::string found;
  };
  using namespace std::string_literals;
  // The `s` suffix keeps the zero bytes inside the literals. Without it "II*\0\x08\0\0\0" would be
  // cut to 3 bytes at its first zero instead of 8. The two HDF rows differ by one final byte: the
  // eight-byte signature is needed in full, and seven bytes of it are reported as unknown.
  const Case cases[] = {
      {"NUM_OREC\x0b\0\0\0"s, true, GridFileForm::kNtv2, ""},
      {"II*\0\x08\0\0\0"s, true, GridFileForm::kGeoTiff, ""},
      {"MM\0*\0\0\0\x08"s, true, GridFileForm::kGeoTiff, ""},
      {"II+\0\x08\0\0\0"s, true, GridFileForm::kGeoTiff, ""},  // BigTIFF
      {"HEADER  \0\0\0\x0c"s, true, GridFileForm::kNtv1, ""},
      {"CTABLE V2\0\0\0\0\0\0\0"s, true, GridFileForm::kCTable2, ""},
      {"DSAA\r\n"s, true, GridFileForm::kGraphics, ""},
      {"CTABLE V1\0"s, false, GridFileForm::kNtv2, "the bytes 'CTABLE V1\\x00'"},
      {"\x89HDF\r\n\x1a\n"s, true, GridFileForm::kGgxf, ""},  // NetCDF4
      {"\x89HDF\r\n\x1a"s, false, GridFileForm::kNtv2, "the bytes '\\x89HDF\\x0D\\x0A\\x1A'"},
      {"", false, GridFileForm::kNtv2, "an empty file"},
      {"TERVAL  "s, false, GridFileForm::kNtv2, "the bytes 'TERVAL  '"},
      {"II\x2a\x01"s, false, GridFileForm::kNtv2, "the bytes 'II*\\x01'"},
      {"num_orec"s, false, GridFileForm::kNtv2, "the bytes 'num_orec'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const DetectedForm d = DetectGridFileForm({data, c.bytes.size()});
    EXPECT_EQ(d.known, c.known) << c.bytes;
    if (c.known) {
      EXPECT_EQ(d.form, c.form) << c.bytes;
    }
    // Checked for known forms too, where the description of what was found has to stay empty.
    EXPECT_EQ(d.found, c.found);
  }
  // The same description reaches the user through the opener's error. Carriage returns and line
  // feeds are written as \x0D and \x0A, which keeps the message on one line.
  const auto opened = Open("GRID\r\n6 5\r\n");
  EXPECT_EQ(opened->grid.error,
            "neither an NTv2 file (NUM_OREC) nor a TIFF file nor an NTv1 file (HEADER) nor a "
            "CTable2 file (CTABLE V2) nor a DSAA grid nor a NetCDF4 file: the bytes "
            "'GRID\\x0D\\x0A6 5\\x0D\\x0A'");
}

// Each form's names: in messages, and the word info --json gives as "form".
TEST(GridFileDetection, EachFormIsNamedByItsOwnRow) {
  EXPECT_EQ(GridFileFormTitle(GridFileForm::kNtv2), "NTv2");
  EXPECT_EQ(GridFileFormWord(GridFileForm::kNtv2), "ntv2");
  EXPECT_EQ(GridFileFormTitle(GridFileForm::kGeoTiff), "GeoTIFF");
  EXPECT_EQ(GridFileFormWord(GridFileForm::kGeoTiff), "geotiff");
  EXPECT_EQ(GridFileFormTitle(GridFileForm::kGgxf), "GGXF");
  EXPECT_EQ(GridFileFormWord(GridFileForm::kGgxf), "ggxf");
}

TEST(Ntv2Reader, EverySubGridInBothByteOrders) {
  // Nothing tells the opener which byte order the file has, so it must find that out from the
  // bytes and report it in `bigEndian`. All the other facts have to come out the same either way.
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const auto opened = Open(test::MakeNtv2(test::ParentAndChild(), big));
    ASSERT_TRUE(opened->grid.file) << opened->grid.error;
    const GridFileFacts& facts = opened->grid.file->facts();
    EXPECT_EQ(facts.form, GridFileForm::kNtv2);
    ASSERT_TRUE(facts.ntv2);
    EXPECT_EQ(facts.ntv2->bigEndian, big);
    EXPECT_EQ(facts.ntv2->systemFrom, "DATUM_A");
    EXPECT_EQ(facts.ntv2->version, "NTv2.0");
    EXPECT_EQ(facts.ntv2->majorFrom, 6378388.0);
    // Asserted before the two references below are taken, since indexing a shorter vector would be
    // undefined.
    ASSERT_EQ(facts.subGrids.size(), 2u);
    const SubGridFacts& parent = facts.subGrids[0];
    const SubGridFacts& child = facts.subGrids[1];
    EXPECT_EQ(parent.name, "PARENT1");
    // A top-level sub-grid is reported with an empty parent name.
    EXPECT_EQ(parent.parent, "");
    EXPECT_EQ(child.name, "CHILD1");
    EXPECT_EQ(child.parent, "PARENT1");
    EXPECT_EQ(parent.created, "20260101");
    EXPECT_EQ(parent.updated, "20260102");
    // Row and column counts include both edges: (180240 - 180000) / 60 + 1 = 5 rows.
    EXPECT_EQ(parent.rows, 5);
    EXPECT_EQ(parent.columns, 6);
    EXPECT_EQ(child.rows, 5);
    EXPECT_EQ(child.columns, 5);
    EXPECT_TRUE(child.hasAccuracy);
    // Seconds of arc as stored; longitudes turned east-positive.
    EXPECT_EQ(parent.unit, AngleUnit::kArcSeconds);
    EXPECT_EQ(parent.extent.south, 180000.0);
    EXPECT_EQ(parent.extent.north, 180240.0);
    // The file counts longitude positive west, so its W_LONG of -36000 becomes 36000 here and its
    // E_LONG of -36300 becomes 36300. Only the extent is turned; the longitude shifts in the rows
    // stay positive west.
    EXPECT_EQ(parent.extent.west, 36000.0);
    EXPECT_EQ(parent.extent.east, 36300.0);
    EXPECT_EQ(child.extent.latStep, 15.0);
    // 36000 / 3600 = 10, exact in floating point, so no tolerance is needed.
    EXPECT_EQ(ExtentInDegrees(parent).west, 10.0);
    ExpectRows(*opened->grid.file, [](std::size_t g, std::int64_t r, std::int64_t c, int which) {
      return NodeValue(static_cast<int>(g), r, c, which);
    });
  }
}

TEST(Ntv2Reader, RowsMayBeReadInAnyOrderAndWithoutAccuracies) {
  const auto opened = Open(test::MakeNtv2(test::ParentAndChild(), false));
  ASSERT_TRUE(opened->grid.file);
  std::vector<float> lat(6), lon(6);
  // The last row is read before the first, so a reader that could only go forward would fail. An
  // empty span for an accuracy means that the caller does not want it.
  ASSERT_TRUE(opened->grid.file->ReadRow(0, 4, {lat, lon, {}, {}}));
  EXPECT_EQ(Bits(lon[5]), Bits(NodeValue(0, 4, 5, 1)));
  ASSERT_TRUE(opened->grid.file->ReadRow(0, 0, {lat, lon, {}, {}}));
  EXPECT_EQ(Bits(lat[0]), Bits(NodeValue(0, 0, 0, 0)));
  // Rows run from 0 to 4, so 5 is the first index past the end. It must give false and an error
  // text, after two reads that succeeded.
  EXPECT_FALSE(opened->grid.file->ReadRow(0, 5, {lat, lon, {}, {}}));
  EXPECT_NE(opened->grid.file->error(), "");
}

// A sub-grid record of the parent (0) or the child (1) of ParentAndChild: the overview takes
// records 0 to 10, the parent 11 to 21 and its 30 nodes, the child follows.
std::size_t SubGridRecord(int grid, std::size_t field) {
  // Counts in records of 16 bytes. GS_COUNT of the child, field 10, is record 11 + 11 + 30 + 10 =
  // 62 and starts at byte 992.
  return grid == 0 ? 11 + field : 11 + 11 + 30 + field;
}

TEST(Ntv2Reader, BadHeadersAreRefusedNamingTheField) {
  // Each value is the place of a record within the 11 records of a sub-grid header, to be passed
  // to SubGridRecord. Places 2 and 3 are left out because no case below changes them.
  enum Field {
    kName = 0,
    kParent = 1,
    kSLat = 4,
    kNLat = 5,
    kELong = 6,
    kWLong = 7,
    kLatInc = 8,
    kLongInc = 9,
    kCount = 10
  };
  struct Case {
    const char* what;
    // Damages a sound file in place. The bool is the byte order to write numbers in; changes to
    // text or to the length of the file ignore it.
    std::function<void(std::string&, bool)> spoil;
    std::string message;
  };
  // A NaN fails every ordered comparison, so it could slip past a test such as "<= 0". The cases
  // that use it expect a message of their own, "is not a number".
  const double nan = std::nan("");
  // Two small spacings show the order of the checks. With LAT_INC 2.4e-6 the 240 seconds give 1e8
  // steps, which fits the row limit, so the spacing floor refuses it (2.4e-6 / 3600 is about
  // 6.7e-10 degrees). 1e-300 is below the floor as well, but is reported as too many rows, so the
  // row count is checked first. Moving the floor check ahead would change that message.
  const Case cases[] = {
      {"NUM_OREC", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 0, 12, b); },
       "NUM_OREC is "},
      {"NUM_SREC", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 1, 10, b); },
       "NUM_SREC is 10, not 11"},
      {"NUM_FILE zero", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 2, 0, b); },
       "NUM_FILE is 0, not a count of sub-grids"},
      {"NUM_FILE huge", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 2, 2000000000, b); },
       "NUM_FILE is 2000000000, more sub-grids than the file's"},
      {"NUM_FILE one more", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 2, 3, b); },
       "NUM_FILE is 3, but the END record follows 2 sub-grids"},
      {"NUM_FILE one fewer", [](std::string& f, bool b) { test::PatchNtv2Integer(f, 2, 1, b); },
       "NUM_FILE is 1, but another sub-grid follows sub-grid 1"},
      {"GS_TYPE minutes", [](std::string& f, bool) { test::PatchNtv2Text(f, 3, "MINUTES"); },
       "GS_TYPE is MINUTES: only SECONDS grids are read"},
      {"GS_TYPE other", [](std::string& f, bool) { test::PatchNtv2Text(f, 3, "RADIANS"); },
       "GS_TYPE is 'RADIANS', not SECONDS"},
      {"GS_COUNT",
       [](std::string& f, bool b) { test::PatchNtv2Integer(f, SubGridRecord(1, kCount), 24, b); },
       "GS_COUNT of sub-grid 'CHILD1' is 24, not 5 rows x 5 columns = 25"},
      {"LAT_INC zero",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kLatInc), 0, b); },
       "LAT_INC of sub-grid 'PARENT1' is 0, not positive"},
      {"LONG_INC NaN",
       [nan](std::string& f, bool b) {
         test::PatchNtv2Real(f, SubGridRecord(1, kLongInc), nan, b);
       },
       "LONG_INC of sub-grid 'CHILD1' is not a number"},
      {"LONG_INC negative",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(1, kLongInc), -15, b); },
       "LONG_INC of sub-grid 'CHILD1' is -15, not positive"},
      {"S_LAT NaN",
       [nan](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kSLat), nan, b); },
       "S_LAT of sub-grid 'PARENT1' is not a number"},
      {"N_LAT south of S_LAT",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kNLat), 180000, b); },
       "N_LAT of sub-grid 'PARENT1' (180000) is not north of S_LAT (180000)"},
      {"W_LONG east of E_LONG",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kWLong), -36400, b); },
       "W_LONG of sub-grid 'PARENT1' (-36400, positive west) is not west of E_LONG (-36300)"},
      {"extent off the spacing",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kNLat), 180250, b); },
       "N_LAT - S_LAT of sub-grid 'PARENT1' (250) is not a whole number of LAT_INC (60)"},
      {"LAT_INC below the floor",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kLatInc), 2.4e-6, b); },
       "LAT_INC of sub-grid 'PARENT1' is 2.4e-06 seconds of arc: finer than the least spacing of "
       "a grid, 1e-09 degrees"},
      {"rows overflow",
       [](std::string& f, bool b) { test::PatchNtv2Real(f, SubGridRecord(0, kLatInc), 1e-300, b); },
       "N_LAT - S_LAT of sub-grid 'PARENT1' (240) gives more than 2147483647 rows"},
      {"beyond the pole",
       [](std::string& f, bool b) {
         // Both edges move together, so the span stays 324180 - 323940 = 240 seconds and still
         // fits the spacing and the node count. The pole is at 324000, so just the northern edge
         // is out of range.
         test::PatchNtv2Real(f, SubGridRecord(0, kSLat), 323940, b);
         test::PatchNtv2Real(f, SubGridRecord(0, kNLat), 324180, b);
       },
       "N_LAT of sub-grid 'PARENT1' lies beyond 90 degrees"},
      {"parent missing",
       [](std::string& f, bool) { test::PatchNtv2Text(f, SubGridRecord(1, kParent), "NOBODY"); },
       "PARENT of sub-grid 'CHILD1' is 'NOBODY', which is not a sub-grid before it"},
      {"child outside",
       [](std::string& f, bool b) {
         // The child's W_LONG, -36360, stays greater than its E_LONG, -36420, so the check of west
         // against east still passes. In east-positive terms the child now begins at 36360, past
         // the parent's eastern edge at 36300.
         test::PatchNtv2Real(f, SubGridRecord(1, kELong), -36420, b);
         test::PatchNtv2Real(f, SubGridRecord(1, kWLong), -36360, b);
       },
       "sub-grid 'CHILD1' lies outside its parent 'PARENT1'"},
      {"name repeated",
       [](std::string& f, bool) { test::PatchNtv2Text(f, SubGridRecord(1, kName), "PARENT1"); },
       "SUB_NAME of sub-grid 'PARENT1' repeats that of sub-grid 1"},
      {"truncated record", [](std::string& f, bool) { f.resize(f.size() - 16 - 5); },
       "the grid records of sub-grid 'CHILD1' are truncated"},
      {"END missing", [](std::string& f, bool) { f.resize(f.size() - 16); },
       "the END record is missing after the last sub-grid"},
      {"END misspelt", [](std::string& f, bool) { f.replace(f.size() - 16, 3, "FIN"); },
       "the END record is missing after the last sub-grid"},
      {"overview truncated", [](std::string& f, bool) { f.resize(100); },
       "the overview is truncated: the file has 100 bytes"},
      {"second header cut", [](std::string& f, bool) { f.resize(16 * SubGridRecord(1, 5)); },
       "NUM_FILE is 2, but the file ends after 1 sub-grid"},
      // A line feed in the SUB_NAME label of the first sub-grid (record 12).
      {"a control byte in a label", [](std::string& f, bool) { f[16 * 11 + 5] = '\n'; },
       "record 12 is 'SUB_N\\x0AME', not the SUB_NAME of sub-grid 1"},
      {"raw bytes in a name",
       [](std::string& f, bool) { test::PatchNtv2Text(f, SubGridRecord(1, kParent), "N\xff\r"); },
       "PARENT of sub-grid 'CHILD1' is 'N\\xFF\\x0D', which is not a sub-grid before it"},
      {"records out of step",
       [](std::string& f, bool) { f.replace(16 * SubGridRecord(1, 0), 8, "SUBNAME "); },
       "is 'SUBNAME', not the SUB_NAME of sub-grid 2"},
  };
  for (bool big : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (big ? " (big-endian)" : ""));
      // Made anew for each case, so that one case's damage does not carry over into the next.
      std::string file = test::MakeNtv2(test::ParentAndChild(), big);
      // Cases that shorten the file count from its end. The END record is the last 16 bytes, so
      // cutting 16 removes just that, while cutting 16 + 5 also leaves the last node with 11 of
      // its 16 bytes.
      c.spoil(file, big);
      const auto opened = Open(file);
      EXPECT_FALSE(opened->grid.file) << c.what;
      // A substring is enough: the expected texts leave out parts such as the record number in
      // "records out of step".
      EXPECT_NE(opened->grid.error.find(c.message), std::string::npos)
          << c.what << (big ? " (big-endian)" : "") << ": " << opened->grid.error;
      // Holds even where the damaged file has a line feed in a label or a name, since the message
      // must show it as \x0A.
      EXPECT_EQ(opened->grid.error.find('\n'), std::string::npos) << c.what;
    }
  }
}

// ---------------------------------------------------------------- GeoTIFF

// The value the reader gives for a node of an image made by MakeGeoTiff.
float ExpectedFromTiff(const TiffImage& image, std::int64_t r, std::int64_t c, int which) {
  // The reader fills in -1 where the image has no accuracy samples.
  if (which >= 2 && !image.accuracy) return -1.0f;
  const float v = NodeValue(image.subGrid, r, c, which);
  // Accuracies come back as stored even in an image whose shifts are in degrees or radians, so the
  // conversion below is for the shifts alone.
  if (which >= 2 || !(image.degrees || image.radians)) return v;
  // Stored in degrees or radians: the stored value back in seconds, rounded once to 32 bits.
  const double unit = image.radians ? 648000 / std::numbers::pi : 3600;
  // What the file holds: a longitude shift changes sign unless the image is positive west, and is
  // then divided in double precision and rounded to 32 bits. A longitude shift of 1.5 seconds in
  // an east-positive image in degrees is stored as the float nearest to -1.5 / 3600.
  float stored =
      static_cast<float>(static_cast<double>(image.positiveWest || which == 0 ? v : -v) / unit);
  // The way back can miss the original value in its last bit, so the test compares with this
  // result and not with NodeValue. The product is taken in double and rounded once; multiplying in
  // float could give other bits.
  float seconds = static_cast<float>(static_cast<double>(stored) * unit);
  // Turns the longitude back to positive west. Negating a float is exact, so it makes no
  // difference that this comes after the rounding.
  return image.positiveWest || which == 0 ? seconds : -seconds;
}

TEST(GeoTiffReader, EveryLayoutAndConventionGivesTheSameRows) {
  struct Case {
    const char* what;
    TiffImage image;
    bool bigEndian = false;
  };
  // Starts from the default image and applies one change, so a row below states just what sets it
  // apart from the first.
  auto with = [](auto change) {
    TiffImage image;
    change(image);
    return image;
  };
  const Case cases[] = {
      {"stripped, separate, east, point", with([](TiffImage&) {})},
      {"positive west", with([](TiffImage& i) { i.positiveWest = true; })},
      {"pixel is area", with([](TiffImage& i) { i.pixelIsArea = true; })},
      {"tiled, contiguous", with([](TiffImage& i) {
         i.tiled = true;
         i.separate = false;
       })},
      {"tiled over several tiles", with([](TiffImage& i) {
         // TIFF tile sides are multiples of 16, and neither 37 nor 20 is one. The last tiles of
         // each row and column are therefore partly padding, which must not turn up in the rows.
         i.tiled = true;
         i.width = 37;
         i.height = 20;
       })},
      {"stripped, contiguous, accuracy", with([](TiffImage& i) {
         i.separate = false;
         i.accuracy = true;
       })},
      {"deflate with predictor", with([](TiffImage& i) {
         // Compression 8 is deflate, and predictor 3 is the differencing for floating-point
         // samples, which must be undone after decompression to get the exact bits back.
         i.compression = 8;
         i.predictor = 3;
         i.tiled = true;
       })},
      {"lzw", with([](TiffImage& i) {
         i.compression = 5;
         i.predictor = 1;
       })},
      {"longitude first by description", with([](TiffImage& i) {
         // Longitude is stored before latitude here, so the samples have to be told apart by their
         // descriptions. The next row has no descriptions, and there the order latitude, longitude
         // is taken.
         i.swapSamples = true;
         i.accuracy = true;
       })},
      {"no descriptions", with([](TiffImage& i) { i.describe = false; })},
      {"degrees", with([](TiffImage& i) { i.degrees = true; })},
      {"radians", with([](TiffImage& i) { i.radians = true; })},
      {"big-endian", with([](TiffImage& i) {
         i.tiled = true;
         i.accuracy = true;
       }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = Open(test::MakeGeoTiff({c.image}, c.bigEndian));
    ASSERT_TRUE(opened->grid.file) << opened->grid.error;
    const GridFileFacts& facts = opened->grid.file->facts();
    EXPECT_EQ(facts.form, GridFileForm::kGeoTiff);
    EXPECT_EQ(facts.crsCode, 4326);
    ASSERT_EQ(facts.subGrids.size(), 1u);
    const SubGridFacts& grid = facts.subGrids[0];
    // These images are given no grid name, and the reader then uses the image's number, counted
    // from 1.
    EXPECT_EQ(grid.name, "1");
    EXPECT_EQ(grid.rows, c.image.height);
    EXPECT_EQ(grid.columns, c.image.width);
    EXPECT_EQ(grid.hasAccuracy, c.image.accuracy);
    // This is the unit of the extent, which stays in degrees for images whose shifts are stored in
    // seconds or radians.
    EXPECT_EQ(grid.unit, AngleUnit::kDegrees);
    // The north-west node, whichever raster type put it there (exact for PixelIsPoint).
    if (c.image.pixelIsArea) {
      // With PixelIsArea the tie point marks a pixel's corner, and the node lies half a pixel away
      // from it. That half step is added in floating point, hence the tolerance.
      EXPECT_NEAR(grid.extent.west, c.image.west, 1e-12);
      EXPECT_NEAR(grid.extent.north, c.image.north, 1e-12);
    } else {
      EXPECT_EQ(grid.extent.west, c.image.west);
      EXPECT_EQ(grid.extent.north, c.image.north);
    }
    EXPECT_EQ(grid.extent.lonStep, c.image.dx);
    // Derived from the north edge over height - 1 steps, so 5 rows span 4 spacings. The rounding
    // of that product is why this is not compared exactly.
    EXPECT_NEAR(grid.extent.south, c.image.north - (c.image.height - 1) * c.image.dy, 1e-12);
    ExpectRows(*opened->grid.file, [&](std::size_t, std::int64_t r, std::int64_t col, int which) {
      return ExpectedFromTiff(c.image, r, col, which);
    });
  }
}

TEST(GeoTiffReader, SeveralImagesAreSubGridsAndSecondsComeBackExactly) {
  TiffImage parent;
  parent.gridName = "PARENT1";
  TiffImage child = test::ChildImage("CHILD1", "PARENT1");
  // The parent keeps its strips, so one file holds both layouts and the reader has to take the
  // layout from each image by itself.
  child.tiled = true;
  const auto opened = Open(test::MakeGeoTiff({parent, child}));
  ASSERT_TRUE(opened->grid.file) << opened->grid.error;
  const auto& grids = opened->grid.file->facts().subGrids;
  ASSERT_EQ(grids.size(), 2u);
  EXPECT_EQ(grids[1].name, "CHILD1");
  EXPECT_EQ(grids[1].parent, "PARENT1");
  // The seconds that the degrees were made from, bit for bit, and the edges derived from them.
  const LatticeExtent s = ExtentInArcSeconds(grids[1]);
  // 36060 / 3600 is 10.01666..., which has no exact binary form, yet the seconds must come back
  // whole. The far edges follow from steps in seconds: 36060 + 4 x 15 = 36120 to the east and
  // 180120 - 4 x 15 = 180060 to the south.
  EXPECT_EQ(s.latStep, 15.0);
  EXPECT_EQ(s.west, 36060.0);
  EXPECT_EQ(s.north, 180120.0);
  EXPECT_EQ(s.south, 180060.0);
  EXPECT_EQ(s.east, 36120.0);
  ExpectRows(*opened->grid.file, [&](std::size_t g, std::int64_t r, std::int64_t c, int which) {
    return ExpectedFromTiff(g == 0 ? parent : child, r, c, which);
  });
}

TEST(GeoTiffReader, BadImagesAreRefusedNamingTheTagOrItem) {
  struct Case {
    const char* what;
    std::vector<TiffImage> images;
    std::string message;
  };
  // Unlike its namesake in the test of layouts, this gives a list of one image, as the cases on
  // sub-grid relations need two.
  auto with = [](auto change) {
    TiffImage image;
    change(image);
    return std::vector<TiffImage>{image};
  };
  TiffImage parent;
  parent.gridName = "P";
  TiffImage orphan;
  orphan.gridName = "C";
  orphan.parentGridName = "Q";
  // Names a parent that does exist, so the position, with its western edge at 11 degrees, is what
  // gets it refused.
  TiffImage outside = orphan;
  outside.parentGridName = "P";
  outside.west = 11;
  TiffImage twin = parent;
  // A spacing of 1e-30 vanishes when added to 10 degrees, so all columns would fall on one
  // longitude. Both spacings are that small in this case and the longitude is the one reported;
  // the 9e-10 case then shows that the latitude is checked as well.
  const Case cases[] = {
      {"16-bit integers", with([](TiffImage& i) {
         i.bitsPerSample = 16;
         i.sampleFormat = 1;
       }),
       "SampleFormat 1 with BitsPerSample 16: only 32-bit real samples"},
      {"64-bit reals", with([](TiffImage& i) { i.bitsPerSample = 64; }),
       "SampleFormat 3 with BitsPerSample 64"},
      {"one sample", with([](TiffImage& i) {
         i.samples = 1;
         i.describe = false;
       }),
       "SamplesPerPixel is 1"},
      {"no georeferencing", with([](TiffImage& i) { i.georeferenced = false; }),
       "no georeferencing"},
      {"rotation", with([](TiffImage& i) { i.rotated = true; }),
       "ModelTransformationTag holds a rotation"},
      {"unknown positive_value", with([](TiffImage& i) {
         i.describe = true;
         i.extraMetadata = "<Item name=\"positive_value\" sample=\"1\">north</Item>\n";
       }),
       "positive_value of longitude_offset is 'north', neither east nor west"},
      {"other type",
       with([](TiffImage& i) { i.extraMetadata = "<Item name=\"TYPE\">VELOCITY</Item>\n"; }),
       "TYPE is 'VELOCITY', not HORIZONTAL_OFFSET"},
      {"a type of raw bytes",
       with([](TiffImage& i) { i.extraMetadata = "<Item name=\"TYPE\">A\xff\nB</Item>\n"; }),
       "TYPE is 'A\\xFF\\x0AB', not HORIZONTAL_OFFSET"},
      {"a unit that is a whole XML fragment", with([](TiffImage& i) {
         // The entities are decoded first, then the text is cut: the 3 characters of <a> and 61 of
         // the 80 x make 64, followed by an ellipsis in UTF-8. The line feed lies beyond the cut.
         i.extraMetadata = "<Item name=\"UNITTYPE\" sample=\"0\">&lt;a&gt;" + std::string(80, 'x') +
                           "\n&lt;/a&gt;</Item>\n";
       }),
       "UNITTYPE of latitude_offset (sample 0) is '<a>" + std::string(61, 'x') +
           "\xe2\x80\xa6', not arc-second"},
      {"a parent named with a line feed",
       {parent,
        [] {
          // The name is valid text for the metadata but not one of the earlier sub-grids, and the
          // refusal must show its line feed as \x0A.
          TiffImage child = test::ChildImage("C", "P\nQ");
          return child;
        }()},
       "parent_grid_name of sub-grid 'C' (image 2) is 'P\\x0AQ', which is not"},
      {"metres", with([](TiffImage& i) {
         i.extraMetadata = "<Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">metre</Item>\n";
       }),
       "UNITTYPE of latitude_offset (sample 0) is 'metre'"},
      {"scaled", with([](TiffImage& i) {
         i.extraMetadata = "<Item name=\"SCALE\" sample=\"1\" role=\"scale\">0.001</Item>\n";
       }),
       "SCALE of longitude_offset is '0.001': scaled samples are not read"},
      {"one description", with([](TiffImage& i) {
         // The standard descriptions are switched off so that the single item added here is the
         // only one. Describing one of the two shifts is refused, whereas describing neither is
         // accepted.
         i.describe = false;
         i.extraMetadata =
             "<Item name=\"DESCRIPTION\" sample=\"0\" "
             "role=\"description\">latitude_offset</Item>\n";
       }),
       "DESCRIPTION names latitude_offset but no sample longitude_offset"},
      {"sample beyond", with([](TiffImage& i) {
         i.extraMetadata = "<Item name=\"UNITTYPE\" sample=\"7\">degree</Item>\n";
       }),
       "names a sample that the image does not have"},
      {"one column", with([](TiffImage& i) { i.width = 1; }), "ImageWidth x ImageLength is 1 x 5"},
      {"negative spacing", with([](TiffImage& i) { i.dy = -i.dy; }), "the pixel size is"},
      {"spacing that collapses the lattice", with([](TiffImage& i) { i.dx = i.dy = 1e-30; }),
       "the longitude spacing of ModelPixelScaleTag is 1e-30 degrees: finer than the least "
       "spacing of a grid, 1e-09 degrees"},
      {"latitude spacing below the floor", with([](TiffImage& i) { i.dy = 9e-10; }),
       "the latitude spacing of ModelPixelScaleTag is 9e-10 degrees"},
      {"beyond the pole", with([](TiffImage& i) { i.north = 90.05; }),
       "the rows reach beyond 90 degrees"},
      {"parent missing", {parent, orphan}, "parent_grid_name of sub-grid 'C' (image 2) is 'Q'"},
      {"child outside", {parent, outside}, "sub-grid 'C' (image 2) lies outside its parent 'P'"},
      {"name repeated",
       {parent, twin},
       "grid_name of sub-grid 'P' (image 2) repeats that of sub-grid 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = Open(test::MakeGeoTiff(c.images));
    EXPECT_FALSE(opened->grid.file) << c.what;
    EXPECT_NE(opened->grid.error.find(c.message), std::string::npos)
        << c.what << ": " << opened->grid.error;
    EXPECT_EQ(opened->grid.error.find('\n'), std::string::npos) << c.what;
  }
}

// A BigTIFF header whose first directory lies beyond the file, as far as an offset of 64 bits
// reaches (above 2^63 a seek from the start would overflow a signed position): refused with one
// line, nothing read.
TEST(GeoTiffReader, ADirectoryOffsetBeyondTheFileIsRefused) {
  // 64 is just past a file of 32 bytes. The others sit around the limit of a signed 64-bit
  // position: its largest value, one that turns negative when converted, and all bits set, which
  // converts to -1.
  for (const std::uint64_t offset : {std::uint64_t{64}, (std::uint64_t{1} << 63) - 1,
                                     (std::uint64_t{1} << 63) + 16, ~std::uint64_t{0}}) {
    SCOPED_TRACE(offset);
    // The length is given because the literal holds zero bytes, at the first of which the string
    // would otherwise end.
    std::string bytes("II+\0\x08\0\0\0", 8);
    // Lowest byte first, as the "II" mark at the start of the header promises.
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>(offset >> (8 * b)));
    bytes.append(16, '\0');
    const auto opened = Open(bytes);
    EXPECT_FALSE(opened->grid.file);
    EXPECT_FALSE(opened->grid.error.empty());
    EXPECT_EQ(opened->grid.error.find('\n'), std::string::npos) << opened->grid.error;
  }
}

// A BigTIFF whose first strip lies above 2^63 (as an offset of 64 bits may say): the image opens,
// and the rows of that strip fail to read, with no arithmetic on the position overflowing.
TEST(GeoTiffReader, AStripOffsetAbove2To63FailsItsRows) {
  TiffImage image;
  // Both shifts of a node then lie in the same strip, so a single bad offset affects the latitude
  // and the longitude of its rows.
  image.separate = false;
  std::string bytes = test::MakeGeoTiff({image}, false, true);
  // Confirms a little-endian BigTIFF, on which the field sizes and the byte order used below
  // depend.
  ASSERT_EQ(bytes.substr(0, 4), std::string("II+\0", 4));
  auto number = [&bytes](std::size_t at, int size) {
    std::uint64_t n = 0;
    // Goes from the highest byte down: the bytes 0x11 0x01 give 0x01 << 8 | 0x11 = 273. The cast
    // to an unsigned byte stops values from 0x80 up from being sign-extended over the higher bits.
    for (int b = size - 1; b >= 0; --b) n = n << 8 | static_cast<std::uint8_t>(bytes[at + b]);
    return n;
  };
  // The directory: a count of 8 bytes, then entries of 20 (tag, type, count, value or offset).
  const std::size_t directory = number(8, 8);
  const std::uint64_t entries = number(directory, 8);
  std::size_t first = 0;  // where the first strip's offset is held
  for (std::uint64_t e = 0; e < entries; ++e) {
    const std::size_t entry = directory + 8 + 20 * e;
    if (number(entry, 2) != 273) continue;  // StripOffsets
    ASSERT_EQ(number(entry + 2, 2), 16u);   // LONG8
    // An entry with one 8-byte value holds it in place, at byte 12. With more strips that field is
    // instead the position of the array of offsets, and the first element is the one wanted.
    first = number(entry + 4, 8) == 1 ? entry + 12 : number(entry + 12, 8);
  }
  ASSERT_NE(first, 0u) << "no StripOffsets";
  const std::uint64_t beyond = (std::uint64_t{1} << 63) + 16;
  // Overwrites the first offset alone and leaves the size of the file and the rest of the
  // directory as they were.
  for (int b = 0; b < 8; ++b) bytes[first + b] = static_cast<char>(beyond >> (8 * b));
  const auto opened = Open(bytes);
  ASSERT_TRUE(opened->grid.file) << opened->grid.error;
  std::vector<float> lat(6), lon(6);
  // TIFF stores the north row first while ReadRow counts from the south, so row 4 of 5 is the
  // image's first line and lies in the first strip.
  EXPECT_FALSE(opened->grid.file->ReadRow(0, 4, {lat, lon, {}, {}}));
  EXPECT_FALSE(opened->grid.file->error().empty());
  EXPECT_EQ(opened->grid.file->error().find('\n'), std::string::npos) << opened->grid.file->error();
}

TEST(GeoTiffReader, DataThatDoNotDecodeFailTheRowNotTheOpening) {
  TiffImage image;
  image.compression = 8;
  std::string bytes = test::MakeGeoTiff({image});
  // libtiff writes the first strip right after the 8-byte file header.
  for (std::size_t k = 8; k < 24; ++k) bytes[k] = '\xff';
  // Opening must still succeed, because the directory is intact and the samples are not decoded
  // until a row is asked for.
  const auto opened = Open(bytes);
  ASSERT_TRUE(opened->grid.file) << opened->grid.error;
  std::vector<float> lat(6), lon(6);
  // The southern row lies in a later strip that was not touched, so damage to one strip must not
  // spoil the others. Row 4, the northernmost, is in the overwritten one.
  EXPECT_TRUE(opened->grid.file->ReadRow(0, 0, {lat, lon, {}, {}}));
  EXPECT_FALSE(opened->grid.file->ReadRow(0, 4, {lat, lon, {}, {}}));
  EXPECT_NE(opened->grid.file->error().find("the image data cannot be decoded"), std::string::npos)
      << opened->grid.file->error();
}

TEST(GridFileUnits, DegreesGiveBackTheSecondsTheyWereMadeFrom) {
  // Whole and half seconds across the sphere, and spacings: each s / 3600 comes back as s.
  std::mt19937_64 random(19);
  // Drawn in half seconds, so the range is -1296000 to 1296000 seconds, a full circle each way.
  // Whole numbers and halves of this size are exact in a double, which makes the equality below a
  // fair demand.
  std::uniform_int_distribution<std::int64_t> halves(-2 * 1296000, 2 * 1296000);
  for (int k = 0; k < 200000; ++k) {
    const double s = static_cast<double>(halves(random)) / 2;
    // A plain multiplication by 3600 can miss s in the last bit, as s / 3600 has already been
    // rounded.
    ASSERT_EQ(DegreesToArcSeconds(s / 3600), s) << s;
  }
  // Values such as 0.1 or 1.0 / 3 are not promised back exactly. What must hold is that the
  // seconds divide to the very same degrees.
  for (double s : {0.0, 7.5, 30.0, 0.1, 1.0 / 3, 1e-7, 1295999.9}) {
    EXPECT_EQ(DegreesToArcSeconds(s / 3600) / 3600, s / 3600) << s;
  }
  // Any value at all: the result divides back to the degrees it came from.
  std::uniform_real_distribution<double> any(-1296000, 1296000);
  for (int k = 0; k < 100000; ++k) {
    const double d = any(random) / 3600;
    ASSERT_EQ(DegreesToArcSeconds(d) / 3600, d) << d;
  }
}

}  // namespace
}  // namespace kestov

namespace kestov {
namespace {

// The real NTv2 grids that PROJ's data package puts in its folder: each opens, and every node
// comes out as the file's own record holds it (single sub-grid files, whose grid records start
// after the 22 header records and run east to west).
TEST(Ntv2Reader, RealGridsOfProjsDataFolder) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  std::vector<std::filesystem::path> grids;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".gsb") grids.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes runs and their failures
  // repeatable.
  std::sort(grids.begin(), grids.end());
  std::size_t checked = 0;
  for (const auto& path : grids) {
    SCOPED_TRACE(path.string());
    // A second copy of the file, read apart from the reader, so the expected values do not pass
    // through the code under test.
    const std::string bytes = test::ReadFileBytes(path);
    OpenedGridFile opened = OpenShiftGridFile(OpenFileBytes(path.string()));
    ASSERT_TRUE(opened.file) << opened.error;
    const GridFileFacts& facts = opened.file->facts();
    // Files with several sub-grids are checked for opening and go no further, since the record
    // positions worked out below hold for a single one.
    if (facts.subGrids.size() != 1) continue;
    const SubGridFacts& grid = facts.subGrids[0];
    const auto n = static_cast<std::size_t>(grid.columns);
    std::vector<float> lat(n), lon(n), latAcc(n), lonAcc(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      ASSERT_TRUE(opened.file->ReadRow(0, r, {lat, lon, latAcc, lonAcc})) << opened.file->error();
      for (std::size_t c = 0; c < n; ++c) {
        // 22 is 11 overview records plus 11 of the sub-grid. Rows run south to north as in the
        // reader, but columns are reversed: with n = 6, row 1 and column 0, the record is 22 + 6 +
        // 5 = 33, at byte 528.
        const std::size_t record = 22 + static_cast<std::size_t>(r) * n + (n - 1 - c);
        std::uint32_t raw[4];
        // Copied rather than read through a cast pointer, which would break the aliasing rules and
        // might be misaligned.
        std::memcpy(raw, bytes.data() + 16 * record, 16);  // little-endian, as on this machine
        ASSERT_EQ(Bits(lat[c]), raw[0]) << "row " << r << " column " << c;
        // The stored longitude shift is already positive west and in seconds, so it must match
        // without a change of sign.
        ASSERT_EQ(Bits(lon[c]), raw[1]) << "row " << r << " column " << c;
        ASSERT_EQ(Bits(latAcc[c]), raw[2]);
        ASSERT_EQ(Bits(lonAcc[c]), raw[3]);
      }
    }
    ++checked;
  }
  // Without this the test would pass having compared nothing, if the folder held no suitable file.
  EXPECT_GT(checked, 0u) << "no grid of one sub-grid in " << folder << " was checked";
}

}  // namespace
}  // namespace kestov
