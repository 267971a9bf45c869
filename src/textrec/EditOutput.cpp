#include "textrec/EditOutput.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestov {
namespace {

void AppendAsterisks(std::string& record, int width) { record.append(static_cast<std::size_t>(width), '*'); }

void AppendRightJustified(std::string& record, const char* text, int length, int width) {
  if (length > width) {
    AppendAsterisks(record, width);
    return;
  }
  record.append(static_cast<std::size_t>(width - length), ' ');
  record.append(text, static_cast<std::size_t>(length));
}

// Text of a value that is not a number: right-justified, asterisks when the field is narrower.
void AppendNonFinite(std::string& record, double value, int width) {
  const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  AppendRightJustified(record, text, static_cast<int>(std::strlen(text)), width);
}

}  // namespace

void AppendInteger(std::string& record, std::int32_t value, int width) {
  char buf[16];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  AppendRightJustified(record, buf, static_cast<int>(result.ptr - buf), width);
}

void AppendText(std::string& record, std::string_view text, int width) {
  if (width <= 0) {
    record.append(text);
    return;
  }
  const auto w = static_cast<std::size_t>(width);
  if (w >= text.size()) {
    record.append(w - text.size(), ' ');
    record.append(text);
  } else {
    record.append(text.substr(0, w));
  }
}

void AppendRealGeneral(std::string& record, double value, int width, int decimals,
                       int precision) {
  if (!std::isfinite(value)) {
    AppendNonFinite(record, value, width);
    return;
  }
  // digits[0..count) is the significant digit string D1 D2 ... Dk of |value| = 0.D1D2... x 10^e.
  char digits[32];
  int count = 0;
  int e = 0;
  const bool negative = std::signbit(value);
  if (value != 0.0) {
    char sci[40];
    // 15 digits after the point: 16 significant digits, rounded to nearest.
    auto result = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                std::chars_format::scientific, 15);
    const char* end = result.ptr;
    const char* expMark = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(end - sci)));
    digits[count++] = sci[0];
    for (const char* p = sci + 2; p < expMark; ++p) digits[count++] = *p;
    int exponent = 0;
    std::from_chars(expMark + (expMark[1] == '+' ? 2 : 1), end, exponent);
    e = exponent + 1;
    while (count > 1 && digits[count - 1] == '0') --count;
  }
  int t = e + decimals;
  if (value == 0.0 || t < 0) {
    count = 0;  // written as zero: no digit, no sign
    e = 0;
    t = decimals;
  }
  const int n = t < precision ? t : precision;
  if (count > n) {
    const bool roundUp = digits[n] >= '5';
    count = n;
    if (roundUp) {
      int i = count - 1;
      while (i >= 0 && digits[i] == '9') {
        digits[i] = '0';
        --i;
      }
      if (i >= 0) {
        ++digits[i];
      } else {
        // Carry past the first digit (or no digit kept): the string becomes 1 followed by zeros.
        digits[0] = '1';
        for (int k = 1; k <= count; ++k) digits[k] = '0';
        count += 1;
        e += 1;
      }
    }
  }
  bool nonZero = false;
  for (int i = 0; i < count; ++i) nonZero = nonZero || digits[i] != '0';

  char text[512];
  int len = 0;
  const int intDigits = e > 0 ? e : 0;
  const int needed = (negative && nonZero ? 1 : 0) + (intDigits > 0 ? intDigits : (decimals == 0 ? 1 : 0)) + 1 + decimals;
  if (needed > width || needed > static_cast<int>(sizeof text)) {
    AppendAsterisks(record, width);
    return;
  }
  if (negative && nonZero) text[len++] = '-';
  int next = 0;  // next digit of the string to write
  if (intDigits > 0) {
    for (int i = 0; i < intDigits; ++i) text[len++] = next < count ? digits[next++] : '0';
  } else if (decimals == 0) {
    text[len++] = '0';
  }
  text[len++] = '.';
  int leadingZeros = e < 0 ? -e : 0;
  for (int i = 0; i < decimals; ++i) {
    if (leadingZeros > 0) {
      text[len++] = '0';
      --leadingZeros;
    } else {
      text[len++] = next < count ? digits[next++] : '0';
    }
  }
  AppendRightJustified(record, text, len, width);
}

// ---------------------------------------------------------------------------- exact fast paths
//
// Both paths compute y = |x| x 10^s exactly, where 10^-s is the place of the last digit that the
// general algorithm keeps, and round y half away from zero to the integer K; the field is then K
// shown with s decimals and padded with zeros to d decimals.
//
// Why this matches the digit-string algorithm: that algorithm first rounds |x| to 16 significant
// digits (D16) and only then rounds at the kept place. D16 differs from |x| by at most half a unit
// of the 16th digit, which scaled by 10^s is at most 0.5 x 10^(n - 16), n being the count of kept
// digits (n <= 7 for a 32-bit value, n <= 9 in the 64-bit domain below): at most 5e-10 resp.
// 5e-8. Rounding y and rounding D16 x 10^s to an integer therefore agree unless the fraction of
// y lies within that distance of one half (the pre-rounding could carry it across) or of one
// (the pre-rounding could reach the next power of ten and move the kept place). The paths give
// up in both windows, with a margin of 2^-26 resp. 2^-23 of the fraction, which is wider. An
// exact half is decided directly: y = K + 1/2 means |x| has at most 11 significant digits, so D16
// is |x| itself and the general algorithm rounds it up too.

namespace {

constexpr std::uint64_t kPowersOfTen[] = {
    1ull,         10ull,         100ull,         1000ull,         10000ull,
    100000ull,    1000000ull,    10000000ull,    100000000ull,    1000000000ull};
constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
constexpr double kDoublePowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v backwards, ending just before `end`; returns the first one.
char* WriteDigitsBackwards(char* end, std::uint32_t v) {
  while (v >= 100) {
    const std::uint32_t pair = (v % 100) * 2;
    v /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (v >= 10) {
    *--end = kDigitPairs[v * 2 + 1];
    *--end = kDigitPairs[v * 2];
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// The field of the rounded value K x 10^-s (0 <= s <= decimals <= 9): no sign when K is 0, no
// digit before the point when the integer part is 0 and d > 0, asterisks when too wide.
void AppendScaled(std::string& record, bool negative, std::uint32_t k, int s, int width,
                  int decimals) {
  char text[40];
  char* const end = text + sizeof text;
  char* p = end - (decimals - s);
  std::memset(p, '0', static_cast<std::size_t>(decimals - s));
  const std::uint32_t scale = static_cast<std::uint32_t>(kPowersOfTen[s]);
  const std::uint32_t integerPart = k / scale;
  if (s > 0) {
    char* const fractionStart = p - s;
    char* q = WriteDigitsBackwards(p, k - integerPart * scale);
    while (q > fractionStart) *--q = '0';
    p = fractionStart;
  }
  *--p = '.';
  if (integerPart != 0) {
    p = WriteDigitsBackwards(p, integerPart);
  } else if (decimals == 0) {
    *--p = '0';
  }
  if (negative && k != 0) *--p = '-';
  AppendRightJustified(record, p, static_cast<int>(end - p), width);
}

}  // namespace

bool AppendRealFast(std::string& record, float value, int width, int decimals) {
  if (decimals < 0 || decimals > kFloatDigits) return false;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  if (biased == 0xffu) return false;  // not a number or infinite
  const float magnitude = std::fabs(value);
  if (!(magnitude < 1e7f)) return false;
  // s = d while the value has at most 7 - d digits before the point, else 7 minus that count.
  int s = decimals;
  if (magnitude >= kFloatPowersOfTen[kFloatDigits - decimals]) {
    int e = kFloatDigits - decimals + 1;
    while (magnitude >= kFloatPowersOfTen[e]) ++e;
    s = kFloatDigits - e;
  }
  // |x| = m x 2^q exactly; y = m x 10^s x 2^q < 10^7.
  const std::uint64_t m = biased != 0 ? (bits & 0x7fffffu) | 0x800000u : bits & 0x7fffffu;
  const int q = biased != 0 ? static_cast<int>(biased) - 150 : -149;
  const std::uint64_t a = m * kPowersOfTen[s];  // < 2^24 x 10^7 < 2^48
  std::uint32_t k = 0;
  if (q >= 0) {
    k = static_cast<std::uint32_t>(a << q);
  } else if (-q < 64) {
    const int shift = -q;
    const std::uint64_t one = std::uint64_t{1} << shift;
    const std::uint64_t fraction = a & (one - 1);
    const std::uint64_t half = one >> 1;
    const std::uint64_t margin = one >> 26;
    const std::uint64_t fromHalf = fraction > half ? fraction - half : half - fraction;
    if ((fromHalf != 0 && fromHalf <= margin) || one - fraction <= margin) return false;
    k = static_cast<std::uint32_t>(a >> shift) + (fraction >= half ? 1u : 0u);
  }
  // else y < 2^48 x 2^-64: shown as zero (zero itself lands here too)
  AppendScaled(record, (bits >> 31) != 0, k, s, width, decimals);
  return true;
}

bool AppendRealFast(std::string& record, double value, int width, int decimals) {
  constexpr int kMaxKept = 9;  // digits up to the d-th decimal covered by this path
  if (decimals < 0 || decimals > kMaxKept) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t biased = (bits >> 52) & 0x7ffu;
  if (biased == 0x7ffu) return false;
  // |x| < 10^(9 - d): at most 9 digits up to the d-th decimal, fewer than 16, so s = d.
  if (!(std::fabs(value) < kDoublePowersOfTen[kMaxKept - decimals])) return false;
  const std::uint64_t mantissaBits = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased != 0 ? mantissaBits | (std::uint64_t{1} << 52) : mantissaBits;
  const int q = biased != 0 ? static_cast<int>(biased) - 1075 : -1074;
  using Wide = unsigned __int128;
  const Wide a = Wide{m} * kPowersOfTen[decimals];  // < 2^53 x 10^9 < 2^83
  std::uint32_t k = 0;
  if (q >= 0) {
    k = static_cast<std::uint32_t>(a << q);  // y < 10^9
  } else if (-q < 100) {
    const int shift = -q;
    const Wide one = Wide{1} << shift;
    const Wide fraction = a & (one - 1);
    const Wide half = one >> 1;
    const Wide margin = one >> 23;
    const Wide fromHalf = fraction > half ? fraction - half : half - fraction;
    if ((fromHalf != 0 && fromHalf <= margin) || one - fraction <= margin) return false;
    k = static_cast<std::uint32_t>(a >> shift) + (fraction >= half ? 1u : 0u);
  }
  // else y < 2^83 x 2^-100: shown as zero
  AppendScaled(record, (bits >> 63) != 0, k, decimals, width, decimals);
  return true;
}

void AppendReal(std::string& record, float value, int width, int decimals) {
  if (AppendRealFast(record, value, width, decimals)) return;
  AppendRealGeneral(record, static_cast<double>(value), width, decimals, kFloatDigits);
}

void AppendReal(std::string& record, double value, int width, int decimals) {
  if (AppendRealFast(record, value, width, decimals)) return;
  AppendRealGeneral(record, value, width, decimals, kDoubleDigits);
}

}  // namespace kestov
