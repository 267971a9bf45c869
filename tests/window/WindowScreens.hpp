// Expected screen pieces of the window dialogues for the grid most tests use: 20 N to 50 N,
// 131 W to 63 W, spacing 0.25 (273 columns, 121 rows). Each piece is the shown text of its
// records (carriage control dropped), every line followed by CR LF.
#pragma once

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "input/GridGeometry.hpp"
#include "io/Console.hpp"

namespace kestov::test {

inline GridGeometry StandardGrid() {
  GridGeometry grid;
  grid.xmin = -131.0f;
  grid.xmax = -63.0f;
  grid.ymin = 20.0f;
  grid.ymax = 50.0f;
  grid.dx = 0.25f;
  grid.dy = 0.25f;
  grid.nr = 121;
  grid.nc = 273;
  return grid;
}

// A grid as the input dialogue derives it: east and north edges from the counts and spacings.
inline GridGeometry MakeGeometry(float xmin, float dx, std::int32_t nc, float ymin, float dy,
                                 std::int32_t nr) {
  GridGeometry grid;
  grid.xmin = xmin;
  grid.dx = dx;
  grid.nc = nc;
  grid.xmax = static_cast<float>(static_cast<long double>(nc - 1) * dx + xmin);
  grid.ymin = ymin;
  grid.dy = dy;
  grid.nr = nr;
  grid.ymax = static_cast<float>(static_cast<long double>(nr - 1) * dy + ymin);
  return grid;
}

// Each line followed by CR LF: what a run of records shows once the next read (or the end of
// the run) has closed the last line.
inline std::string Shown(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// Runs a dialogue on a console fed with `keys` and returns everything it showed.
inline std::string RunOnConsole(const std::string& keys,
                                const std::function<void(Console&)>& dialogue) {
  std::istringstream keyboard(keys);
  std::ostringstream screen;
  Console console(keyboard, screen);
  dialogue(console);
  console.Finish();
  return screen.str();
}

inline const std::string kMinLat =
    Shown({"", "Enter the minimum latitude, north positive.", "The default value is:     20."});
inline const std::string kMaxLat =
    Shown({"", "Enter the maximum latitude, north positive.", "The default value is:     50."});
inline const std::string kLatBounds = Shown(
    {"", "*** ERROR *** ", "One or both of the values that you gave for the minimum and maximum",
     "latitudes are out of bounds!  For the input TERVAL grids",
     "the minimum and maximum latitudes (+N)  are:      20.     50."});
inline const std::string kLatOrderBuffered =
    Shown({"", "*** ERROR *** ", "The minimum latitude given is greater than the maximum!",
           "For the input TERVAL grids",
           "the minimum and maximum latitudes (+N)  are:      20.     50."});
inline const std::string kLatOrderRounded =
    Shown({"", "*** ERROR *** ", "The minimum latitude given is not less than the maximum!",
           "For the input TERVAL grids",
           "the minimum and maximum latitudes (+N)  are:      20.     50."});

inline const std::string kMinLon = Shown(
    {"", "Enter the minimum longitude, west longitude positive.", "The default value is:     63."});
inline const std::string kMaxLonRounded = Shown(
    {"", "Enter the maximum longitude, west longitude positive.", "The default value is:    131."});
inline const std::string kMaxLonBuffered =
    Shown({"", "Enter the maximum longitude, west longitude positive.",
           "The (buffered) difference between the minimum and maximum longitudes",
           "must be at least  6 degrees.  The default value is:    131."});
inline const std::string kLonBounds = Shown(
    {"", "*** ERROR *** ", "One or both of the values that you gave for the minimum and maximum",
     "longitudes are out of bounds!  For the input TERVAL grids",
     "the minimum and maximum longitudes (+W)  are:      63.    131."});
inline const std::string kLonOrderBuffered =
    Shown({"", "*** ERROR *** ", "The minimum longitude given is greater than the maximum!",
           "For the input TERVAL grids",
           "the minimum and maximum longitudes (+W)  are:      63.    131."});
inline const std::string kLonOrderRounded =
    Shown({"", "*** ERROR *** ", "The minimum longitude given is not less than the maximum!",
           "For the input TERVAL grids",
           "the minimum and maximum longitudes (+W)  are:      63.    131."});
inline const std::string kLonWidth = Shown(
    {"", "*** ERROR *** ", "The difference between the minimum and maximum longitudes MUST be at",
     "least  6 degrees.  For the input TERVAL grids",
     "the minimum and maximum longitudes (+W)  are:      63.    131."});

inline std::string NotANumber(std::string_view value) {
  std::string line = "'";
  line.append(value);
  line.append("' is not a number.  Enter the value in decimal degrees.");
  return Shown({"", "*** ERROR *** ", line});
}

}  // namespace kestov::test
