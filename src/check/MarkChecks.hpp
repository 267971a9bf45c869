// Survey marks as a gate before a grid is published: each mark's published coordinates against
// its coordinates moved through the grid set, as kestov at moves them (PointShifts).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "apply/PointShifts.hpp"
#include "check/GridChecks.hpp"

namespace kestov {

// One mark: where it is in the grid's source datum and where it is published in the target.
struct SurveyMark {
  std::int64_t line = 0;  // of the marks file, 1-based
  double lat = 0;         // degrees, north-positive
  double lon = 0;         // degrees, east-positive
  double latOut = 0;      // the published coordinates, degrees
  double lonOut = 0;
  std::string label;  // what follows the four numbers on its line, as it stands
};

// A "mark" warning for each mark whose moved position lies more than `tolerance` metres
// (horizontally, on GRS 80) from its published one, or that no sub-grid holds.
std::vector<CheckFinding> CheckMarks(const PointShifts& shifts, std::span<const SurveyMark> marks,
                                     double tolerance);

}  // namespace kestov
