#include "textrec/EditInput.hpp"

#include <charconv>
#include <limits>

namespace kestov {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIgnored(char c) { return c == ' ' || c == '\t'; }

// The field reduced to a canonical decimal text "[-]digits[e[-]exp]" that std::from_chars reads
// as one correctly rounded conversion. magnitude10 is the power of ten of the leading
// significant digit (for telling overflow from underflow); zero is flagged separately.
struct CanonicalReal {
  char text[96];
  int length = 0;
  bool negative = false;
  bool isZero = true;
  long magnitude10 = 0;
};

constexpr int kMaxSignificant = 40;  // digits beyond these are kept only as "some non-zero digit"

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

}  // namespace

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

bool ParseRealField(std::string_view field, int decimals, float& value) {
  return ParseReal(field, decimals, value);
}

bool ParseRealField(std::string_view field, int decimals, double& value) {
  return ParseReal(field, decimals, value);
}

}  // namespace kestov
