/*
 * Turns latitudes and longitudes into display text with a hemisphere letter, and reads typed
 * degrees, minutes and seconds into decimal degrees. Floats go through DecimalText, which gives
 * the shortest digits that read back as the same float, while the Node functions work in doubles
 * and shorten further by tolerating a little rounding noise. Longitudes are brought to within half
 * a turn before they get a letter, except in LimitsText. The functions share no state.
 */
#include "window/DegreesText.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <system_error>

namespace kestov {

std::string DecimalText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0f) return "0";  // also -0
  // Fixed notation of the smallest float needs 47 digits after the point.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "NaN";
  return std::string(text, result.ptr);
}

float LongitudeWithinHalfTurn(float value) {
  // Exactly 180 and -180 stay as they are, and the negated test lets NaN through too. Beyond that,
  // 190 becomes -170 and 540 becomes 180; an infinity turns into NaN in fmod.
  if (!(std::fabs(value) > 180.0f)) return value;
  // fmod and the one turn added or taken are exact; the result holds no more bits than value.
  double turned = std::fmod(static_cast<double>(value), 360.0);
  if (turned > 180.0) turned -= 360.0;
  if (turned < -180.0) turned += 360.0;
  return static_cast<float>(turned);
}

namespace {

std::string WithLetter(float value, bool latitude) {
  if (value == 0.0f) return "0";
  std::string shown = DecimalText(std::fabs(value));
  // NaN fails every comparison, so without this return it would be labelled S or W.
  if (std::isnan(value)) return shown;
  shown += latitude ? (value > 0 ? " N" : " S") : (value > 0 ? " E" : " W");
  return shown;
}

}  // namespace

std::string DegreesText(float value, bool latitude) {
  return WithLetter(latitude ? value : LongitudeWithinHalfTurn(value), latitude);
}

std::string EdgesText(float south, float north, float west, float east) {
  return DegreesText(south, true) + ".." + DegreesText(north, true) + ", " +
         DegreesText(west, false) + ".." + DegreesText(east, false);
}

// Longitudes keep the turn they were given in: 190 reads "190 E" here but "170 W" in EdgesText.
std::string LimitsText(float south, float north, float west, float east) {
  return WithLetter(south, true) + ".." + WithLetter(north, true) + ", " + WithLetter(west, false) +
         ".." + WithLetter(east, false);
}

namespace {

// Reads a number of digits with an optional fraction at `text`, advancing it.
bool ReadPart(std::string_view& text, bool whole, double& value) {
  std::size_t n = 0;
  while (n < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[n])) || (!whole && text[n] == '.'))) {
    ++n;
  }
  if (n == 0) return false;
  const auto result = std::from_chars(text.data(), text.data() + n, value);
  // A run such as "1.2.3" passes the scan, but from_chars stops at the second point, so the end
  // check rejects it.
  if (result.ec != std::errc() || result.ptr != text.data() + n) return false;
  text.remove_prefix(n);
  return true;
}

// Takes one of `marks` off the front of `text`.
bool TakeMark(std::string_view& text, std::initializer_list<std::string_view> marks) {
  for (const std::string_view mark : marks) {
    if (text.starts_with(mark)) {
      text.remove_prefix(mark.size());
      return true;
    }
  }
  return false;
}

}  // namespace

// Takes no sign and sets no upper limit on the degrees. "12:30:15" gives 12 + 30/60 + 15/3600,
// about 12.50417.
std::optional<double> SexagesimalDegrees(std::string_view text) {
  double degrees = 0, minutes = 0, seconds = 0;
  if (!ReadPart(text, true, degrees)) return std::nullopt;
  if (!TakeMark(text, {"d", "D", "\u00B0", ":"})) return std::nullopt;
  if (text.empty()) return degrees;
  // Minutes take decimals only when no seconds follow.
  std::string_view rest = text;
  if (!ReadPart(rest, false, minutes)) return std::nullopt;
  const bool fraction =
      rest.size() < text.size() &&
      text.substr(0, text.size() - rest.size()).find('.') != std::string_view::npos;
  text = rest;
  const bool marked = TakeMark(text, {"'", "\u2032", ":"});
  if (!text.empty()) {
    // Seconds need whole minutes and a mark between the two: "12d30.5" is accepted, "12d30.5'15"
    // is not. The mark after the seconds is optional.
    if (fraction || !marked || !ReadPart(text, false, seconds)) return std::nullopt;
    TakeMark(text, {"\"", "\u2033", "''"});
    if (!text.empty()) return std::nullopt;
  }
  if (!(minutes < 60) || !(seconds < 60)) return std::nullopt;
  return degrees + minutes / 60 + seconds / 3600;
}

std::string NodeDecimalText(double value) {
  if (!std::isfinite(value)) return DecimalText(static_cast<float>(value));
  if (value == 0.0) return "0";
  // Four spacings between neighbouring doubles at this value. A computed 0.30000000000000004 is
  // therefore shown as 0.3, the first digit count whose text reads back within the slack.
  const double slack = 4 * std::fabs(std::nextafter(value, 0.0) - value);
  char text[64];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const double back = std::strtod(text, nullptr);
    if (std::fabs(back - value) <= slack) break;
  }
  // The same digits without an exponent.
  const auto result =
      std::to_chars(text, text + sizeof text, std::strtod(text, nullptr), std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string NodeDegreesText(double value, bool latitude) {
  if (!latitude && std::fabs(value) > 180.0) {
    value = std::fmod(value, 360.0);
    if (value > 180.0) value -= 360.0;
    if (value < -180.0) value += 360.0;
  }
  // Tested after the turn is removed, so a longitude of 360 also shows as a plain "0".
  if (value == 0.0) return "0";
  std::string shown = NodeDecimalText(std::fabs(value));
  if (std::isnan(value)) return shown;
  shown += latitude ? (value > 0 ? " N" : " S") : (value > 0 ? " E" : " W");
  return shown;
}

std::string NodeEdgesText(double south, double north, double west, double east) {
  return NodeDegreesText(south, true) + ".." + NodeDegreesText(north, true) + ", " +
         NodeDegreesText(west, false) + ".." + NodeDegreesText(east, false);
}

}  // namespace kestov
