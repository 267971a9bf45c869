#include "cli/Requests.hpp"

#include <gtest/gtest.h>

namespace kestov::cli {
namespace {

TEST(WindowText, SignsAndHemisphereLettersGiveEastPositiveDegrees) {
  struct Case {
    const char* text;
    WindowLimits limits;
  };
  const Case cases[] = {
      {"30.5N,40.5N,90.75W,80.25W", {30.5f, 40.5f, -90.75f, -80.25f}},
      {"40s,36s,6e,12e", {-40, -36, 6, 12}},
      {"-40,-36,+6,12", {-40, -36, 6, 12}},
      {" 1 S , 2.N,3 W,4.0E ", {-1, 2, -3, 4}},
      {"0N,0S,0E,0W", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WindowLimits w = ParseWindow(c.text);
    EXPECT_EQ(w.south, c.limits.south);
    EXPECT_EQ(w.north, c.limits.north);
    EXPECT_EQ(w.west, c.limits.west);
    EXPECT_EQ(w.east, c.limits.east);
  }
}

TEST(WindowText, RefusalsQuoteTheLimitAndSayWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"30,40,-100", "four limits expected (south,north,west,east), 3 given"},
      {"30N,40E,100W,90W", "the north limit '40E' has a hemisphere letter of the other axis"},
      {"-30N,40N,100W,90W", "the south limit has both a sign and a hemisphere letter"},
      {"nan,40,-100,-90", "the south limit 'nan' is not a number"},
      {"30,inf,-100,-90", "the north limit 'inf' is not a number"},
      {"30,40,1e400,-90", "the west limit '1e400' is not a number"},
      {"30,40,-100,", "the east limit '' is not a number"},
      {"30,40,-100,N", "the east limit 'N' is not a number"},
      {"30,40,-100,0x5a", "the east limit '0x5a' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseWindow(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kestov::cli
