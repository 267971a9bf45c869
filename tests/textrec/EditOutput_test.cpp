/*
 * Pins down the exact characters of fixed-width output fields for reals, integers and text. Small
 * helpers each format one value into an empty string, so a comparison covers the whole field with
 * its leading blanks. Numbers are right-aligned, and one that cannot fit turns into asterisks,
 * except in the read-back form, which gives up digits to stay within the width.
 */
#include "textrec/EditOutput.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kestov {
namespace {

// The argument type matters: a 32-bit real is written with at most 7 significant digits, so
// passing it through the 64-bit helper would change the expected text.
std::string F32(float v, int w, int d) {
  std::string s;
  AppendReal(s, v, w, d);
  return s;
}
std::string F64(double v, int w, int d) {
  std::string s;
  AppendReal(s, v, w, d);
  return s;
}
std::string I(std::int32_t v, int w) {
  std::string s;
  AppendInteger(s, v, w);
  return s;
}

std::string ReadBack(float v, int w, int d) {
  std::string s;
  AppendRealReadBack(s, v, w, d);
  return s;
}

// Header edges and spacings: Fw.d where it reads back as the same 32-bit value, otherwise the
// shortest text that does.
TEST(FixedOutput, HeaderRealsReadBackAsTheSameValue) {
  // Five decimals would give .00833, which reads back as a different 32-bit value, so digits are
  // added until the value survives: .008333334.
  EXPECT_EQ(ReadBack(1.0f / 120.0f, 12, 5), "  .008333334");
  EXPECT_EQ(ReadBack(1.0f / 3.0f, 12, 5), "   .33333334");
  EXPECT_EQ(ReadBack(1.0f / 512.0f, 12, 5), "  .001953125");
  EXPECT_EQ(ReadBack(-1.0f / 512.0f, 12, 5), " -.001953125");
  EXPECT_EQ(ReadBack(0.25f, 12, 5), "      .25000");
  EXPECT_EQ(ReadBack(-131.0f, 12, 5), "  -131.00000");
  EXPECT_EQ(ReadBack(0.1f, 12, 5), "      .10000");
  EXPECT_EQ(ReadBack(-97.1f, 12, 5), "   -97.10000");
  EXPECT_EQ(ReadBack(0.0f, 12, 5), "      .00000");
  EXPECT_EQ(ReadBack(-76.0f, 12, 4), "    -76.0000");
  EXPECT_EQ(ReadBack(-99.998046875f, 12, 4), "   -99.99805");
  EXPECT_EQ(ReadBack(30.125f, 12, 4), "     30.1250");
  // Wider than the field even at its shortest: the closest value that fits.
  EXPECT_EQ(ReadBack(-179.99998f, 10, 5), "-179.99998");
  // All five decimals need 10 characters. With 9 only four decimals fit, and -179.99998 rounds to
  // -180.0000.
  EXPECT_EQ(ReadBack(-179.99998f, 9, 5), "-180.0000");
  // The nearest 32-bit value is 1234567.125. Five decimals would take 13 characters, so the field
  // shows four.
  EXPECT_EQ(ReadBack(1234567.1f, 12, 5), "1234567.1250");
  EXPECT_EQ(ReadBack(std::numeric_limits<float>::quiet_NaN(), 12, 5), "         NaN");
}

TEST(FixedOutput, RealFieldsRoundHalfAwayAndDropTheLeadingZero) {
  EXPECT_EQ(F64(0.5, 12, 6), "     .500000");
  EXPECT_EQ(F64(-0.25, 12, 6), "    -.250000");
  EXPECT_EQ(F64(0.0, 12, 6), "     .000000");
  EXPECT_EQ(F64(-0.0, 12, 6), "     .000000");
  EXPECT_EQ(F32(0.0f, 12, 6), "     .000000");
  EXPECT_EQ(F32(-0.0f, 12, 6), "     .000000");
  // The sign is decided after rounding: a negative value that rounds to zero loses its minus,
  // while -0.0006 with three decimals keeps it as -.001.
  EXPECT_EQ(F64(-0.0000004, 12, 6), "     .000000");
  EXPECT_EQ(F64(0.0000006, 12, 6), "     .000001");
  EXPECT_EQ(F32(20.0f, 8, 0), "     20.");
  EXPECT_EQ(F32(-131.0f, 8, 0), "   -131.");
  // With no decimals the zero before the point stays, since the field would otherwise hold no
  // digit.
  EXPECT_EQ(F32(0.4f, 8, 0), "      0.");
  EXPECT_EQ(F32(0.5f, 8, 0), "      1.");
  EXPECT_EQ(F32(-0.4f, 8, 0), "      0.");
  EXPECT_EQ(F32(2.5f, 8, 0), "      3.");
  EXPECT_EQ(F32(1.01f, 5, 2), " 1.01");
  // Seven significant digits give 12.34568, and a zero fills the sixth decimal.
  EXPECT_EQ(F32(12.345678f, 12, 6), "   12.345680");
  EXPECT_EQ(F32(123.456789f, 12, 6), "  123.456800");
  EXPECT_EQ(F32(-131.0f, 12, 5), "  -131.00000");
  EXPECT_EQ(F32(0.25f, 9, 5), "   .25000");
  // Rounding carries into a new digit, and 10.00 just fills the five characters.
  EXPECT_EQ(F64(9.999, 5, 2), "10.00");
  EXPECT_EQ(F64(-0.0006, 9, 3), "    -.001");
  EXPECT_EQ(F64(123456.0, 9, 3), "*********");
  EXPECT_EQ(F32(100000000.0f, 8, 0), "********");
  // More than 7 integer digits in a field wide enough: 7 significant digits, then zeros.
  EXPECT_EQ(F32(123456792.0f, 12, 1), " 123456800.0");
}

TEST(FixedOutput, RealFieldsAtTheirLimits) {
  EXPECT_EQ(F64(99999.9994, 9, 3), "99999.999");
  EXPECT_EQ(F64(99999.9996, 9, 3), "*********");  // rounds up to 100000.000
  EXPECT_EQ(F64(-9999.999, 9, 3), "-9999.999");
  // Width is judged on the rounded text: -10000.000 needs 10 characters, although -9999.999 fits
  // in 9.
  EXPECT_EQ(F64(-9999.9996, 9, 3), "*********");
  EXPECT_EQ(F32(30.842953f, 12, 6), "   30.842950");  // 7 significant digits for a 32-bit real
  EXPECT_EQ(F32(23.720516f, 12, 6), "   23.720520");
  EXPECT_EQ(F64(30.842953, 12, 6), "   30.842953");
  // Seven significant digits would allow .9999999, but the sixth decimal is the tighter limit, so
  // the value rounds up to 1.
  EXPECT_EQ(F32(0.9999999f, 12, 6), "    1.000000");
  EXPECT_EQ(F64(0.0000005, 12, 6), "     .000001");  // exactly-half at the 6th decimal goes up
  EXPECT_EQ(F32(-9.9e10f, 9, 3), "*********");
  EXPECT_EQ(F32(1e-30f, 12, 6), "     .000000");
  EXPECT_EQ(F32(std::numeric_limits<float>::max(), 12, 6), "************");
  EXPECT_EQ(F64(1.0, 3, 0), " 1.");
  EXPECT_EQ(F64(0.0, 2, 0), "0.");
}

TEST(FixedOutput, ValuesThatAreNotNumbersAreSpelledOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(F32(nan, 12, 6), "         NaN");
  EXPECT_EQ(F32(inf, 12, 6), "    Infinity");
  EXPECT_EQ(F32(-inf, 12, 6), "   -Infinity");
  // The word with its sign takes 9 characters, and it is replaced by asterisks, not cut short.
  EXPECT_EQ(F32(-inf, 8, 0), "********");
  EXPECT_EQ(F64(nan, 2, 0), "**");
}

TEST(FixedOutput, IntegerFields) {
  EXPECT_EQ(I(0, 5), "    0");
  EXPECT_EQ(I(-12, 4), " -12");
  EXPECT_EQ(I(1000, 3), "***");
  EXPECT_EQ(I(25, 4), "  25");
  EXPECT_EQ(I(-2147483647 - 1, 11), "-2147483648");
  EXPECT_EQ(I(10000, 4), "****");
}

TEST(FixedOutput, TextFields) {
  std::string s;
  AppendText(s, "ab", 5);
  EXPECT_EQ(s, "   ab");
  s.clear();
  // Text that is too long keeps its first characters, unlike a number, which becomes asterisks.
  AppendText(s, "abcdef", 3);
  EXPECT_EQ(s, "abc");
  s.clear();
  // Width 0 means the text's own length, with trailing blanks kept.
  AppendText(s, "abc  ", 0);
  EXPECT_EQ(s, "abc  ");
}

}  // namespace
}  // namespace kestov
