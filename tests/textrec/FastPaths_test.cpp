// The exact integer paths of Fw.d output and numeric input against the general ones: the fields
// written must be byte-identical to the digit-string algorithm, the values read identical to the
// standard library's correctly rounded conversion of the same digits.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"
#include "textrec/Layout.hpp"
#include "textrec/Records.hpp"

namespace kestov {
namespace {

struct Descriptor {
  int width;
  int decimals;
};

// Every Fw.d the program writes of 32-bit values.
constexpr Descriptor kFloatFields[] = {{12, 6}, {12, 5}, {12, 4}, {8, 0}, {9, 5}, {5, 2}};

std::string Fast(float v, Descriptor f) {
  std::string s;
  AppendReal(s, v, f.width, f.decimals);
  return s;
}
std::string Fast(double v, Descriptor f) {
  std::string s;
  AppendReal(s, v, f.width, f.decimals);
  return s;
}
std::string General(float v, Descriptor f) {
  std::string s;
  AppendRealGeneral(s, static_cast<double>(v), f.width, f.decimals, kFloatDigits);
  return s;
}
std::string General(double v, Descriptor f) {
  std::string s;
  AppendRealGeneral(s, v, f.width, f.decimals, kDoubleDigits);
  return s;
}
bool Accepted(float v, Descriptor f) {
  std::string s;
  return AppendRealFast(s, v, f.width, f.decimals);
}
bool Accepted(double v, Descriptor f) {
  std::string s;
  return AppendRealFast(s, v, f.width, f.decimals);
}

float FloatAt(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t BitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }

// Compares every float in [first, last] (bit patterns, stepping by `stride`) and both signs;
// returns how many of them the fast path left to the general one.
std::uint64_t ExpectIdenticalOver(std::uint32_t first, std::uint32_t last, std::uint32_t stride,
                                  Descriptor f) {
  std::uint64_t declined = 0;
  int reported = 0;
  for (std::uint64_t b = first; b <= last && reported < 5; b += stride) {
    for (float v :
         {FloatAt(static_cast<std::uint32_t>(b)), -FloatAt(static_cast<std::uint32_t>(b))}) {
      const std::string fast = Fast(v, f);
      const std::string general = General(v, f);
      if (fast != general) {
        ADD_FAILURE() << "F" << f.width << "." << f.decimals << " of " << std::hexfloat << v << " ("
                      << std::defaultfloat << std::setprecision(9) << v << "): '" << fast
                      << "' but the general path writes '" << general << "'";
        ++reported;
      }
      if (!Accepted(v, f)) ++declined;
    }
  }
  return declined;
}

TEST(FastFixedOutput, OrdinaryValuesTakeTheExactPathAndOthersAreLeftToTheGeneralOne) {
  struct Case {
    float value;
    Descriptor field;
    bool accepted;
  } cases[] = {
      {12.345678f, {12, 6}, true},
      {-2.5f, {12, 6}, true},
      {0.0f, {12, 6}, true},
      {-0.0f, {8, 0}, true},
      {-131.0f, {12, 5}, true},
      {0.25f, {9, 5}, true},
      {1.01f, {5, 2}, true},
      {9999999.0f, {8, 0}, true},
      {1e-30f, {12, 6}, true},
      {std::numeric_limits<float>::denorm_min(), {12, 6}, true},
      {-0.5f, {20, 6}, true},
      {-1234567.0f, {30, 3}, true},
      {9.5f, {4, 1}, true},
      {1e7f, {12, 6}, false},
      {1e20f, {8, 0}, false},
      {1.5f, {20, 7}, false},
      {1.5f, {3, 1}, false},
      {std::numeric_limits<float>::infinity(), {12, 6}, false},
      {std::numeric_limits<float>::quiet_NaN(), {12, 6}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Accepted(c.value, c.field), c.accepted) << c.value;
    EXPECT_EQ(Fast(c.value, c.field), General(c.value, c.field)) << c.value;
  }
  // A declined value leaves the record as it was.
  std::string record = "kept";
  EXPECT_FALSE(AppendRealFast(record, std::numeric_limits<float>::infinity(), 12, 6));
  EXPECT_FALSE(AppendRealFast(record, 1e300, 9, 3));
  EXPECT_EQ(record, "kept");
}

TEST(FastFixedOutput, RoundingBoundariesMatchTheGeneralPath) {
  // Values at and around the places where the field changes: halves of the last decimal shown
  // (d-th decimal or 7th significant digit), the carry into a new digit (9.9999995, 99999.995),
  // powers of ten, and the point where a value starts to round to a non-zero field. Each is
  // checked with its 40 neighbours on either side in every field.
  const double anchors[] = {
      0.5,       0.05,      5e-3,      5e-4,      5e-5,       5e-6,        5e-7,
      1.5e-6,    2.5e-6,    0.0000015, 0.1234565, 1.2345665,  12.345675,   123.45625,
      1234.5625, 12345.675, 123456.75, 1234567.5, 9.9999995,  99.999995,   999.99995,
      9999.9995, 99999.995, 999999.95, 9999999.5, 0.99999995, 0.999999995, 1.0,
      10.0,      100.0,     1000.0,    1e4,       1e5,        1e6,         0.1,
      0.01,      1e-3,      1e-4,      1e-5,      1e-6,       1e-7,        2.5,
      0.125,     0.375,     131.0,     20.0,      0.25,       1.01,        3.0e-7,
  };
  // The few 32-bit values that come within 2^-26 of such a boundary once scaled, where the
  // exact path leaves the decision to the general one (found by checking every 32-bit value).
  const float closeCalls[] = {
      0x1.e4f766p-10f, 0x1.f6fd22p-7f,  0x1.a36e2ep-15f, 0x1.a0cf18p-11f, 0x1.a0cf18p-10f,
      0x1.4f8b58p-18f, 0x1.84c272p-11f, 0x1.0c6f7ap-19f, 0x1.68b5ccp-16f, 0x1.0c6f7ap-18f,
      0x1.0c6f7ap-21f, 0x1.0c6f7ap-20f, 0x1.47ae14p-8f,  0x1.1eb852p-5f,
  };
  for (const float v : closeCalls) {
    for (const Descriptor f : kFloatFields) {
      EXPECT_EQ(Fast(v, f), General(v, f)) << std::hexfloat << v;
      EXPECT_EQ(Fast(-v, f), General(-v, f)) << std::hexfloat << v;
    }
  }
  for (const double anchor : anchors) {
    const std::uint32_t centre = BitsOf(static_cast<float>(anchor));
    for (const Descriptor f : kFloatFields) {
      ExpectIdenticalOver(centre - 40, centre + 40, 1, f);
    }
  }
}

TEST(FastFixedOutput, DenseSampleOfMagnitudesFromTenToTheMinusSevenToTenToTheSeven) {
  // About 150 000 values of each sign per field, spread evenly over the bit patterns (and so
  // over the exponents); the stride is odd so that every low mantissa bit pattern occurs.
  const std::uint32_t first = BitsOf(1e-7f);
  const std::uint32_t last = BitsOf(1e7f);
  for (const Descriptor f : kFloatFields) {
    const std::uint64_t declined = ExpectIdenticalOver(first, last, 2609, f);
    // Only values within about 2^-26 of a rounding boundary may be declined below 10^7.
    EXPECT_LT(declined, 20u) << "F" << f.width << "." << f.decimals;
  }
}

TEST(FastFixedOutput, EveryWidthAndDecimalsTheExactPathTakes) {
  // A sparser sample through every d it takes and widths on either side of the ways a field is
  // stored (4 to 7, 8, 9 to 15, 16, beyond 16), and through fields too narrow for their value.
  const std::uint32_t first = BitsOf(1e-7f);
  const std::uint32_t last = BitsOf(1e7f);
  for (int decimals = 0; decimals <= 6; ++decimals) {
    for (const int width : {4, 5, 7, 8, 9, 11, 15, 16, 17, 24}) {
      ExpectIdenticalOver(first, last, 200003, {width, decimals});
    }
  }
}

TEST(FastFixedOutput, WholeStretchesOfConsecutiveFloats) {
  // Every float in the first 2^16 of the binades where the 6th decimal is the last digit kept
  // ([1, 2)), where the 7th significant digit is ([512, 1024)), and where the values are small
  // enough that a half of the last decimal needs more than 26 fraction bits ([2^-20, 2^-19),
  // about 9.5e-7 to 1.9e-6, where F12.6 shows .000001 or .000002).
  const std::uint32_t starts[] = {BitsOf(1.0f), BitsOf(512.0f), BitsOf(std::ldexp(1.0f, -20))};
  for (const std::uint32_t start : starts) {
    ExpectIdenticalOver(start, start + 0xffff, 1, {12, 6});
    ExpectIdenticalOver(start, start + 0xffff, 1, {9, 5});
  }
}

TEST(FastFixedOutput, SixtyFourBitValuesMatchTheGeneralPath) {
  const Descriptor fields[] = {{9, 3}, {12, 6}, {5, 2}, {8, 0}};
  std::mt19937_64 random(20240);
  std::uniform_real_distribution<double> exponent(-10.0, 8.0);
  std::uint64_t ordinaryDeclined = 0;
  int reported = 0;
  auto check = [&](double v, Descriptor f) {
    if (Fast(v, f) != General(v, f) && reported++ < 5) {
      ADD_FAILURE() << "F" << f.width << "." << f.decimals << " of " << std::setprecision(17) << v
                    << ": '" << Fast(v, f) << "' but the general path writes '" << General(v, f)
                    << "'";
    }
  };
  for (const Descriptor f : fields) {
    for (int i = 0; i < 20000; ++i) {
      const double v = (i & 1 ? -1 : 1) * std::pow(10.0, exponent(random));
      check(v, f);
      if (std::fabs(v) < std::pow(10.0, 8 - f.decimals) && !Accepted(v, f)) ++ordinaryDeclined;
    }
    // Just around halves of the last decimal, where the 16-digit expansion decides: the nearest
    // double to k + 1/2 units, and its neighbours.
    const double unit = std::pow(10.0, -f.decimals);
    for (int i = 0; i < 2000; ++i) {
      double v = (static_cast<double>(random() % 10000000) + 0.5) * unit;
      for (int step = 0; step < 6; ++step) v = std::nextafter(v, 0.0);
      for (int step = 0; step < 12; ++step, v = std::nextafter(v, 1.0e300)) {
        check(v, f);
        check(-v, f);
      }
    }
  }
  EXPECT_LT(ordinaryDeclined, 10u);
  for (const double v : {0.0, -0.0, 0.0005, -0.0006, 0.00049999999999999995, 99999.9995, 123456.0,
                         1e300, -1e-300, std::numeric_limits<double>::denorm_min()}) {
    check(v, {9, 3});
  }
  // Whole numbers written with Fw.d go the same way.
  check(static_cast<double>(std::int32_t{-2147483647 - 1}), {12, 0});
  check(static_cast<double>(std::int32_t{123}), {12, 6});
}

// Collects the records written.
class Records final : public RecordSink {
 public:
  void PutRecord(std::string_view record) override { lines.emplace_back(record); }
  std::vector<std::string> lines;
};

// Hands out one record.
class OneLine final : public RecordSource {
 public:
  explicit OneLine(std::string line) : line_(std::move(line)) {}
  bool NextRecord(std::string_view& record) override {
    if (given_) return false;
    given_ = true;
    record = line_;
    return true;
  }

 private:
  std::string line_;
  bool given_ = false;
};

TEST(FastRowLines, RowsWrittenInOnePieceMatchTheFieldsOneByOne) {
  // Values the exact path takes and values it leaves to the general one, side by side.
  const std::vector<float> values = {1.5f,         std::numeric_limits<float>::quiet_NaN(),
                                     1e8f,         -0.0f,
                                     2.5e-7f,      -std::numeric_limits<float>::infinity(),
                                     -123.456789f, 0.5f,
                                     99999.99f,    0x1.0c6f7ap-21f,
                                     -7.0f};
  struct Case {
    const char* layout;
    Descriptor field;
    std::size_t perRecord;
  } cases[] = {{"(6F12.6)", {12, 6}, 6},
               {"(1024F12.6)", {12, 6}, 1024},
               {"(3F5.2)", {5, 2}, 3},
               {"(2F20.6)", {20, 6}, 2},
               {"(4F3.1)", {3, 1}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const Layout layout(c.layout);
    Records sink;
    WriteRecords(sink, layout, {std::span<const float>(values)});
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k % c.perRecord == 0) expected.emplace_back();
      AppendRealGeneral(expected.back(), static_cast<double>(values[k]), c.field.width,
                        c.field.decimals, kFloatDigits);
    }
    EXPECT_EQ(sink.lines, expected) << c.layout;
  }
}

TEST(FastRowLines, RowsReadInOnePieceMatchTheFieldsOneByOne) {
  // Plain fields, commas ending fields early, an exponent, blanks inside, a short line, and a
  // bad field: read into an array and into single variables, with the same outcome.
  const char* lines[] = {
      "    1.500000   -2.250000     .125000  -131.00000    7.000000   -0.000000",
      "  1.5,2.25  ,,      -3.5   1.0E1",
      "      1 2.5    4.000000",
      "    1.500000        12a    3.000000",
      "     1.5,,,,,",
  };
  static const Layout row("(6F12.6)");
  for (const char* line : lines) {
    std::array<float, 6> array{};
    std::array<float, 6> single{};
    OneLine first(line);
    OneLine second(line);
    const ReadResult byArray = ReadRecords(first, row, {std::span<float>(array)});
    const ReadResult bySingle = ReadRecords(
        second, row, {single[0], single[1], single[2], single[3], single[4], single[5]});
    ASSERT_EQ(byArray, bySingle) << line;
    if (byArray == ReadResult::kOk) {
      for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(BitsOf(array[k]), BitsOf(single[k])) << line << " field " << k + 1;
      }
    }
  }
  std::array<float, 6> values{};
  OneLine commas(lines[1]);
  ASSERT_EQ(ReadRecords(commas, row, {std::span<float>(values)}), ReadResult::kOk);
  EXPECT_EQ(values, (std::array<float, 6>{1.5f, 2.25f, 0.0f, -3.5f, 10.0f, 0.0f}));
  OneLine bad(lines[3]);
  EXPECT_EQ(ReadRecords(bad, row, {std::span<float>(values)}), ReadResult::kBadField);
}

// ---------------------------------------------------------------------------- numeric input

// The nearest 32-bit real to the digits of the field as the standard library converts them:
// blanks and a plus sign dropped; a field whose digits are all zero reads as plain zero.
float Reference(std::string_view field) {
  std::string plain;
  for (const char c : field) {
    if (c != ' ' && c != '\t' && c != '+') plain.push_back(c);
  }
  float value = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  EXPECT_EQ(r.ec, std::errc()) << "'" << plain << "'";
  return value == 0 ? 0.0f : value;
}

void ExpectReadsAsReference(std::string_view field) {
  float value = -7.0f;
  ASSERT_TRUE(ParseRealField(field, 6, value)) << "'" << field << "'";
  EXPECT_EQ(BitsOf(value), BitsOf(Reference(field))) << "'" << field << "'";
}

TEST(FastNumericInput, PlainFieldsTakeTheExactPath) {
  struct Case {
    const char* field;
    int decimals;
    bool accepted;
    float value;  // meaningful when accepted
  } cases[] = {
      {"   12.345678", 6, true, 12.345678f},
      {"   -2.500000", 6, true, -2.5f},
      {"     .250000", 6, true, 0.25f},
      {"  -131.00000", 5, true, -131.0f},
      {"123", 6, true, 0.000123f},
      {"+.5", 0, true, 0.5f},
      {"  0012.50  ", 0, true, 12.5f},
      {"", 6, true, 0.0f},
      {"-", 6, true, 0.0f},
      {".", 6, true, 0.0f},
      {"  -0.000000", 6, true, 0.0f},
      {"9007199254740992", 0, true, 9007199254740992.0f},
      // Left to the general reader: blanks between the digits, tabs, exponents, commas, too many
      // digits, malformed fields.
      {"1 2 3", 0, false, 0},
      {"\t-4.5", 0, false, 0},
      {"- 4.5", 0, false, 0},
      {"99,", 0, false, 0},
      {"1.5E2", 0, false, 0},
      {"1.5+2", 0, false, 0},
      {"12345678901234567890", 0, false, 0},
      {"1234567890123456789", 0, false, 0},
      {"1.2.3", 0, false, 0},
      {"12a", 0, false, 0},
      {"--1", 0, false, 0},
      {"1-", 0, false, 0},
      {".000000000000000000000001", 0, false, 0},
  };
  for (const Case& c : cases) {
    float value = -7.0f;
    EXPECT_EQ(ParseRealFieldFast(c.field, c.decimals, value), c.accepted) << "'" << c.field << "'";
    if (c.accepted) {
      EXPECT_EQ(BitsOf(value), BitsOf(c.value)) << "'" << c.field << "'";
    } else {
      EXPECT_EQ(value, -7.0f) << "'" << c.field << "' changed the variable";
    }
  }
  double d = 0;
  ASSERT_TRUE(ParseRealFieldFast("   12.345678", 6, d));
  EXPECT_EQ(d, 12.345678);
  EXPECT_FALSE(ParseRealFieldFast("1D3", 0, d));
}

TEST(FastNumericInput, HalfwayPointsBetweenTwoFloats) {
  // 8388608.5 and 16777217 lie exactly halfway between two 32-bit reals (ties go to the even
  // one). 1.000000536441803 lies just above the halfway point 1 + 9 x 2^-24 but its nearest
  // 64-bit real is that halfway point itself: converting through 64 bits and then to 32 would
  // give the even neighbour below, the nearest 32-bit real is the one above.
  struct Case {
    const char* field;
    float value;
  } cases[] = {
      {"8388608.5", 8388608.0f},
      {"8388609.5", 8388610.0f},
      {"16777217.", 16777216.0f},
      {"16777219.", 16777220.0f},
      {"8388608.500001", 8388609.0f},
      {"1.000000536441803", 1.0f + 5 * std::numeric_limits<float>::epsilon()},
      {"1.000001847743988", 1.0f + 15 * std::numeric_limits<float>::epsilon()},
  };
  for (const Case& c : cases) {
    float value = 0;
    ASSERT_TRUE(ParseRealField(c.field, 0, value)) << c.field;
    EXPECT_EQ(BitsOf(value), BitsOf(c.value)) << c.field;
    ExpectReadsAsReference(c.field);
  }
  float value = 0;
  EXPECT_FALSE(ParseRealFieldFast("1.000000536441803", 0, value));

  // Halfway points of random floats, written with 1 to 23 decimals (many of them just off the
  // halfway point, some with more digits than the exact path takes).
  std::mt19937 random(7);
  char text[64];
  for (int i = 0; i < 30000; ++i) {
    const float f = FloatAt(0x30000000u + random() % 0x1f000000u);  // about 5e-10 to 2e9
    const double halfway =
        (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30f))) / 2;
    const auto r = std::to_chars(text, text + sizeof text, halfway, std::chars_format::fixed,
                                 1 + static_cast<int>(random() % 23));
    ExpectReadsAsReference(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
  }
}

TEST(FastNumericInput, AgreesWithTheGeneralReaderOnEveryKindOfField) {
  // Random fields over the characters a field may hold, well formed or not: the reader with its
  // exact path must accept exactly what the general reader accepts, with the same value.
  const char alphabet[] = "0123456789012345678901234567890123456789  ..+-eEdD,\tx";
  std::mt19937 random(5);
  for (int i = 0; i < 60000; ++i) {
    std::string field;
    const int length = static_cast<int>(random() % 14);
    for (int k = 0; k < length; ++k) field += alphabet[random() % (sizeof alphabet - 1)];
    for (const int decimals : {0, 6}) {
      float fast = -7.0f, general = -7.0f;
      double fast64 = -7.0, general64 = -7.0;
      const bool ok = ParseRealField(field, decimals, fast);
      ASSERT_EQ(ok, ParseRealFieldGeneral(field, decimals, general)) << "'" << field << "'";
      ASSERT_EQ(ParseRealField(field, decimals, fast64),
                ParseRealFieldGeneral(field, decimals, general64))
          << "'" << field << "'";
      if (ok) {
        EXPECT_EQ(BitsOf(fast), BitsOf(general)) << "'" << field << "' d=" << decimals;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fast64), std::bit_cast<std::uint64_t>(general64))
            << "'" << field << "' d=" << decimals;
      }
    }
  }
}

TEST(FastNumericInput, LongFieldsJustPastAHalfwayPointRoundUp) {
  // The exact halfway point 1 + 2^-53 between 1 and the next 64-bit real, and 1 + 2^-24 between 1
  // and the next 32-bit real, each followed by a far-away non-zero digit: the nearest value is the
  // upper neighbour, however many digits come before that last one.
  const std::string halfway64 = "1.00000000000000011102230246251565404236316680908203125";
  const std::string halfway32 = "1.000000059604644775390625";
  const std::string zeros(60, '0');
  double d = 0;
  ASSERT_TRUE(ParseRealField(halfway64 + zeros + "1", 0, d));
  EXPECT_EQ(d, std::nextafter(1.0, 2.0));
  ASSERT_TRUE(ParseRealField(halfway64, 0, d));
  EXPECT_EQ(d, 1.0);  // the tie itself goes to the even neighbour
  float f = 0;
  ASSERT_TRUE(ParseRealField(halfway32 + zeros + zeros + "1", 0, f));
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  ExpectReadsAsReference(halfway32 + zeros + "1");
  // 2^53 + 1, halfway between 2^53 and 2^53 + 2, then 800 zeros: beyond the significant digits
  // that the general reader keeps, where only "a non-zero digit was dropped" stays.
  const std::string tie = "9007199254740993." + std::string(800, '0');
  ASSERT_TRUE(ParseRealField(tie + "1", 0, d));
  EXPECT_EQ(d, 9007199254740994.0);
  ASSERT_TRUE(ParseRealField(tie, 0, d));
  EXPECT_EQ(d, 9007199254740992.0);
}

// 10^22 is the last power of ten that a 64-bit real holds: a field of 23 implied decimals leaves
// the exact path to the general reader, and every way of writing 10^-23 gives the correctly
// rounded value.
TEST(FastNumericInput, TheFirstPowerOfTenBeyondTheExactOnes) {
  double d = 0;
  EXPECT_TRUE(ParseRealFieldFast("1", 22, d));
  EXPECT_EQ(d, 1e-22);
  EXPECT_FALSE(ParseRealFieldFast("1", 23, d));
  struct Case {
    std::string field;
    int decimals;
  };
  const Case cases[] = {
      {"1", 23}, {"0." + std::string(22, '0') + "1", 0}, {"1e-23", 0}, {"1.E-23", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + " d=" + std::to_string(c.decimals));
    d = 0;
    ASSERT_TRUE(ParseRealField(c.field, c.decimals, d));
    EXPECT_EQ(d, 1e-23);
    float f = 0;
    ASSERT_TRUE(ParseRealField(c.field, c.decimals, f));
    EXPECT_EQ(f, 1e-23f);
  }
}

TEST(FastNumericInput, RandomFieldsAsTheProgramWritesThemAndOthers) {
  std::mt19937 random(11);
  char text[64];
  for (int i = 0; i < 40000; ++i) {
    // F12.6 fields of 32-bit values with at most seven significant digits, and of arbitrary
    // eight- to eleven-digit values.
    const double micro = static_cast<double>(random() % 100000000000ull) * (i & 1 ? -1 : 1);
    std::snprintf(text, sizeof text, "%12.6f", micro / 1e6);
    ExpectReadsAsReference(text);
    const float seven = FloatAt(0x38000000u + random() % 0x0fc00000u);  // about 3e-5 to 98304
    std::string field;
    AppendReal(field, seven, 12, 6);
    ExpectReadsAsReference(field);
  }
  for (int i = 0; i < 20000; ++i) {
    // One to twenty digits with the point anywhere, blanks sprinkled in.
    const int digits = 1 + static_cast<int>(random() % 20);
    const int point = static_cast<int>(random() % (digits + 1));
    std::string field;
    if (random() % 3 == 0) field += "-";
    for (int k = 0; k <= digits; ++k) {
      if (k == point) field += '.';
      if (k < digits) field += static_cast<char>('0' + random() % 10);
      if (random() % 7 == 0) field += ' ';
    }
    ExpectReadsAsReference(field);
  }
}

}  // namespace
}  // namespace kestov
