/*
 * Pins down the wording helpers behind the command line's messages: the article before a name, a
 * counted number of degrees and the suggestion for a mistyped name. The helpers are called
 * directly with short texts, and the tests share no state, so their order does not matter.
 */
#include "cli/Messages.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kestov::cli {
namespace {

// The first letter alone does not decide: "SVG" and "NTv2" begin with consonants but are spoken
// "ess" and "en", while "PNG" takes "a".
TEST(Messages, ArticlesAsSpoken) {
  EXPECT_EQ(WithArticle("binary"), "a binary");
  EXPECT_EQ(WithArticle("ASCII transfer"), "an ASCII transfer");
  EXPECT_EQ(WithArticle("NTv2"), "an NTv2");
  EXPECT_EQ(WithArticle("GeoTIFF"), "a GeoTIFF");
  EXPECT_EQ(WithArticle("graphics"), "a graphics");
  EXPECT_EQ(WithArticle("information report"), "an information report");
  EXPECT_EQ(WithArticle("PNG"), "a PNG");
  EXPECT_EQ(WithArticle("SVG"), "an SVG");
}

TEST(Messages, DegreesCounted) {
  EXPECT_EQ(DegreesCount(1), "1 degree");
  EXPECT_EQ(DegreesCount(6), "6 degrees");
  EXPECT_EQ(DegreesCount(0), "0 degrees");
}

TEST(Messages, NearestKnownName) {
  const std::vector<std::string> options = {"--window", "--width", "--quiet", "--json",
                                            "--report", "--from",  "-o",      "--help"};
  struct Case {
    const char* typed;
    const char* nearest;  // empty: nothing close enough
  };
  const Case cases[] = {
      {"--windwo", "--window"},  // two letters swapped
      {"--widnow", "--window"},
      {"--windows", "--window"},
      {"--WINDOW", "--window"},  // case does not count
      {"--widht", "--width"},
      {"--qiet", "--quiet"},
      {"--jsno", "--json"},
      {"--josn", "--json"},
      {"--form", "--from"},
      {"--repotr", "--report"},
      {"-0", "-o"},
      {"--frobnicate", ""},
      {"--x", ""},
      {"--units", ""},
      {"--jason", "--json"},
      {"--wxyzab", ""},  // too far from anything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // NearestName returns an empty optional when nothing is close enough; value_or("") lets one
    // comparison cover that case and a found name.
    EXPECT_EQ(NearestName(c.typed, options).value_or(""), c.nearest);
  }
  const std::vector<std::string> commands = {"info", "convert", "plot"};
  // The last of these is a file name typed where a command belongs: it must not draw a suggestion.
  EXPECT_EQ(NearestName("inof", commands).value_or(""), "info");
  EXPECT_EQ(NearestName("convrt", commands).value_or(""), "convert");
  EXPECT_EQ(NearestName("kerno", commands).value_or(""), "");
}

}  // namespace
}  // namespace kestov::cli
