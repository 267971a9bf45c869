#include "window/DegreesText.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::string LimitsText(float south, float north, float west, float east) {
  return WithLetter(south, true) + ".." + WithLetter(north, true) + ", " + WithLetter(west, false) +
         ".." + WithLetter(east, false);
}

std::string NodeDecimalText(double value) {
  if (!std::isfinite(value)) return DecimalText(static_cast<float>(value));
  if (value == 0.0) return "0";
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
