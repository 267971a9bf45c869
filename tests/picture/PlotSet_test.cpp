// kestov plot of a file of several sub-grids without --subgrid: one picture of the whole set,
// the child outlined over its parent and every sub-grid named; --subgrid still picks one, and
// --window applies to the set.
#include <gtest/gtest.h>

#include <string>

#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

// The white of the outlines over the cells, as Cairo's SVG writes a stroke.
constexpr const char* kOutlineStroke = "stroke:rgb(100%,100%,100%)";

TEST(PlotSet, AFileOfSeveralSubGridsIsDrawnWhole) {
  test::TempDir run;
  test::WriteFileBytes(run / "n.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* summary;  // on stderr
    bool outlined;        // the child's outline drawn
    std::vector<std::string> inSvg;
  };
  const Case cases[] = {
      {"the whole set",
       {},
       "n.gsb (NTv2, little-endian, 2 sub-grids) -> out.svg (SVG picture, seconds of arc), window "
       "50 N..50.0666666666667 N, 10 E..10.08333333333333 E, 2 of 2 sub-grids\n",
       true,
       {"<title>n.gsb (NTv2, 2 sub-grids)</title>",
        "2 sub-grids: PARENT1 (6 x 5), CHILD1 in PARENT1 (5 x 5); shifts in seconds of arc"}},
      {"its title given",
       {"--title", "Parent & child"},
       "2 of 2 sub-grids",
       true,
       {"<title>Parent &amp; child</title>"}},
      {"a window away from the child: the parent alone",
       {"--window", "50,50.02,10.05,10.09"},
       "window 50 N..50.0333333333333 N, 10.05 E..10.08333333333333 E, 1 of 2 sub-grids; "
       "--window clipped to the set: east 10.09 E to 10.08333333333333 E\n",
       false,
       {"1 sub-grid: PARENT1 (3 x 3)"}},
      {"one sub-grid chosen",
       {"--subgrid", "CHILD1"},
       "(NTv2 sub-grid 'CHILD1', 5 x 5)",
       false,
       {"<title>n.gsb (NTv2 sub-grid 'CHILD1')</title>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"plot", "n.gsb", "-o", "out.svg"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ProcessResult r = test::RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.standardError.find(c.summary), std::string::npos) << r.standardError;
    const std::string svg = test::ReadFileBytes(run / "out.svg");
    EXPECT_EQ(svg.find(kOutlineStroke) != std::string::npos, c.outlined);
    for (const std::string& text : c.inSvg) {
      EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg.substr(0, 700);
    }
  }
}

}  // namespace
}  // namespace kestov
