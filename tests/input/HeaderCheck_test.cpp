/*
 * Holds the rules for the headers of a grid pair to tables of small changes. Each case starts from
 * one good sample header and alters what it is about, so the outcome can be put down to that
 * change. The rules are tried in steps: one header alone, two headers against each other, and then
 * the sentence that tells the user why a pair is refused. A narrow binary pair on disk carries
 * that refusal through both the command line and the dialogue. The last test covers the arithmetic
 * of the far edge, which yields no value when the result is not finite.
 */
#include "input/HeaderCheck.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "gridfiles/BinaryGrid.hpp"
#include "input/InputForms.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The sample grid: 273 x 121 nodes at 0.25 degrees from 131 W, 20 N.
GridHeader Sample() {
  // The east edge is -131 + 272 x 0.25 = -63 and the north edge 20 + 120 x 0.25 = 50. All these
  // numbers are exact in 32 bits, so a case fails or passes by its change and not by rounding.
  GridHeader h;
  h.identification = MakeFixedText<56>("SAMPLE");
  h.software = MakeFixedText<8>("KSAMPLE");
  h.nc = 273;
  h.nr = 121;
  // One value per node, together with the angle of 0 below, is what HeadersAgree asks for; it
  // refuses anything else even when both files say the same.
  h.nz = 1;
  h.xmin = -131.0f;
  h.dx = 0.25f;
  h.ymin = 20.0f;
  h.dy = 0.25f;
  h.angle = 0.0f;
  return h;
}

struct Change {
  const char* what;
  std::function<void(GridHeader&)> apply;
  // What the tested function should return; in the HeadersAgree tables it therefore means that the
  // two headers agree.
  bool usable;
};

// A row record takes 4 x (columns + 1) bytes: 536870910 columns give 2147483644, which a signed
// 32-bit length still holds, and one more column gives 2147483648, which it does not. Only
// latitudes have limits: 281 rows end at exactly 90 degrees and pass, 282 end at 90.25 and fail,
// while a west edge of -1000 is accepted. A spacing of 1e-30 passes here, though HeaderProblem
// refuses it further down.
TEST(HeaderIsUsable, Table) {
  // clang-format off
  const Change cases[] = {
      {"sample grid", [](GridHeader&) {}, true},
      {"one node", [](GridHeader& h) { h.nc = 1; h.nr = 1; }, true},
      {"no columns", [](GridHeader& h) { h.nc = 0; }, false},
      {"negative columns", [](GridHeader& h) { h.nc = -273; }, false},
      {"no rows", [](GridHeader& h) { h.nr = 0; }, false},
      {"negative rows", [](GridHeader& h) { h.nr = -1; }, false},
      {"widest row record", [](GridHeader& h) { h.nc = 536870910; h.dx = 1e-6f; }, true},
      {"row record beyond 32 bits", [](GridHeader& h) { h.nc = 536870911; h.dx = 1e-6f; }, false},
      {"largest count", [](GridHeader& h) { h.nc = std::numeric_limits<std::int32_t>::max(); },
       false},
      {"zero dx", [](GridHeader& h) { h.dx = 0.0f; }, false},
      {"negative zero dy", [](GridHeader& h) { h.dy = -0.0f; }, false},
      {"negative dx", [](GridHeader& h) { h.dx = -0.25f; }, false},
      {"negative dy", [](GridHeader& h) { h.dy = -0.25f; }, false},
      {"infinite dx", [](GridHeader& h) { h.dx = kInf; }, false},
      {"NaN dy", [](GridHeader& h) { h.dy = kNaN; }, false},
      {"tiny positive spacings", [](GridHeader& h) { h.dx = 1e-30f; h.dy = 1e-30f; }, true},
      {"infinite xmin", [](GridHeader& h) { h.xmin = -kInf; }, false},
      {"NaN xmin", [](GridHeader& h) { h.xmin = kNaN; }, false},
      {"NaN ymin", [](GridHeader& h) { h.ymin = kNaN; }, false},
      {"infinite ymin", [](GridHeader& h) { h.ymin = kInf; }, false},
      {"east edge overflows", [](GridHeader& h) { h.xmin = 3e38f; h.dx = 3e38f; h.nc = 3; }, false},
      {"longitudes are not limited", [](GridHeader& h) { h.xmin = -1000.0f; h.nc = 100000; }, true},
      {"south edge at the pole", [](GridHeader& h) { h.ymin = -90.0f; h.nr = 1; }, true},
      {"south edge past the pole", [](GridHeader& h) { h.ymin = -90.25f; h.nr = 1; }, false},
      {"north edge at the pole", [](GridHeader& h) { h.nr = 281; }, true},  // 20 + 280 x 0.25
      {"north edge past the pole", [](GridHeader& h) { h.nr = 282; }, false},
      {"many rows", [](GridHeader& h) { h.nr = std::numeric_limits<std::int32_t>::max(); }, false},
      {"whole sphere", [](GridHeader& h) { h.ymin = -90.0f; h.dy = 1.0f; h.nr = 181; }, true},
      {"first row north of the pole", [](GridHeader& h) { h.ymin = 95.0f; h.nr = 1; }, false},
  };
  // clang-format on
  for (const Change& c : cases) {
    // A fresh sample for each case keeps one change from carrying over into the next.
    GridHeader h = Sample();
    c.apply(h);
    EXPECT_EQ(HeaderIsUsable(h), c.usable) << c.what;
  }
}

// The numbers must be equal exactly, with no tolerance: one unit in the last place of xmin is
// enough to refuse. An angle of -0 agrees with 0, because the two compare as equal values though
// their bits differ.
TEST(HeadersAgree, Table) {
  // clang-format off
  const Change cases[] = {
      {"same header", [](GridHeader&) {}, true},
      {"other identification and software",
       [](GridHeader& h) {
         // The two text fields take no part in the comparison, so files written by different
         // programs can still form a pair.
         h.identification = MakeFixedText<56>("OTHER");
         h.software = MakeFixedText<8>("OTHER");
       },
       true},
      {"nc", [](GridHeader& h) { h.nc = 274; }, false},
      {"nr", [](GridHeader& h) { h.nr = 120; }, false},
      {"nz", [](GridHeader& h) { h.nz = 2; }, false},
      {"xmin by one unit in the last place",
       [](GridHeader& h) { h.xmin = std::nextafter(h.xmin, 0.0f); }, false},
      {"ymin", [](GridHeader& h) { h.ymin = 20.25f; }, false},
      {"dx", [](GridHeader& h) { h.dx = 0.5f; }, false},
      {"dy", [](GridHeader& h) { h.dy = 0.125f; }, false},
      {"angle", [](GridHeader& h) { h.angle = 1.0f; }, false},
      {"angle of negative zero", [](GridHeader& h) { h.angle = -0.0f; }, true},
  };
  // clang-format on
  for (const Change& c : cases) {
    const GridHeader lat = Sample();
    GridHeader lon = Sample();
    c.apply(lon);
    EXPECT_EQ(HeadersAgree(lat, lon), c.usable) << c.what;
    // Agreement must not depend on which file is given first.
    EXPECT_EQ(HeadersAgree(lon, lat), c.usable) << c.what << " (other way round)";
  }
  // Equal headers are still refused when they do not describe one value per node at angle 0.
  for (const Change& c : {Change{"nz 2", [](GridHeader& h) { h.nz = 2; }, false},
                          Change{"nz 0", [](GridHeader& h) { h.nz = 0; }, false},
                          Change{"angle 45", [](GridHeader& h) { h.angle = 45.0f; }, false},
                          Change{"NaN edge", [](GridHeader& h) { h.xmin = kNaN; }, false}}) {
    // The same header on both sides rules out a difference as the cause, so the refusal must come
    // from the value itself.
    GridHeader both = Sample();
    c.apply(both);
    EXPECT_FALSE(HeadersAgree(both, both)) << c.what;
  }
}

TEST(HeaderProblem, SaysWhyAHeaderIsIncorrect) {
  struct Case {
    const char* what;
    std::function<void(GridHeader& lat, GridHeader& lon)> apply;
    // The form matters because a binary record must hold the whole header: 22 columns are refused
    // in a binary pair and accepted in an ASCII one.
    InputForm form;
    std::string problem;
  };
  // A record of 22 columns takes 4 x 23 = 92 bytes; 23 columns give exactly the 96 that the header
  // needs.
  const std::string narrow22 =
      "22 columns: a record of 92 bytes cannot hold the 96-byte header (a binary pair has at "
      "least 23 columns)";
  // clang-format off
  const Case cases[] = {
      {"sample grid", [](GridHeader&, GridHeader&) {}, InputForm::kBinary, ""},
      {"headers that differ", [](GridHeader&, GridHeader& lon) { lon.dx = 0.5f; },
       InputForm::kAscii, "the two files' headers differ"},
      {"z count 2 in both", [](GridHeader& lat, GridHeader& lon) { lat.nz = lon.nz = 2; },
       InputForm::kAscii, "a z count of 2, not 1"},
      {"angle in both", [](GridHeader& lat, GridHeader& lon) { lat.angle = lon.angle = 3.0f; },
       InputForm::kBinary, "an angle other than 0"},
      {"NaN spacing in both", [](GridHeader& lat, GridHeader& lon) { lat.dy = lon.dy = kNaN; },
       InputForm::kAscii, "the two files' headers differ"},  // NaN equals nothing
      {"no columns", [](GridHeader& lat, GridHeader& lon) { lat.nc = lon.nc = 0; },
       InputForm::kAscii, "counts, spacings or edges that describe no readable grid"},
      {"spacing below the floor",
       [](GridHeader& lat, GridHeader& lon) { lat.dx = lon.dx = 1e-30f; }, InputForm::kBinary,
       "dx is 1e-30 degrees: finer than the least spacing of a grid, 1e-09 degrees"},
      {"the floor itself, from the equator",
       [](GridHeader& lat, GridHeader& lon) {
         // The 32-bit value nearest 1e-9 lies slightly below the 64-bit one, and it must still
         // count as the floor itself and not as finer.
         lat.dy = lon.dy = 1e-9f;
         // Starting from 0 matters. Near 20 degrees neighbouring 32-bit reals are about 1.9e-6
         // apart, so 120 steps of 1e-9 would vanish and the case would fail for its edges instead.
         lat.ymin = lon.ymin = 0.0f;
       },
       InputForm::kBinary, ""},
      {"edges the same in 32 bits",
       [](GridHeader& lat, GridHeader& lon) {
         // With 23 columns the width is 22 x 2e-7 = 4.4e-6 degrees. Near 131 neighbouring 32-bit
         // reals are about 1.5e-5 apart, so the far edge rounds back to -131. The count is also
         // the least a binary pair may have, which keeps the width rule out of this case.
         lat.nc = lon.nc = 23;
         lat.dx = lon.dx = 2e-7f;
       },
       InputForm::kBinary,
       "dx is 2e-07 degrees: too fine for its edges to differ in 32-bit reals (both -131 degrees)"},
      {"22 binary columns", [](GridHeader& lat, GridHeader& lon) { lat.nc = lon.nc = 22; },
       InputForm::kBinary, narrow22},
      {"one binary column", [](GridHeader& lat, GridHeader& lon) { lat.nc = lon.nc = 1; },
       InputForm::kBinary,
       "1 columns: a record of 8 bytes cannot hold the 96-byte header (a binary pair has at "
       "least 23 columns)"},
      {"23 binary columns", [](GridHeader& lat, GridHeader& lon) { lat.nc = lon.nc = 23; },
       InputForm::kBinary, ""},
      {"22 ASCII transfer columns", [](GridHeader& lat, GridHeader& lon) { lat.nc = lon.nc = 22; },
       InputForm::kAscii, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    GridHeader lat = Sample();
    GridHeader lon = Sample();
    c.apply(lat, lon);
    // An empty text means that nothing is wrong. The full sentence is compared, since users get to
    // read it.
    EXPECT_EQ(HeaderProblem(lat, lon, *FormRow(PairForms(), c.form)), c.problem) << c.what;
  }
}

// A binary pair of fewer than 23 columns, as no program writes it: its 96-byte header reaches
// into the first row record. Both front ends refuse it as a pair with incorrect headers.
TEST(HeaderProblem, ABinaryPairNarrowerThanItsHeaderIsRefused) {
  test::TempDir run;
  GridHeader header = Sample();
  header.nc = 22;
  header.nr = 3;
  const auto bytes = EncodeBinaryHeader(header);
  std::string file(bytes.begin(), bytes.end());
  // One header record and 3 rows make 4 records of 92 bytes, 368 in all. The file thus has the
  // length its header implies, and only the narrow record is at fault.
  file.resize(static_cast<std::size_t>(BinaryRecordLength(22) * 4), '\0');  // 4 records
  test::WriteFileBytes(run / "narrow.las", file);
  // Both files get the same bytes, so the headers cannot be refused for differing.
  test::WriteFileBytes(run / "narrow.los", file);

  // The pair is named without an extension, and the message shows that both of its files were
  // found.
  const test::ProcessResult info = test::RunKestovArguments(run.path(), {"info", "narrow"});
  EXPECT_EQ(info.exitStatus, 2);
  EXPECT_EQ(info.standardOutput, "");
  EXPECT_EQ(info.standardError,
            "kestov: PAIR: the header information in 'narrow.las' and 'narrow.los' is incorrect: "
            "22 columns: a record of 92 bytes cannot hold the 96-byte header (a binary pair has "
            "at least 23 columns)\n");

  const test::ProcessResult dialogue = test::RunKestovProcess(run.path(), "\n\nB\nnarrow\n");
  // The dialogue reports the refusal on standard output and still ends with status 0, where info
  // writes to standard error and ends with 2.
  EXPECT_EQ(dialogue.exitStatus, 0);
  EXPECT_NE(dialogue.standardOutput.find("The header information in grid files\r\n"
                                         "'narrow.las' and 'narrow.los'\r\n"
                                         "is incorrect!"),
            std::string::npos)
      << dialogue.standardOutput;
  // A refused pair leaves nothing new behind: the folder holds only the two files written above.
  EXPECT_EQ(test::NamesIn(run.path()), (std::set<std::string>{"narrow.las", "narrow.los"}));
}

TEST(FarEdge, CountMinusOneTimesSpacingPlusEdge) {
  EXPECT_EQ(FarEdge(273, 0.25f, -131.0f), -63.0f);
  EXPECT_EQ(FarEdge(121, 0.25f, 20.0f), 50.0f);
  // A single column or row has its far edge at its near one, whatever the spacing.
  EXPECT_EQ(FarEdge(1, 0.25f, 20.0f), 20.0f);
  // Evaluated in extended precision and rounded once: 32-bit arithmetic would give -0.64999998.
  EXPECT_EQ(FarEdge(4, 0.05f, -0.8f), -0.650000036f);
  // The count is not rounded to a 32-bit real first: 16777217 has no 32-bit value.
  EXPECT_EQ(FarEdge(16777218, 1.0f, 0.5f), 16777218.0f);

  // The sum 3e38 + 2 x 3e38 = 9e38 exceeds the largest 32-bit real, about 3.4e38. Like an infinite
  // spacing or a NaN edge, it gives no value, so callers must test the result before using it.
  EXPECT_EQ(FarEdge(3, 3e38f, 3e38f), std::nullopt);
  EXPECT_EQ(FarEdge(2, kInf, 0.0f), std::nullopt);
  EXPECT_EQ(FarEdge(2, 1.0f, kNaN), std::nullopt);
}

}  // namespace
}  // namespace kestov
