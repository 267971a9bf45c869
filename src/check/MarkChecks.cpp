/*
 * Moves each mark forward through the grid set and turns every one that no sub-grid holds, or that
 * lands too far from its published place, into a warning, in the order of the marks.
 */
#include "check/MarkChecks.hpp"

#include <charconv>
#include <cmath>

#include "geodesy/ShiftToMetres.hpp"

namespace kestov {
namespace {

std::string Number(double value, int decimals) {
  char text[64];
  // to_chars writes no terminating null, so the returned end bounds the string.
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string Place(double lat, double lon) {
  // Nine decimals of a degree are about 0.1 mm of latitude, matching the four decimals given for
  // metres.
  return Number(lat, 9) + " N, " + Number(lon, 9) + " E";
}

}  // namespace

std::vector<CheckFinding> CheckMarks(const PointShifts& shifts, std::span<const SurveyMark> marks,
                                     double tolerance) {
  std::vector<CheckFinding> findings;
  for (const SurveyMark& m : marks) {
    const ShiftedPoint p = shifts.Forward(m.lat, m.lon);
    const std::string named = "mark on line " + std::to_string(m.line) +
                              (m.label.empty() ? std::string() : " (" + m.label + ")") + ", " +
                              Place(m.lat, m.lon);
    CheckFinding f;
    f.severity = Severity::kWarning;
    f.code = "mark";
    if (!p.inside) {
      f.message = named + ": no sub-grid holds it";
      findings.push_back(std::move(f));
      continue;
    }
    // The difference as a shift at the published place, then its horizontal size.
    const ShiftMetres apart =
        ShiftToMetres(m.latOut, m.lonOut, (p.lat - m.latOut) * 3600.0, (p.lon - m.lonOut) * 3600.0);
    // A latitude 0.0000001 degree off goes in as 0.00036 seconds of arc and comes out as about
    // 0.011 m north.
    const double metres = std::hypot(double{apart.north}, double{apart.alongParallel});
    // A distance equal to the tolerance still passes.
    if (!(metres > tolerance)) continue;
    // Set only once a sub-grid is known to hold the mark: otherwise p.grid is its default 0, which
    // would name the first sub-grid.
    f.subGrid = p.grid;
    f.message = named + ": moved to " + Place(p.lat, p.lon) + ", " + Number(metres, 4) +
                " m from its published " + Place(m.latOut, m.lonOut) + " (tolerance " +
                Number(tolerance, 4) + " m)";
    findings.push_back(std::move(f));
  }
  return findings;
}

}  // namespace kestov
