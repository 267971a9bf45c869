#include "textrec/EditOutput.hpp"

#include <charconv>
#include <cmath>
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

void AppendReal(std::string& record, float value, int width, int decimals) {
  AppendRealGeneral(record, static_cast<double>(value), width, decimals, kFloatDigits);
}

void AppendReal(std::string& record, double value, int width, int decimals) {
  AppendRealGeneral(record, value, width, decimals, kDoubleDigits);
}

}  // namespace kestov
