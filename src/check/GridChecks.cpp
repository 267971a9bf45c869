#include "check/GridChecks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "geodesy/ShiftToMetres.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// A shift larger than this (0.1 degree) moves no coordinate of any datum the grids relate.
constexpr double kImplausible = 360;
// The least distance (seconds of arc) by which a spike stands outside its neighbours' range.
constexpr double kSpikeFloor = 0.05;
// How far, as a part of a spacing, an edge may stand from a node and still be on it.
constexpr double kOnNode = 1e-6;

std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Quoted(const SubGrid& g) { return QuotedBytes(g.name); }

std::string EdgesText(const SubGrid& g) {
  return Number(g.south) + ".." + Number(g.north) + " N, " + Number(g.west) + ".." +
         Number(g.east) + " E";
}

// How many spacings `offset` is, and whether that is a whole number.
bool WholeSteps(double offset, double spacing) {
  const double steps = offset / spacing;
  return std::fabs(steps - std::round(steps)) <= kOnNode;
}

bool Inside(const SubGrid& inner, const SubGrid& outer) {
  const double dy = outer.latSpacing * kOnNode;
  const double dx = outer.lonSpacing * kOnNode;
  return inner.south >= outer.south - dy && inner.north <= outer.north + dy &&
         inner.west >= outer.west - dx && inner.east <= outer.east + dx;
}

bool Overlap(const SubGrid& a, const SubGrid& b) {
  return a.south < b.north && b.south < a.north && a.west < b.east && b.west < a.east;
}

// A node's finding, with its place in degrees.
CheckFinding AtNode(Severity severity, const char* code, std::size_t subGrid, const SubGrid& g,
                    std::int64_t row, std::int64_t column, const std::string& what) {
  CheckFinding f = MakeFinding(
      severity, code, subGrid,
      what + " at row " + std::to_string(row) + ", column " + std::to_string(column) + " (" +
          Number(g.south + static_cast<double>(row - 1) * g.latSpacing) + " N, " +
          Number(g.west + static_cast<double>(column - 1) * g.lonSpacing) + " E)");
  f.row = row;
  f.column = column;
  return f;
}

// What one pass over a sub-grid's rows keeps of each component.
struct NodeCounts {
  std::int64_t notFinite = 0;
  std::optional<std::pair<std::int64_t, std::int64_t>> firstNotFinite;
  double largest = 0;  // magnitude of the largest finite shift
  std::pair<std::int64_t, std::int64_t> largestAt{};
};

// The bilinear value of a component of `g` at a place given in rows and columns from its first
// node (0-based, fractional), from the rows `below` and `above` that bracket it.
double Bilinear(std::span<const float> below, std::span<const float> above, double fy, double x) {
  const auto column = static_cast<std::size_t>(
      std::clamp(std::floor(x), 0.0, static_cast<double>(below.size() - 1)));
  const std::size_t next = std::min(column + 1, below.size() - 1);
  const double fx = x - static_cast<double>(column);
  return (1 - fx) * (1 - fy) * below[column] + fx * (1 - fy) * below[next] +
         (1 - fx) * fy * above[column] + fx * fy * above[next];
}

}  // namespace

CheckFinding MakeFinding(Severity severity, const char* code, std::optional<std::size_t> subGrid,
                         std::string message) {
  CheckFinding f;
  f.severity = severity;
  f.code = code;
  f.subGrid = subGrid;
  f.message = std::move(message);
  return f;
}

bool IsSpike(float value, std::span<const float> neighbours) {
  if (!std::isfinite(value) || neighbours.size() < 2) return false;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (const float v : neighbours) {
    if (!std::isfinite(v)) return false;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Outside its neighbours' range by more than twice that range, and by more than a twentieth
  // of a second: a smooth field's nodes never stand so far out, whatever its gradient.
  const double margin = 2.0 * (static_cast<double>(high) - low) + kSpikeFloor;
  return value > high + margin || value < low - margin;
}

std::vector<CheckFinding> CheckStructure(std::span<const SubGrid> subGrids) {
  std::vector<CheckFinding> findings;
  const std::vector<std::optional<std::size_t>> parents = ParentsOf(subGrids);
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    const SubGrid& g = subGrids[i];
    if (!(g.latSpacing > 0) || !(g.lonSpacing > 0) || !(g.south < g.north) || !(g.west < g.east)) {
      findings.push_back(MakeFinding(Severity::kError, "extent", i,
                                     "edges " + EdgesText(g) + " with spacings " +
                                         Number(g.latSpacing) + " and " + Number(g.lonSpacing) +
                                         " enclose no lattice"));
    } else if (!WholeSteps(g.north - g.south, g.latSpacing) ||
               !WholeSteps(g.east - g.west, g.lonSpacing)) {
      findings.push_back(
          MakeFinding(Severity::kError, "extent", i,
                      "edges " + EdgesText(g) + " are not a whole number of spacings (" +
                          Number(g.latSpacing) + ", " + Number(g.lonSpacing) + ") apart"));
    }
    for (std::size_t k = 0; k < i; ++k) {
      if (subGrids[k].name == g.name) {
        findings.push_back(MakeFinding(
            Severity::kError, "duplicate-name", i,
            "the name " + Quoted(g) + " is also that of sub-grid " + std::to_string(k + 1)));
        break;
      }
    }
    if (!g.parent.empty() && !parents[i]) {
      findings.push_back(
          MakeFinding(Severity::kError, "unknown-parent", i,
                      "its parent " + QuotedBytes(g.parent) +
                          " is no earlier sub-grid (PROJ takes it as a grid at the top)"));
    }
    if (!parents[i]) continue;
    const SubGrid& p = subGrids[*parents[i]];
    if (!Inside(g, p)) {
      findings.push_back(MakeFinding(Severity::kError, "child-outside-parent", i,
                                     "its edges " + EdgesText(g) +
                                         " reach beyond those of its parent " + Quoted(p) + ", " +
                                         EdgesText(p)));
    } else if (!WholeSteps(g.south - p.south, p.latSpacing) ||
               !WholeSteps(g.north - p.south, p.latSpacing) ||
               !WholeSteps(g.west - p.west, p.lonSpacing) ||
               !WholeSteps(g.east - p.west, p.lonSpacing)) {
      findings.push_back(MakeFinding(
          Severity::kWarning, "child-off-lattice", i,
          "its edges " + EdgesText(g) + " do not all fall on nodes of its parent " + Quoted(p)));
    }
  }
  // Siblings (and grids at the top) that overlap: PROJ applies the first in file order there.
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (parents[k] != parents[i] || !Overlap(subGrids[k], subGrids[i])) continue;
      findings.push_back(
          MakeFinding(Severity::kWarning, "siblings-overlap", i,
                      Quoted(subGrids[i]) + " overlaps " + Quoted(subGrids[k]) +
                          ", which comes first and which PROJ applies where both hold a "
                          "point"));
    }
  }
  return findings;
}

std::optional<BorderJump> ChildBorderJump(GridInput& input, std::size_t i) {
  const std::span<const SubGrid> subGrids = input.subGrids();
  const std::optional<std::size_t> parentIndex = ParentsOf(subGrids)[i];
  if (!parentIndex) return std::nullopt;
  const SubGrid& child = subGrids[i];
  const SubGrid& parent = subGrids[*parentIndex];
  if (!Inside(child, parent) || child.rows < 1 || child.columns < 1) return std::nullopt;
  const auto cw = static_cast<std::size_t>(child.columns);
  const auto pw = static_cast<std::size_t>(parent.columns);
  // The child's rows, each with its border: all of the first and last, the ends of others.
  std::vector<float> lat(cw), lon(cw);
  // The parent's rows that bracket the child's, read as the child's rows need them.
  std::vector<float> below[2] = {std::vector<float>(pw), std::vector<float>(pw)};
  std::vector<float> above[2] = {std::vector<float>(pw), std::vector<float>(pw)};
  // The parent's rows held: `below` holds row heldLow (0-based), `above` heldHigh (the same row
  // at the parent's north edge, where the child's last rows may all fall).
  std::int64_t heldLow = -1, heldHigh = -1;
  RowSource& childRows = input.Rows(i);
  RowSource& parentRows = input.Rows(*parentIndex);
  childRows.Begin(1);
  BorderJump jump;
  double worst = -1;
  double squares = 0, squaredMillimetres = 0;
  for (std::int64_t r = 1; r <= child.rows; ++r) {
    childRows.ReadNext(lat, lon);
    const double latitude = child.south + static_cast<double>(r - 1) * child.latSpacing;
    const double y = (latitude - parent.south) / parent.latSpacing;
    const auto lowRow = static_cast<std::int64_t>(
        std::clamp(std::floor(y + kOnNode), 0.0, static_cast<double>(parent.rows - 1)));
    const std::int64_t highRow = std::min(lowRow + 1, parent.rows - 1);
    // Bring the parent's rows lowRow and highRow (0-based) into `below` and `above`.
    if (heldLow != lowRow || heldHigh != highRow) {
      parentRows.Begin(lowRow + 1);
      parentRows.ReadNext(below[0], below[1]);
      if (highRow != lowRow) {
        parentRows.ReadNext(above[0], above[1]);
      } else {
        above[0] = below[0];
        above[1] = below[1];
      }
      heldLow = lowRow;
      heldHigh = highRow;
    }
    const double fy = std::clamp(y - static_cast<double>(lowRow), 0.0, 1.0);
    const MetresFactors factors = RowFactors(latitude);
    const bool edgeRow = r == 1 || r == child.rows;
    for (std::size_t k = 0; k < cw; k += (edgeRow || cw == 1) ? 1 : cw - 1) {
      const double x = (child.west + static_cast<double>(k) * child.lonSpacing - parent.west) /
                       parent.lonSpacing;
      double differences[2] = {0, 0};
      bool finite = true;
      for (int c = 0; c < 2; ++c) {
        const double expected = Bilinear(below[c], above[c], fy, x);
        const double got = (c == 0 ? lat : lon)[k];
        const double difference = std::fabs(got - expected);
        differences[c] = difference;
        finite = finite && std::isfinite(difference);
        if (!(difference > worst) || !std::isfinite(difference)) continue;
        worst = difference;
        jump.worst =
            AtNode(Severity::kWarning, "seam", i, child, r, static_cast<std::int64_t>(k) + 1,
                   std::string(c == 0 ? "the latitude" : "the longitude") +
                       " shift differs from its parent " + Quoted(parent) + "'s by " +
                       Number(difference) + "\" (" + Number(got) + "\" against " +
                       Number(expected) + "\"), the largest on its border,");
      }
      if (!finite) continue;
      const ShiftMetres metres = ShiftToMetres(factors, differences[0], differences[1]);
      const double millimetres =
          1000 * std::hypot(double{metres.north}, double{metres.alongParallel});
      ++jump.nodes;
      squares += differences[0] * differences[0] + differences[1] * differences[1];
      squaredMillimetres += millimetres * millimetres;
      jump.largestMillimetres = std::max(jump.largestMillimetres, millimetres);
    }
  }
  jump.largest = std::max(worst, 0.0);
  if (jump.nodes > 0) {
    jump.rms = std::sqrt(squares / static_cast<double>(2 * jump.nodes));
    jump.rmsMillimetres = std::sqrt(squaredMillimetres / static_cast<double>(jump.nodes));
  }
  return jump;
}

std::vector<CheckFinding> CheckNodes(GridInput& input, const CheckSettings& settings) {
  std::vector<CheckFinding> findings;
  const std::span<const SubGrid> subGrids = input.subGrids();
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    const SubGrid& g = subGrids[i];
    const auto width = static_cast<std::size_t>(g.columns);
    if (width == 0 || g.rows <= 0) continue;
    // Three rows at a time (south, middle, north) of each component, for the spikes.
    std::vector<float> rows[2][3];
    for (auto& component : rows) {
      for (auto& row : component) row.resize(width);
    }
    NodeCounts counts[2];
    std::optional<CheckFinding> spike;
    // The accuracies of both shifts, where the sub-grid holds them.
    std::vector<float> accuracy[2];
    if (g.accuracies) {
      for (auto& values : accuracy) values.resize(width);
    }
    struct AccuracyFault {
      std::int64_t count = 0;
      std::tuple<std::int64_t, std::int64_t, float> first{};
    } notFiniteAccuracy, negativeAccuracy;
    RowSource& source = input.Rows(i);
    source.Begin(1);
    for (std::int64_t r = 1; r <= g.rows; ++r) {
      for (auto& component : rows) std::rotate(component, component + 1, component + 3);
      if (g.accuracies) {
        source.ReadNextWithAccuracies(rows[0][2], rows[1][2], accuracy[0], accuracy[1]);
        for (const std::vector<float>& values : accuracy) {
          for (std::size_t k = 0; k < width; ++k) {
            const float v = values[k];
            const bool bad = !std::isfinite(v) ? true : v < 0 && v != -1;
            if (!bad) continue;
            AccuracyFault& fault = !std::isfinite(v) ? notFiniteAccuracy : negativeAccuracy;
            if (fault.count++ == 0) fault.first = {r, static_cast<std::int64_t>(k) + 1, v};
          }
        }
      } else {
        source.ReadNext(rows[0][2], rows[1][2]);
      }
      for (int c = 0; c < 2; ++c) {
        const std::vector<float>& row = rows[c][2];
        for (std::size_t k = 0; k < width; ++k) {
          const float v = row[k];
          if (!std::isfinite(v)) {
            if (counts[c].notFinite++ == 0) {
              counts[c].firstNotFinite = {r, static_cast<std::int64_t>(k) + 1};
            }
          } else if (std::fabs(v) > counts[c].largest) {
            counts[c].largest = std::fabs(v);
            counts[c].largestAt = {r, static_cast<std::int64_t>(k) + 1};
          }
        }
        // The middle row, once the row north of it is read: each inner node against its eight
        // neighbours.
        if (r < 3 || spike || width < 3) continue;
        const std::vector<float>& s = rows[c][0];
        const std::vector<float>& m = rows[c][1];
        const std::vector<float>& n = rows[c][2];
        for (std::size_t k = 1; k + 1 < width; ++k) {
          // A spike stands more than 0.05" beyond both its west and east neighbours: nearly every
          // node is passed over by that alone.
          const double value = m[k];
          if (std::fabs(value - m[k - 1]) <= kSpikeFloor ||
              std::fabs(value - m[k + 1]) <= kSpikeFloor) {
            continue;
          }
          const float around[8] = {s[k - 1], s[k],     s[k + 1], m[k - 1],
                                   m[k + 1], n[k - 1], n[k],     n[k + 1]};
          if (!IsSpike(m[k], around)) continue;
          float low = around[0], high = around[0];
          for (const float v : around) low = std::min(low, v), high = std::max(high, v);
          spike = AtNode(Severity::kWarning, "spike", i, g, r - 1, static_cast<std::int64_t>(k) + 1,
                         std::string(c == 0 ? "latitude" : "longitude") + " shift " + Number(m[k]) +
                             "\" stands outside its neighbours' " + Number(low) + ".." +
                             Number(high) + "\"");
          break;
        }
      }
    }
    for (int c = 0; c < 2; ++c) {
      const char* what = c == 0 ? "latitude" : "longitude";
      if (counts[c].notFinite > 0) {
        const auto [row, column] = *counts[c].firstNotFinite;
        findings.push_back(AtNode(Severity::kError, "not-finite", i, g, row, column,
                                  std::to_string(counts[c].notFinite) + " " + what +
                                      " shifts are not finite numbers, the first"));
      }
      if (counts[c].largest > kImplausible) {
        const auto [row, column] = counts[c].largestAt;
        findings.push_back(AtNode(Severity::kWarning, "implausible", i, g, row, column,
                                  std::string("a ") + what + " shift of " +
                                      Number(counts[c].largest) + "\" (more than 0.1 degree)"));
      }
    }
    if (spike) findings.push_back(*spike);
    if (notFiniteAccuracy.count > 0) {
      const auto [row, column, value] = notFiniteAccuracy.first;
      findings.push_back(AtNode(Severity::kError, "not-finite", i, g, row, column,
                                std::to_string(notFiniteAccuracy.count) +
                                    " accuracies are not finite numbers, the first"));
    }
    if (negativeAccuracy.count > 0) {
      const auto [row, column, value] = negativeAccuracy.first;
      findings.push_back(AtNode(Severity::kWarning, "accuracy", i, g, row, column,
                                std::to_string(negativeAccuracy.count) +
                                    " accuracies are negative other than -1 (unknown), the "
                                    "first " +
                                    Number(value)));
    }
  }

  // Seams: each child's border nodes against its parent's bilinear value at the same place.
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    const std::optional<BorderJump> jump = ChildBorderJump(input, i);
    if (jump && jump->largest > settings.seamTolerance) findings.push_back(jump->worst);
  }
  return findings;
}

}  // namespace kestov
