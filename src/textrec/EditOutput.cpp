#include "textrec/EditOutput.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "textrec/EditInput.hpp"

namespace kestov {
namespace {

void AppendAsterisks(std::string& record, int width) {
  record.append(static_cast<std::size_t>(width), '*');
}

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

void AppendRealGeneral(std::string& record, double value, int width, int decimals, int precision) {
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
    auto result =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 15);
    const char* end = result.ptr;
    const char* expMark =
        static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(end - sci)));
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
  const int needed = (negative && nonZero ? 1 : 0) +
                     (intDigits > 0 ? intDigits : (decimals == 0 ? 1 : 0)) + 1 + decimals;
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
// digits (n <= 7 for a 32-bit value, n <= 8 in the 64-bit domain below): at most 5e-10 resp.
// 5e-9. Rounding y and rounding D16 x 10^s to an integer therefore agree unless the fraction of
// y lies within that distance of one half (the pre-rounding could carry it across) or of one
// (the pre-rounding could reach the next power of ten and move the kept place). The paths give
// up in both windows, with a margin of 2^-26 resp. 2^-23 of the fraction, which is wider. An
// exact half is decided directly: y = K + 1/2 means |x| has at most 9 significant digits, so D16
// is |x| itself and the general algorithm rounds it up too. A value that the general algorithm
// writes as zero because no digit reaches the d-th decimal has y < 0.1, so K = 0 here as well.

namespace {

constexpr int kMaxFastDecimals = 6;  // d of the fields the fast paths build
constexpr int kMinFastWidth = 4;

constexpr std::uint64_t kPowersOfTen[] = {1ull,      10ull,      100ull,      1000ull,     10000ull,
                                          100000ull, 1000000ull, 10000000ull, 100000000ull};
constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
constexpr double kDoublePowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

bool FastFieldShape(int width, int decimals) {
  return decimals >= 0 && decimals <= kMaxFastDecimals && width >= kMinFastWidth;
}

// K and s of a 32-bit value (see above): the value is K x 10^-s after rounding, K <= 10^7,
// 0 <= s <= D. False when the general algorithm must decide.
template <int D>
[[gnu::always_inline]] inline bool ScaleFloat(float value, std::uint32_t& k, int& s) {
  static_assert(D >= 0 && D <= kMaxFastDecimals);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitudeBits = bits & 0x7fffffffu;
  // |x| < 10^7; not a number and the infinities have larger patterns and fail here as well.
  if (magnitudeBits >= std::bit_cast<std::uint32_t>(1e7f)) return false;
  // s = D while the value has at most 7 - D digits before the point, else 7 minus that count.
  s = D;
  if (magnitudeBits >= std::bit_cast<std::uint32_t>(kFloatPowersOfTen[kFloatDigits - D])) {
    int above = 0;
    for (int p = kFloatDigits - D + 1; p < kFloatDigits; ++p) {
      above += magnitudeBits >= std::bit_cast<std::uint32_t>(kFloatPowersOfTen[p]) ? 1 : 0;
    }
    s = D - 1 - above;
  }
  // |x| = m x 2^-shift exactly (shift >= 0, as |x| < 2^24); y = m x 10^s x 2^-shift < 10^7.
  const std::uint32_t biased = magnitudeBits >> 23;
  const std::uint64_t m = (magnitudeBits & 0x7fffffu) | (biased != 0 ? 0x800000u : 0u);
  int shift = 150 - static_cast<int>(biased != 0 ? biased : 1);
  std::uint64_t a = m * kPowersOfTen[s];  // < 2^24 x 10^6 < 2^44
  // Below 2^44 x 2^-64, y is shown as zero (zero itself too): a = 0 rounds the same way.
  if (shift > 63) {
    a = 0;
    shift = 63;
  }
  const std::uint64_t one = std::uint64_t{1} << shift;
  const std::uint64_t half = one >> 1;
  const std::uint64_t margin = one >> 26;
  // K = y rounded half away from zero; `low` is the fraction of y + 1/2, so that the windows
  // around one half (y's fraction within the margin of 1/2, but not 1/2 itself) and below one
  // (within the margin under the next integer) are: low in (0, margin] or [one - margin, one),
  // resp. low in [half - margin, half).
  const std::uint64_t rounded = a + half;
  const std::uint64_t low = rounded & (one - 1);
  const std::uint64_t aroundZero = (low + margin) & (one - 1);
  const bool nearHalf = aroundZero <= 2 * margin && aroundZero != margin;
  const bool nearOne = low - (half - margin) < margin;
  if (nearHalf || nearOne) return false;
  k = static_cast<std::uint32_t>(rounded >> shift);
  return true;
}

// K of a 64-bit value, with s = d (see above). False when the general algorithm must decide.
[[gnu::always_inline]] inline bool ScaleDouble(double value, int decimals, std::uint32_t& k) {
  constexpr int kMaxKept = 8;  // digits up to the d-th decimal covered by this path
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t biased = (bits >> 52) & 0x7ffu;
  if (biased == 0x7ffu) return false;
  // |x| < 10^(8 - d): at most 8 digits up to the d-th decimal, fewer than 16, so s = d.
  if (!(std::fabs(value) < kDoublePowersOfTen[kMaxKept - decimals])) return false;
  const std::uint64_t mantissaBits = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased != 0 ? mantissaBits | (std::uint64_t{1} << 52) : mantissaBits;
  // |x| = m x 2^-shift with shift >= 26, as |x| < 10^8 < 2^27.
  const int shift = biased != 0 ? 1075 - static_cast<int>(biased) : 1074;
  using Wide = unsigned __int128;
  const Wide a = Wide{m} * kPowersOfTen[decimals];  // < 2^53 x 10^6 < 2^73
  k = 0;
  if (shift < 100) {
    const Wide one = Wide{1} << shift;
    const Wide fraction = a & (one - 1);
    const Wide half = one >> 1;
    const Wide margin = one >> 23;
    const Wide fromHalf = fraction > half ? fraction - half : half - fraction;
    if ((fromHalf != 0 && fromHalf <= margin) || one - fraction <= margin) return false;
    k = static_cast<std::uint32_t>(a >> shift) + (fraction >= half ? 1u : 0u);
  }
  // else y < 2^73 x 2^-100: shown as zero
  return k < kPowersOfTen[kMaxKept];  // not when rounded up to 10^8
}

// Field characters are assembled in 64-bit words, the first character in the lowest byte, and
// stored with whole-word writes: building them byte by byte and copying them on would make the
// processor wait for each copy to see the bytes just stored.
constexpr std::uint64_t kEightZeros = 0x3030303030303030ull;

// The lowest n bytes of a word set, 0 <= n <= 8 (two shifts, so that n = 8 needs no branch).
constexpr std::uint64_t LowBytes(int n) { return ~((~std::uint64_t{0} << (4 * n)) << (4 * n)); }

// The eight decimal digits of v < 10^8, zero-padded, as characters: the first digit in the lowest
// byte. Four-digit halves, then two-digit quarters, then digits, all lanes at once; the
// multiply-and-shift quotients are exact for the lane values (below 10^4, resp. 100).
std::uint64_t EightDigits(std::uint64_t v) {
  const std::uint64_t high = (v * 109951163) >> 40;  // v / 10000, exact for v < 4.9 x 10^8
  const std::uint64_t low = v - high * 10000;
  std::uint64_t y = high | (low << 32);
  std::uint64_t t = ((y * 10486) >> 20) & 0x0000007f0000007full;  // lanes / 100
  y = t | ((y - t * 100) << 16);
  t = ((y * 103) >> 10) & 0x000f000f000f000full;  // lanes / 10
  y = t | ((y - t * 10) << 8);
  return y + kEightZeros;
}

// What turns the zero-padded 16 characters of a field into its final text: 0x10 off each of the
// first b bytes (the '0's that become blanks), and 3 off byte b when there is a minus sign there
// ('0' becomes '-'). Entry 2b + sign, b <= 15.
struct FieldEdit {
  std::uint64_t middle;
  std::uint64_t last;
};

constexpr auto kFieldEdits = [] {
  std::array<FieldEdit, 32> edits{};
  for (int b = 0; b < 16; ++b) {
    for (int sign = 0; sign < 2; ++sign) {
      std::uint64_t bytes[2] = {0, 0};
      for (int i = 0; i < b; ++i) bytes[i / 8] |= std::uint64_t{0x10} << (8 * (i % 8));
      if (sign != 0) bytes[b / 8] |= std::uint64_t{'0' - '-'} << (8 * (b % 8));
      edits[static_cast<std::size_t>(2 * b + sign)] = {bytes[0], bytes[1]};
    }
  }
  return edits;
}();

// Writes out[0 .. width) with the Fw.D field of the integer n read with D decimals
// (n = K x 10^(D - s) < 10^14): no sign when n is 0, no digit before the point when the integer
// part is 0 and D > 0, asterisks when too wide. width >= 4.
// kBelow10To8: n < 10^8 is known where it is called.
template <int D, bool kBelow10To8 = false>
[[gnu::always_inline]] inline void WriteWithDecimals(char* out, bool negative, std::uint64_t n,
                                                     int width) {
  static_assert(D >= 0 && D <= kMaxFastDecimals);
  // The 16 characters that end the field, all digits of n zero-padded with the point among them:
  // `middle` the first eight, `last` the last eight ('.' and the D decimals at its end).
  std::uint64_t lowDigits;
  std::uint64_t highDigits = kEightZeros;
  if (kBelow10To8 || n < 100000000) [[likely]] {
    lowDigits = EightDigits(n);
  } else {
    const std::uint64_t high = n / 100000000;
    lowDigits = EightDigits(n - high * 100000000);
    highDigits = EightDigits(high);
  }
  constexpr int kPoint = 7 - D;  // byte of the point in `last`
  std::uint64_t last = ((lowDigits >> 8) & LowBytes(kPoint)) |
                       (std::uint64_t{'.'} << (8 * kPoint)) | (lowDigits & ~LowBytes(kPoint + 1));
  std::uint64_t middle = (highDigits >> 8) | (lowDigits << 56);
  // Padding zeros in front of the first significant digit become blanks, up to the point, or up
  // to the last digit before it for d = 0 (that zero stays); the sign takes the last of them.
  // A blank is a '0' less 0x10 and the minus sign a '0' less 3: both are subtracted in place,
  // byte by byte without borrows, the amounts taken from a table.
  const int leadingZeros = middle != kEightZeros ? std::countr_zero(middle ^ kEightZeros) >> 3
                                                 : 8 + (std::countr_zero(last ^ kEightZeros) >> 3);
  constexpr int kMostBlanks = 8 + kPoint - (D == 0 ? 1 : 0);
  const int sign = negative && n != 0 ? 1 : 0;
  const int blanks = (leadingZeros < kMostBlanks ? leadingZeros : kMostBlanks) - sign;
  if (16 - blanks > width) [[unlikely]] {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  const FieldEdit& edit = kFieldEdits[2 * blanks + sign];
  middle -= edit.middle;
  last -= edit.last;
  if (width > 16) [[unlikely]] {
    std::memset(out, ' ', static_cast<std::size_t>(width - 16));
    out += width - 16;
    width = 16;
  }
  // The field is the last `width` of the 16 characters: two overlapping stores cover it, of
  // eight characters each when it is wider than eight, else of four.
  if (width > 8) [[likely]] {
    const std::uint64_t head =
        width == 16 ? middle : (middle >> (8 * (16 - width))) | (last << (8 * (width - 8)));
    std::memcpy(out, &head, 8);
    std::memcpy(out + width - 8, &last, 8);
  } else {
    const auto head = static_cast<std::uint32_t>(last >> (8 * (8 - width)));
    const auto tail = static_cast<std::uint32_t>(last >> 32);
    std::memcpy(out, &head, 4);
    std::memcpy(out + width - 4, &tail, 4);
  }
}

// The field of a 32-bit value with D decimals into out[0 .. width), width >= 4; false (nothing
// written) when the general algorithm must decide.
template <int D>
[[gnu::always_inline]] inline bool FormatFloat(char* out, float value, int width) {
  std::uint32_t k = 0;
  int s = D;
  if (!ScaleFloat<D>(value, k, s)) return false;
  if (s == D) [[likely]] {
    WriteWithDecimals<D, true>(out, std::signbit(value), k, width);  // K <= 10^7
  } else {
    WriteWithDecimals<D>(out, std::signbit(value), std::uint64_t{k} * kPowersOfTen[D - s], width);
  }
  return true;
}

// The field of a 64-bit value with D decimals likewise.
template <int D>
[[gnu::always_inline]] inline bool FormatDouble(char* out, double value, int width) {
  std::uint32_t k = 0;
  if (!ScaleDouble(value, D, k)) return false;
  WriteWithDecimals<D>(out, std::signbit(value), k, width);
  return true;
}

// Calls body.template operator()<D>() for D = decimals, 0 <= decimals <= 6.
template <typename Body>
[[gnu::always_inline]] inline auto WithDecimals(int decimals, Body&& body) {
  switch (decimals) {
    case 0:
      return body.template operator()<0>();
    case 1:
      return body.template operator()<1>();
    case 2:
      return body.template operator()<2>();
    case 3:
      return body.template operator()<3>();
    case 4:
      return body.template operator()<4>();
    case 5:
      return body.template operator()<5>();
    default:
      return body.template operator()<6>();
  }
}

// The field of a value into out[0 .. width), or false (nothing written); any width and d.
[[gnu::always_inline]] inline bool FormatFast(char* out, float value, int width, int decimals) {
  // F12.6, the field of every value in the grid text files, has a copy with the width fixed.
  if (width == 12 && decimals == 6) [[likely]]
    return FormatFloat<6>(out, value, 12);
  if (!FastFieldShape(width, decimals)) return false;
  return WithDecimals(decimals, [&]<int D>() { return FormatFloat<D>(out, value, width); });
}

[[gnu::always_inline]] inline bool FormatFast(char* out, double value, int width, int decimals) {
  if (!FastFieldShape(width, decimals)) return false;
  return WithDecimals(decimals, [&]<int D>() { return FormatDouble<D>(out, value, width); });
}

// The field of one value appended to the record, or nothing and false. A field of ordinary width
// is built aside and appended in one piece: the record grows once, by its final characters.
template <typename Real>
[[gnu::always_inline]] inline bool AppendFast(std::string& record, Real value, int width,
                                              int decimals) {
  const auto w = static_cast<std::size_t>(width);
  char field[32];
  if (w <= sizeof field) {
    if (!FormatFast(field, value, width, decimals)) return false;
    record.append(field, w);
    return true;
  }
  const std::size_t start = record.size();
  record.append(w, ' ');
  if (FormatFast(record.data() + start, value, width, decimals)) return true;
  record.resize(start);
  return false;
}

}  // namespace

bool AppendRealFast(std::string& record, float value, int width, int decimals) {
  return AppendFast(record, value, width, decimals);
}

bool AppendRealFast(std::string& record, double value, int width, int decimals) {
  return AppendFast(record, value, width, decimals);
}

void AppendReal(std::string& record, float value, int width, int decimals) {
  if (width == 12 && decimals == 6) [[likely]] {
    // F12.6 in place here: no further call on the way to the record.
    char field[16];
    if (FormatFloat<6>(field, value, 12)) [[likely]] {
      record.append(field, 12);
      return;
    }
  } else if (AppendRealFast(record, value, width, decimals)) {
    return;
  }
  AppendRealGeneral(record, static_cast<double>(value), width, decimals, kFloatDigits);
}

void AppendReal(std::string& record, double value, int width, int decimals) {
  if (AppendRealFast(record, value, width, decimals)) return;
  AppendRealGeneral(record, value, width, decimals, kDoubleDigits);
}

void AppendReals(std::string& record, std::span<const float> values, int width, int decimals) {
  if (values.empty()) return;
  if (width <= 0) {
    for (const float v : values) AppendReal(record, v, width, decimals);
    return;
  }
  const std::size_t start = record.size();
  record.append(values.size() * static_cast<std::size_t>(width), ' ');
  char* out = record.data() + start;
  const auto fallBack = [&](char* field, float v) {
    // Rare: the general algorithm writes the field elsewhere, and it is copied into place.
    thread_local std::string general;
    general.clear();
    AppendRealGeneral(general, static_cast<double>(v), width, decimals, kFloatDigits);
    std::memcpy(field, general.data(), static_cast<std::size_t>(width));
  };
  if (!FastFieldShape(width, decimals)) {
    for (const float v : values) {
      fallBack(out, v);
      out += width;
    }
    return;
  }
  // The field shape is decided once for the whole run of values.
  if (width == 12 && decimals == 6) {
    for (const float v : values) {
      if (!FormatFloat<6>(out, v, 12)) [[unlikely]]
        fallBack(out, v);
      out += 12;
    }
    return;
  }
  WithDecimals(decimals, [&]<int D>() {
    for (const float v : values) {
      if (!FormatFloat<D>(out, v, width)) [[unlikely]]
        fallBack(out, v);
      out += width;
    }
  });
}

namespace {

// Fixed-point text of the value with its 0 before the point dropped ("-0.5" -> "-.5").
std::size_t DropLeadingZero(char* text, std::size_t size) {
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  if (size > sign + 1 && text[sign] == '0' && text[sign + 1] == '.') {
    std::memmove(text + sign, text + sign + 1, size - sign - 1);
    return size - 1;
  }
  return size;
}

}  // namespace

void AppendRealReadBack(std::string& record, float value, int width, int decimals) {
  const std::size_t start = record.size();
  AppendReal(record, value, width, decimals);
  if (!std::isfinite(value)) return;
  float back = 0;
  const std::string_view field = std::string_view(record).substr(start);
  if (ParseRealField(field, decimals, back) && back == value) return;

  std::array<char, 96> text{};
  char* const end = text.data() + text.size();
  auto result = std::to_chars(text.data(), end, value, std::chars_format::fixed);
  std::size_t size = static_cast<std::size_t>(result.ptr - text.data());
  std::size_t point = std::string_view(text.data(), size).find('.');
  if (point == std::string_view::npos) {
    text[size] = '.';
    point = size++;
  }
  while (size - point - 1 < static_cast<std::size_t>(decimals)) text[size++] = '0';
  const int shownDecimals = static_cast<int>(size - point - 1);
  size = DropLeadingZero(text.data(), size);
  // Too wide: the most decimals the field has room for, rounded from the exact value.
  for (int fewer = shownDecimals - 1; size > static_cast<std::size_t>(width); --fewer) {
    if (fewer < 0) return;  // Fw.d's text (asterisks) stands
    result = std::to_chars(text.data(), end, static_cast<double>(value), std::chars_format::fixed,
                           fewer);
    size = DropLeadingZero(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
  }
  record.resize(start);
  record.append(static_cast<std::size_t>(width) - size, ' ');
  record.append(text.data(), size);
}

}  // namespace kestov
