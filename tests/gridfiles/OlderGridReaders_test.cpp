// The NTv1, CTable2 and DSAA graphics pair readers on bytes in memory: the lattice and every
// row in the one convention, the note of a name that says another form, and a table of
// truncated and absurd headers, each refused with one message.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>

#include "gridfiles/ShiftGridFile.hpp"
#include "support/GridFileMakers.hpp"

namespace kestov {
namespace {

using test::OldFormShift;
using test::OldLattice;

// The byte source is handed over to the opened file, which can therefore read rows after this
// returns. Without a naming there is no file name to set against the first bytes.
OpenedGridFile OpenBytes(const std::string& bytes, const GridFileNaming& naming = {}) {
  return OpenShiftGridFile(std::make_unique<MemoryBytes>(bytes), naming);
}

TEST(OlderGridReaders, EachFormGivesItsLatticeAndRowsWestToEast) {
  // The lattice has 5 rows and 7 columns, 0.25 degrees apart in latitude and 0.5 in longitude.
  // That is where the 1 degree of height and the 3 degrees of width checked below come from.
  const OldLattice l;
  const std::string ntv1 = test::MakeNtv1(), ctable2 = test::MakeCTable2();
  struct Case {
    const std::string* bytes;
    GridFileForm form;
    float (*expected)(int r, int c, int which);
  };
  const Case cases[] = {
      {&ntv1, GridFileForm::kNtv1,
       [](int r, int c, int which) { return static_cast<float>(OldFormShift(r, c, which)); }},
      {&ctable2, GridFileForm::kCTable2, [](int r, int c, int which) {
         // CTable2 nodes are in radians, and 648000 / pi is the number of seconds of arc in one
         // radian (180 x 3600 / pi). The product is formed in 64 bits and rounded once to 32;
         // rounding at another step could change the last bit, which the comparison below would
         // notice.
         return static_cast<float>(double{test::CTable2NodeRadians(r, c, which)} *
                                   (648000 / std::numbers::pi));
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(GridFileFormTitle(c.form));
    OpenedGridFile opened = OpenBytes(*c.bytes);
    ASSERT_TRUE(opened.file) << opened.error;
    const GridFileFacts& facts = opened.file->facts();
    EXPECT_EQ(facts.form, c.form);
    ASSERT_EQ(facts.subGrids.size(), 1u);
    const SubGridFacts& g = facts.subGrids[0];
    EXPECT_EQ(g.rows, l.rows);
    EXPECT_EQ(g.columns, l.columns);
    EXPECT_FALSE(g.hasAccuracy);
    // The extent is turned into degrees first, so that both forms can be held against the same
    // numbers whatever unit their facts are in.
    const LatticeExtent d = ExtentInDegrees(g);
    EXPECT_NEAR(d.south, l.south, 1e-12);
    EXPECT_NEAR(d.west, l.west, 1e-12);
    EXPECT_NEAR(d.east, l.west + 3, 1e-12);
    EXPECT_NEAR(d.north, l.south + 1, 1e-12);
    EXPECT_NEAR(d.latStep, l.latStep, 1e-14);
    EXPECT_NEAR(d.lonStep, l.lonStep, 1e-14);
    std::vector<float> lat(7), lon(7), latAcc(7), lonAcc(7);
    // Starting from the last row shows that a row is found by its number and not by reading on
    // from the row before.
    for (int r = l.rows - 1; r >= 0; --r) {  // in any order
      ASSERT_TRUE(opened.file->ReadRow(0, r, {lat, lon, latAcc, lonAcc}));
      for (int k = 0; k < l.columns; ++k) {
        // Bits are compared rather than values, so a last-place difference or a zero of the other
        // sign fails.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lat[k]),
                  std::bit_cast<std::uint32_t>(c.expected(r, k, 0)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lon[k]),
                  std::bit_cast<std::uint32_t>(c.expected(r, k, 1)));
        EXPECT_EQ(latAcc[k], -1);
        EXPECT_EQ(lonAcc[k], -1);
      }
    }
    // Row 5 is one past the last of rows 0 to 4 and must be refused, not read from beyond the
    // nodes. The empty accuracy buffers are allowed, as the graphics pair test below uses them in
    // reads that succeed.
    EXPECT_FALSE(opened.file->ReadRow(0, l.rows, {lat, lon, {}, {}}));
  }
}

// The first bytes decide; a name of another form's extension is noted, whatever its case; a
// name of no known extension is not.
TEST(OlderGridReaders, ANameThatSaysAnotherFormIsNoted) {
  const std::string ntv1 = test::MakeNtv1();
  struct Case {
    const char* name;
    std::string note;
  };
  // In "dir.gsb/x" the extension belongs to the folder, so the file itself has none and gets no
  // note. The last two names contradict the first bytes; the file is still read, and the note only
  // tells which form won.
  const Case cases[] = {
      {"x.dat", ""},
      {"x.DAT", ""},
      {"x", ""},
      {"x.grid", ""},
      {"dir.gsb/x", ""},
      {"x.gsb",
       "its name is that of an NTv2 file (NUM_OREC), its first bytes those of an NTv1 file "
       "(HEADER): read as NTv1"},
      {"x.TIF",
       "its name is that of a TIFF file, its first bytes those of an NTv1 file (HEADER): read "
       "as NTv1"},
  };
  for (const Case& c : cases) {
    // The null second member is the function that opens a partner file, which an NTv1 file does
    // without.
    const OpenedGridFile opened = OpenBytes(ntv1, {c.name, nullptr});
    ASSERT_TRUE(opened.file) << c.name << ": " << opened.error;
    EXPECT_EQ(opened.note, c.note) << c.name;
  }
}

// Writes the lowest byte first: 100 in 4 bytes becomes 64 00 00 00 in hexadecimal. It overwrites
// bytes in place and does not lengthen the string, so at + size must lie within it.
void PutLittle(std::string& file, std::size_t at, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) file[at + k] = static_cast<char>((value >> (8 * k)) & 0xff);
}
// Writes the highest byte first, so the same 100 becomes 00 00 00 64. The same limit on at + size
// holds.
void PutBig(std::string& file, std::size_t at, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k)
    file[at + k] = static_cast<char>((value >> (8 * (size - 1 - k))) & 0xff);
}

TEST(OlderGridReaders, TruncatedAndAbsurdHeadersAreRefused) {
  const std::string ntv1 = test::MakeNtv1(), ctable2 = test::MakeCTable2();
  // NTv1 records take 16 bytes with the value in the second 8, high byte first here. Records count
  // from 0: record 2, N LAT, has its value at byte 40. Each call changes a fresh copy, so a case
  // differs from the good file in one value only.
  const auto ntv1Real = [&](int record, double v) {
    std::string f = ntv1;
    PutBig(f, 16 * record + 8, std::bit_cast<std::uint64_t>(v), 8);
    return f;
  };
  // CTable2 is addressed by byte, low byte first: the west edge at 96, the south edge at 104, the
  // longitude spacing at 112 and the latitude spacing at 120, all in radians.
  const auto ctable2Real = [&](std::size_t at, double v) {
    std::string f = ctable2;
    PutLittle(f, at, std::bit_cast<std::uint64_t>(v), 8);
    return f;
  };
  // The counts are 4-byte integers, the columns at 128 and the rows at 132. They are read as
  // signed, so 0xffffffff is reported as -1.
  const auto ctable2Count = [&](std::size_t at, std::uint32_t v) {
    std::string f = ctable2;
    PutLittle(f, at, v, 4);
    return f;
  };
  // The count of header records sits in the value half of the first record, as a 4-byte integer
  // rather than a real.
  std::string ntv1Count = ntv1;
  PutBig(ntv1Count, 8, 11, 4);
  const double radian = std::numbers::pi / 180;
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  // The sizes follow from the header: NTv1 takes 12 x 16 bytes plus 16 for each of 35 nodes, 752
  // in all; CTable2 takes 160 plus 8 for each node, 440. A count of 100 columns spans only 49.5
  // degrees, so it passes the limit of 360 and fails on the 4160 bytes it would need, while 2^30
  // columns fail on the span before the size is looked at. A spacing of 1e-12 over 1 degree would
  // make about 1e12 rows, more than a 32-bit count holds.
  const Case cases[] = {
      {"NTv1 header cut", ntv1.substr(0, 100),
       "the header is truncated: the file has 100 bytes, its 12 header records take 192"},
      {"NTv1 nodes cut", ntv1.substr(0, ntv1.size() - 1),
       "the file is truncated: it has 751 bytes, its header's 5 rows x 7 columns take 752"},
      {"NTv1 with more bytes", ntv1 + "x",
       "the file is too long: it has 753 bytes, its header's 5 rows x 7 columns take 752"},
      {"NTv1 record count", ntv1Count, "HEADER gives 11 records, not 12"},
      {"NTv1 north below south", ntv1Real(2, 44), "N LAT (44) is not north of S LAT (45)"},
      {"NTv1 NaN edge", ntv1Real(3, std::nan("")), "E LONG is not a number"},
      {"NTv1 zero spacing", ntv1Real(5, 0), "N GRID is 0, not positive"},
      {"NTv1 spacing not whole", ntv1Real(6, 0.7),
       "W LONG - E LONG (3) is not a whole number of W GRID (0.7)"},
      {"NTv1 absurdly coarse", ntv1Real(5, 1e93),
       "N LAT - S LAT (1) is not a whole number of N GRID (1e+93)"},
      {"NTv1 absurdly fine", ntv1Real(5, 1e-12),
       "N LAT - S LAT (1) gives more than 2147483647 rows"},
      {"NTv1 beyond the pole", ntv1Real(2, 95), "N LAT lies beyond 90 degrees north"},
      {"CTable2 header cut", ctable2.substr(0, 159),
       "the header is truncated: the file has 159 bytes, its header takes 160"},
      {"CTable2 nodes cut", ctable2.substr(0, 400),
       "the file is truncated: it has 400 bytes, its header's 5 rows x 7 columns take 440"},
      {"CTable2 2^30 columns", ctable2Count(128, 1u << 30),
       "the columns span more than 360 degrees"},
      {"CTable2 more columns than nodes", ctable2Count(128, 100),
       "the file is truncated: it has 440 bytes, its header's 5 rows x 100 columns take 4160"},
      {"CTable2 negative rows", ctable2Count(132, 0xffffffffu),
       "the number of rows is -1, not at least 2"},
      {"CTable2 one column", ctable2Count(128, 1), "the number of columns is 1, not at least 2"},
      {"CTable2 negative spacing", ctable2Real(112, -0.5 * radian),
       "the longitude spacing is -0.008726646259971648 radians, not positive"},
      {"CTable2 infinite edge", ctable2Real(96, std::numeric_limits<double>::infinity()),
       "the west edge is not a number"},
      {"CTable2 absurdly fine", ctable2Real(120, 1e-15),
       "the latitude spacing is 5.729577951308233e-14 degrees: finer than the least spacing of a "
       "grid, 1e-09 degrees"},
      {"CTable2 beyond the pole", ctable2Real(104, 89.5 * radian),
       "the north edge (the south edge plus the rows) lies beyond 90 degrees north"},
      {"CTable2 label", "CTABLE V2X" + ctable2.substr(10), "the label is not CTABLE V2"},
  };
  for (const Case& c : cases) {
    const OpenedGridFile opened = OpenBytes(c.bytes);
    EXPECT_FALSE(opened.file) << c.what;
    // The whole message is compared, so any change of wording in the readers has to be made in
    // this table too.
    EXPECT_EQ(opened.error, c.error) << c.what;
  }
}

// A DSAA graphics pair in memory: the named file and its partner, in either order.
TEST(OlderGridReaders, GraphicsPairsTakeTheirPartnerAndCheckEveryValue) {
  const std::string header = "DSAA\r\n           3           2\r\n      1.0000      2.0000\r\n";
  const std::string lat = header + "     50.0000     50.5000\r\n      1.0000      6.0000\r\n" +
                          "    1.000000    2.000000    3.000000\r\n" +
                          "    4.000000    5.000000    6.000000\r\n";
  const std::string lon = header + "     50.0000     50.5000\r\n     -3.0000  -1000.5000\r\n" +
                          "   -1.000000   -2.000000   -3.000000\r\n" +
                          "-1000.500000   NaN        -Infinity   \r\n";
  // The function below holds this map by reference, so replacing or erasing an entry changes what
  // the next call of open finds.
  std::map<std::string, std::string> files = {{"g.lag", lat}, {"g.log", lon}};
  const auto open = [&](const std::string& name) {
    // The naming carries the file's own name and a way to open its partner. A null answer means
    // that the partner does not exist.
    GridFileNaming naming{name, [&](const std::string& other) -> std::unique_ptr<ByteSource> {
                            const auto found = files.find(other);
                            if (found == files.end()) return nullptr;
                            return std::make_unique<MemoryBytes>(found->second);
                          }};
    return OpenShiftGridFile(std::make_unique<MemoryBytes>(files.at(name)), naming);
  };
  for (const char* name : {"g.lag", "g.log"}) {
    OpenedGridFile opened = open(name);
    ASSERT_TRUE(opened.file) << opened.error;
    const SubGridFacts& g = opened.file->facts().subGrids.at(0);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rows, 2);
    // Spacings come from the edges and the counts: (2 - 1) / (3 - 1) is 0.5 in longitude, and
    // (50.5 - 50) / (2 - 1) is 0.5 in latitude.
    EXPECT_EQ(g.extent.lonStep, 0.5);
    EXPECT_EQ(g.extent.latStep, 0.5);
    std::vector<float> la(3), lo(3);
    ASSERT_TRUE(opened.file->ReadRow(0, 1, {la, lo, {}, {}}));
    // Whichever file was named, the latitude shifts land in the first buffer. Row 1 is the second
    // row of values in the file, the northern one.
    EXPECT_EQ(la, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(lo[0], -1000.5f);
    // NaN and infinity are taken as values and passed on, unlike the asterisks refused below. NaN
    // equals nothing, itself included, so it needs isnan.
    EXPECT_TRUE(std::isnan(lo[1]));
    EXPECT_EQ(lo[2], -std::numeric_limits<float>::infinity());
  }
  // Files longer than the blocks they are read in: lines across the blocks' ends come whole.
  {
    // The range of values is given as 0 0 although they reach 399.299, and the file is still
    // accepted: that line is not held against the values.
    std::string big = "DSAA\n300 400\n1 2\n50 51\n0 0\n";
    char field[16];
    for (int r = 0; r < 400; ++r) {
      for (int c = 0; c < 300; ++c) {
        // The longest number, such as 399.299000, takes 10 of the 12 places, so blanks always
        // separate the fields and the buffer of 16 has room to spare.
        std::snprintf(field, sizeof field, "%12.6f", r + c / 1000.0);
        big += field;
      }
      big += "\n";
    }
    // With 400 rows of 3601 bytes the text is about 1.4 million bytes; this guards the point of
    // the case, should someone make the lattice smaller.
    ASSERT_GT(big.size(), std::size_t{1} << 20);
    std::map<std::string, std::string> saved = files;
    files = {{"g.lag", big}, {"g.log", big}};
    OpenedGridFile opened = open("g.log");
    ASSERT_TRUE(opened.file) << opened.error;
    std::vector<float> la(300), lo(300);
    for (int r = 0; r < 400; ++r) {
      ASSERT_TRUE(opened.file->ReadRow(0, r, {la, lo, {}, {}}));
      for (int c = 0; c < 300; ++c) ASSERT_EQ(la[c], static_cast<float>(r + c / 1000.0)) << r;
    }
    // The short pair is put back, because the cases below open g.lag with only its partner
    // replaced.
    files = saved;
  }
  struct Case {
    const char* what;
    std::string lonFile;
    std::string error;
  };
  const Case cases[] = {
      {"a row short", lon.substr(0, lon.rfind("-1000")),
       "'g.log' holds 1 rows of values, its header says 2"},
      {"a value short", lon.substr(0, lon.rfind("-Inf")) + "\r\n",
       "line 7 of 'g.log': 3 values expected, 2 found"},
      {"a value that is no number", lon.substr(0, lon.rfind("-Inf")) + "************\r\n",
       "line 7 of 'g.log': value 3, '************', is not a number"},
      {"another lattice", "DSAA\n3 2\n1 2\n50 51\n0 0\n1 2 3\n4 5 6\n",
       "the headers of 'g.lag' and 'g.log' disagree: they are not of one lattice"},
      {"counts beyond the file", "DSAA\n3000 2000\n1 2\n50 51\n0 0\n",
       "the header of 'g.log' gives 3000 columns x 2000 rows, more values than its 29 bytes hold"},
      {"no header", "DSAA\n3 2\n", "the header of 'g.log' is truncated: it has 5 lines"},
      {"a row more", lon + "1 2 3\n",
       "'g.log' holds more than the 2 rows of values its header says"},
      {"a blank line between rows",
       lat.substr(0, lat.rfind("    4.0")) + "\r\n" + lat.substr(lat.rfind("    4.0")),
       "line 7 of 'g.log' is empty, and rows follow it"},
      {"blank lines at the end, LF line ends", lon.substr(0, lon.rfind("-1000")) + "\n\n",
       "'g.log' holds 1 rows of values, its header says 2"},
  };
  for (const Case& c : cases) {
    files["g.log"] = c.lonFile;
    // The pair is always opened by its good latitude file, so the faults lie in the partner and
    // the messages must name g.log.
    const OpenedGridFile opened = open("g.lag");
    EXPECT_FALSE(opened.file) << c.what;
    EXPECT_EQ(opened.error, c.error) << c.what;
  }
  // The blanks after the asterisks must not show in the message, which quotes the bare field.
  files["g.log"] = lon.substr(0, lon.rfind("-Inf")) + "  ****      \r\n";
  EXPECT_EQ(open("g.lag").error, "line 7 of 'g.log': value 3, '****', is not a number");
  files.erase("g.log");
  EXPECT_EQ(open("g.lag").error, "the longitude file of the pair, 'g.log', cannot be opened");
  // The bytes are those of the good g.lag, so it is the name alone that causes the refusal.
  files["g.grd"] = lat;
  EXPECT_EQ(open("g.grd").error,
            "a DSAA grid is read as one file of a graphics pair, named .lag/.log (seconds of "
            "arc) or .lam/.lom (metres): the extension tells the unit and the other file");
}

}  // namespace
}  // namespace kestov
