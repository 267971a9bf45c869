#include "textrec/EditInput.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace kestov {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIgnored(char c) { return c == ' ' || c == '\t'; }

// The field reduced to a canonical decimal text "[-]digits[e[-]exp]" that std::from_chars reads
// as one correctly rounded conversion. magnitude10 is the power of ten of the leading
// significant digit (for telling overflow from underflow); zero is flagged separately.
// Digits beyond these are kept only as "some non-zero digit". A halfway point between two
// neighbouring 64-bit (or 32-bit) reals has at most 767 significant digits, so none lies between
// the kept digits and the whole field's value: both round to the same real.
constexpr int kMaxSignificant = 800;

struct CanonicalReal {
  char text[kMaxSignificant + 32];
  int length = 0;
  bool negative = false;
  bool isZero = true;
  long magnitude10 = 0;
};

bool Canonicalise(std::string_view field, int decimals, CanonicalReal& out) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  auto skip = [&] {
    while (i < n && IsIgnored(field[i])) ++i;
  };
  skip();
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    out.negative = field[i] == '-';
    ++i;
  }
  // Mantissa: digits with at most one point.
  char sig[kMaxSignificant + 1];
  int sigCount = 0;
  bool sticky = false;  // a non-zero digit was dropped beyond kMaxSignificant
  long pointShift = 0;  // power of ten applied to the integer formed by the kept digits
  bool seenPoint = false;
  bool anyDigit = false;
  long intDigitsDropped = 0;
  for (;;) {
    skip();
    if (i >= n) break;
    const char c = field[i];
    if (IsDigit(c)) {
      anyDigit = true;
      if (sigCount == 0 && c == '0') {
        // leading zero: contributes nothing but its place
      } else if (sigCount < kMaxSignificant) {
        sig[sigCount++] = c;
        if (seenPoint) --pointShift;
      } else {
        if (c != '0') sticky = true;
        if (!seenPoint) ++intDigitsDropped;
      }
      if (sigCount == 0 && seenPoint) --pointShift;
      ++i;
    } else if (c == '.') {
      if (seenPoint) return false;
      seenPoint = true;
      ++i;
    } else {
      break;
    }
  }
  pointShift += intDigitsDropped;
  // Exponent.
  long exponent = 0;
  if (i < n) {
    const char c = field[i];
    bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (!letter && c != '+' && c != '-') return false;
    if (!anyDigit && !seenPoint) return false;  // an exponent needs a mantissa in front
    if (letter) ++i;
    skip();
    bool expNegative = false;
    if (i < n && (field[i] == '+' || field[i] == '-')) {
      expNegative = field[i] == '-';
      ++i;
    }
    bool expDigit = false;
    for (;;) {
      skip();
      if (i >= n || !IsDigit(field[i])) break;
      expDigit = true;
      if (exponent < 100000000) exponent = exponent * 10 + (field[i] - '0');
      ++i;
    }
    if (!expDigit) return false;
    skip();
    if (i < n) return false;
    if (expNegative) exponent = -exponent;
  }
  if (!seenPoint) {
    // Implied decimals: the last d digits of a field without a point are decimals.
    pointShift -= decimals;
  }
  if (sigCount == 0) {
    out.isZero = true;
    out.length = 0;
    return true;
  }
  out.isZero = false;
  if (sticky && sigCount < kMaxSignificant + 1) {
    // A dropped non-zero digit only matters for ties; a trailing 1 keeps it in the rounding.
    sig[sigCount++] = '1';
    --pointShift;
  }
  const long totalExp = exponent + pointShift;
  out.magnitude10 = totalExp + sigCount - 1;
  int len = 0;
  if (out.negative) out.text[len++] = '-';
  for (int k = 0; k < sigCount; ++k) out.text[len++] = sig[k];
  out.text[len++] = 'e';
  auto r = std::to_chars(out.text + len, out.text + sizeof out.text, totalExp);
  out.length = static_cast<int>(r.ptr - out.text);
  return true;
}

template <typename Real>
bool ParseReal(std::string_view field, int decimals, Real& value) {
  CanonicalReal c;
  if (!Canonicalise(field, decimals, c)) return false;
  if (c.isZero) {
    value = Real(0);
    return true;
  }
  Real parsed{};
  auto r = std::from_chars(c.text, c.text + c.length, parsed, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) {
    if (c.magnitude10 < 0) {  // too small for the type: the nearest value is zero
      value = c.negative ? -Real(0) : Real(0);
      return true;
    }
    return false;
  }
  if (r.ec != std::errc()) return false;
  value = parsed;
  return true;
}

// ---------------------------------------------------------------------------- exact fast path

// A plain field as an integer mantissa and a power of ten: value = +-mantissa x 10^exponent10.
struct PlainDecimal {
  std::uint64_t mantissa = 0;
  int exponent10 = 0;
  bool negative = false;
};

constexpr int kMaxPlainDigits = 19;  // digits that always fit 64 bits

// Scans the form the grid files hold: blanks, an optional sign, digits, an optional point and
// digits, blanks. False for anything else (blanks between the digits, tabs, an exponent, a comma,
// more than 19 digits, malformed text): the general reader handles those and rejects the
// malformed ones.
bool ScanPlainDecimal(std::string_view field, int decimals, PlainDecimal& out) {
  const char* p = field.data();
  const char* const end = p + field.size();
  // Appends the digits from p on to the mantissa; returns where they stop.
  auto digitsFrom = [end](const char* q, std::uint64_t& m) {
    for (; q != end; ++q) {
      const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
      if (digit > 9) break;
      m = m * 10 + digit;
    }
    return q;
  };
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // Too many digits wrap the mantissa; the count below then refuses the field.
  std::uint64_t mantissa = 0;
  const char* const digits = p;
  p = digitsFrom(p, mantissa);
  int digitCount = static_cast<int>(p - digits);
  int exponent10 = -decimals;  // without a point the last d digits are decimals
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = digitsFrom(p, mantissa);
    exponent10 = -static_cast<int>(p - fraction);
    digitCount -= exponent10;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end || digitCount > kMaxPlainDigits) return false;
  out.mantissa = mantissa;
  out.exponent10 = exponent10;
  out.negative = negative;
  return true;
}

// Powers of ten that a 64-bit real holds exactly (10^22 = 2^22 x 5^22, and 5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;

// mantissa x 10^exponent10 as the correctly rounded 64-bit real, when one multiplication or
// division of two exact 64-bit reals gives it (both operands exact, IEEE rounds the one
// operation to nearest); false otherwise.
bool ExactDouble(const PlainDecimal& d, double& result) {
  if (d.mantissa > kMaxExactMantissa || d.exponent10 < -22 || d.exponent10 > 22) return false;
  const double m = static_cast<double>(d.mantissa);
  result =
      d.exponent10 < 0 ? m / kExactPowersOfTen[-d.exponent10] : m * kExactPowersOfTen[d.exponent10];
  return true;
}

}  // namespace

bool ParseRealFieldFast(std::string_view field, int decimals, double& value) {
  PlainDecimal d;
  double r = 0;
  if (!ScanPlainDecimal(field, decimals, d) || !ExactDouble(d, r)) return false;
  value = d.mantissa == 0 ? 0.0 : (d.negative ? -r : r);
  return true;
}

// The 32-bit value comes from the correctly rounded 64-bit one r = RN64(v), rounded once more,
// which is exact unless r is itself halfway between two 32-bit reals: every such halfway point
// has 25 significant bits and so is a 64-bit real; rounding to 64 bits is monotonic, so r lies
// strictly between the same two neighbouring halfway points as v and both round to the same
// 32-bit real. The range is safe: 10^-22 <= v < 2^53 x 10^22 keeps r among the normal 32-bit
// magnitudes. Only when r lands exactly on a halfway point (the low 29 of its 53 significand
// bits are 1 followed by zeros) does the general reader decide.
bool ParseRealFieldFast(std::string_view field, int decimals, float& value) {
  PlainDecimal d;
  double r = 0;
  if (!ScanPlainDecimal(field, decimals, d) || !ExactDouble(d, r)) return false;
  if (d.mantissa == 0) {
    value = 0.0f;
    return true;
  }
  constexpr std::uint64_t kLowBits = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  if ((std::bit_cast<std::uint64_t>(r) & kLowBits) == kHalfway) return false;
  const float f = static_cast<float>(r);
  value = d.negative ? -f : f;
  return true;
}

bool ParseIntegerField(std::string_view field, std::int32_t& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && IsIgnored(field[i])) ++i;
  bool negative = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    const char c = field[i];
    if (IsIgnored(c)) continue;
    if (!IsDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<std::int32_t>::max() ||
      signedValue < std::numeric_limits<std::int32_t>::min()) {
    return false;
  }
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

bool ParseRealFieldGeneral(std::string_view field, int decimals, float& value) {
  return ParseReal(field, decimals, value);
}

bool ParseRealFieldGeneral(std::string_view field, int decimals, double& value) {
  return ParseReal(field, decimals, value);
}

bool ParseRealField(std::string_view field, int decimals, float& value) {
  return ParseRealFieldFast(field, decimals, value) || ParseReal(field, decimals, value);
}

bool ParseRealField(std::string_view field, int decimals, double& value) {
  return ParseRealFieldFast(field, decimals, value) || ParseReal(field, decimals, value);
}

}  // namespace kestov
