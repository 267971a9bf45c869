/*
 * Checks how numeric text fields become 32-bit reals, 64-bit reals and 32-bit integers, and which
 * fields are refused. Two tests are tables that pair a field with its expected outcome. The one
 * between them pins down rounding and range, which depend on the type of the variable being
 * filled.
 */
#include "textrec/EditInput.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kestov {
namespace {

struct RealCase {
  const char* field;
  int decimals;
  bool ok;
  double value;  // compared as the nearest value of the variable's type
};

TEST(NumericInput, RealFieldsTable) {
  // The decimals count places the point only when the field has none: "123" with 6 gives 0.000123,
  // while "12.5" with 6 stays 12.5. It applies before the exponent, so "15E1" with 1 is 1.5 x 10 =
  // 15.
  const RealCase cases[] = {
      {"1.5E2", 0, true, 150},
      {"1.5e2", 0, true, 150},
      {"1.5D2", 0, true, 150},
      {"1.5d2", 0, true, 150},
      {"1.5+2", 0, true, 150},
      {"1.5-2", 0, true, 0.015},
      {"1 5", 0, true, 15},
      {"", 6, true, 0},
      {"            ", 6, true, 0},
      {"-", 0, true, 0},
      {"+", 0, true, 0},
      {".", 6, true, 0},
      {"123", 6, true, 0.000123},
      {"123", 0, true, 123},
      {"12.5", 6, true, 12.5},
      {"  -131.00000", 5, true, -131},
      {"\t4\t2", 0, true, 42},
      {"-5", 0, true, -5},
      {"1.5E 2", 0, true, 150},
      {"15E1", 1, true, 15},
      {"1.5E1 0", 0, true, 1.5e10},  // blanks inside an exponent are ignored too
      {"2.5D-0 1", 0, true, 0.25},
      {"12a", 0, false, 0},
      {"1.2.3", 0, false, 0},
      {"1.5E", 0, false, 0},
      {"E5", 0, false, 0},
      {"1.5E+", 0, false, 0},
      {"--1", 0, false, 0},
      {"abc", 0, false, 0},
      {"1e-400", 0, true, 0},
  };
  for (const RealCase& c : cases) {
    // No case expects -7, so a parser that accepted a blank field without storing its zero would
    // be caught.
    float f = -7.0f;
    double d = -7.0;
    EXPECT_EQ(ParseRealField(c.field, c.decimals, f), c.ok) << "'" << c.field << "'";
    EXPECT_EQ(ParseRealField(c.field, c.decimals, d), c.ok) << "'" << c.field << "'";
    if (c.ok) {
      EXPECT_EQ(f, static_cast<float>(c.value)) << "'" << c.field << "'";
      EXPECT_EQ(d, c.value) << "'" << c.field << "'";
    }
  }
}

TEST(NumericInput, RealsAreTheNearestValueOfTheirOwnType) {
  // 1.00000005960464477539... lies just above the halfway point between 1 and the next 32-bit
  // real; read through a 64-bit value first it would round to the halfway point and then to 1.
  float f = 0;
  ASSERT_TRUE(ParseRealField("1.000000059604644776", 0, f));
  EXPECT_EQ(f, 1.0f + std::numeric_limits<float>::epsilon());
  ASSERT_TRUE(ParseRealField("3.4028234663852886e38", 0, f));
  EXPECT_EQ(f, std::numeric_limits<float>::max());
  // The largest 32-bit real is about 3.4028e38, and a field beyond it is refused instead of
  // becoming infinity. The 1e39 refused next is accepted below for a 64-bit real.
  EXPECT_FALSE(ParseRealField("3.5e38", 0, f));
  EXPECT_FALSE(ParseRealField("1e39", 0, f));
  double d = 0;
  EXPECT_TRUE(ParseRealField("1e39", 0, d));
  EXPECT_FALSE(ParseRealField("1e309", 0, d));
  ASSERT_TRUE(ParseRealField("0.1", 0, d));
  EXPECT_EQ(d, 0.1);
  // Many digits: the value still rounds correctly.
  ASSERT_TRUE(ParseRealField("0.100000000000000000000000000000000000000000000001", 0, d));
  EXPECT_EQ(d, 0.1);
}

// Blanks and lone signs count as zero, as for reals, but a decimal point is refused. 2147483648 is
// one past the upper limit and must fail, not wrap to a negative number.
TEST(NumericInput, IntegerFields) {
  struct Case {
    const char* field;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"  25", true, 25},
      {" -12", true, -12},
      {"", true, 0},
      {"   +", true, 0},
      {"1 2", true, 12},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v = -7;
    EXPECT_EQ(ParseIntegerField(c.field, v), c.ok) << "'" << c.field << "'";
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.field;
    }
  }
}

}  // namespace
}  // namespace kestov
