#include "window/DegreesText.hpp"

#include <cmath>
#include <cstdio>

namespace kestov {

std::string DegreesText(double value, bool latitude) {
  if (std::fabs(value) < 1e-9) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::fabs(value));
  std::string shown = text;
  shown += latitude ? (value > 0 ? " N" : " S") : (value > 0 ? " E" : " W");
  return shown;
}

std::string EdgesText(double south, double north, double west, double east) {
  return DegreesText(south, true) + ".." + DegreesText(north, true) + ", " +
         DegreesText(west, false) + ".." + DegreesText(east, false);
}

}  // namespace kestov
