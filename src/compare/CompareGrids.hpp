// Two grids compared at the nodes of the first: node by node where the nodes coincide, B
// interpolated bilinearly at A's nodes elsewhere. One pass over A's rows with B's rows read
// alongside; the memory is that of a few rows of each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "io/Progress.hpp"

namespace kestov {

class PointShifts;

// One grid of the comparison, whatever its form: the sub-grid's lattice (node positions by
// SubGrid::Latitude and Longitude) and its rows, in the one convention of inputs.
struct ComparedGrid {
  const SubGrid& lattice;
  RowSource& rows;
};

// Positions closer than this are one node (degrees).
inline constexpr double kSameNodeDegrees = 1e-9;

// A's nodes taken: rows and columns, 0-based, inclusive.
struct NodeRange {
  std::int64_t firstRow = 0, lastRow = -1;
  std::int64_t firstColumn = 0, lastColumn = -1;
  std::int64_t Rows() const { return lastRow - firstRow + 1; }
  std::int64_t Columns() const { return lastColumn - firstColumn + 1; }
};

NodeRange AllNodes(const SubGrid& lattice);

// True when both lattices have the same node positions (within kSameNodeDegrees).
bool SameLattice(const SubGrid& a, const SubGrid& b);

// How many of A's nodes in `nodes` lie inside B's lattice: the nodes the comparison compares.
std::int64_t NodesInsideB(const SubGrid& a, const NodeRange& nodes, const SubGrid& b);

struct CompareRequest {
  NodeRange nodes;       // A's nodes to compare
  double tolerance = 0;  // seconds of arc; a difference larger than this counts
  // The tolerance is metres instead: a node counts when the horizontal size of its difference
  // (metres on GRS 80) is larger, a component when its own metres are.
  bool toleranceInMetres = false;
  // Compare the accuracies of both shifts too, where both grids hold them.
  bool accuracies = true;
};

// The differences B - A of one component.
struct AxisDifferences {
  std::int64_t nodes = 0;   // nodes where A and B both hold numbers
  std::int64_t beyond = 0;  // nodes differing by more than the tolerance, or where only one of
                            // the two holds a number (or they hold different infinities)
  // The node of the largest |B - A| (the first such node, rows south to north, each row west to
  // east), when `nodes` > 0.
  struct Largest {
    double difference = 0;  // B - A, seconds of arc
    float metres = 0;       // the same in metres on GRS 80 at the node
    double latitude = 0;    // the node, degrees, north-positive
    double longitude = 0;   // degrees, east-positive
    std::int64_t row = 0;   // in A, 0-based from the south
    std::int64_t column = 0;
    double a = 0;  // A's value, seconds of arc
    double b = 0;  // B's value (interpolated where its nodes differ)
  };
  std::optional<Largest> largest;
  double mean = 0;        // seconds of arc
  double rms = 0;         // root mean square, seconds of arc
  double meanMetres = 0;  // of the differences in metres on GRS 80, each at its node
  double rmsMetres = 0;
};

// A relation between the two grids that explains their differences: B's values of one
// component times `factor` are A's (within the tolerance and the rounding of B's unit).
struct Finding {
  bool latitude = false;  // the component: latitude or longitude shifts
  double factor = 1;
  std::string text;  // as the output says it
};

// The horizontal size of the differences, metres on GRS 80: the distance of the two shift
// differences taken as north and east components at the node.
struct HorizontalDifferences {
  std::int64_t nodes = 0;  // nodes where both components' differences are numbers
  struct Largest {
    double metres = 0;
    double latitude = 0;   // the node, degrees, north-positive
    double longitude = 0;  // degrees, east-positive
    std::int64_t row = 0;  // in A, 0-based from the south
    std::int64_t column = 0;
  };
  std::optional<Largest> largest;  // the first of the largest, when `nodes` > 0
  double rms = 0;                  // root mean square, metres
};

struct GridComparison {
  bool sameLattice = false;
  NodeRange nodes;             // A's nodes taken
  std::int64_t compared = 0;   // nodes of A inside B
  std::int64_t outside = 0;    // nodes of A outside B, not compared
  std::int64_t notNumber = 0;  // compared nodes where A or B holds a NaN or an infinity
  std::int64_t beyond = 0;     // compared nodes where either component counts as beyond
  AxisDifferences latitude;
  AxisDifferences longitude;
  HorizontalDifferences horizontal;
  std::vector<Finding> findings;
  // The accuracies of both shifts (seconds of arc), compared where both grids hold them; a
  // node whose accuracies differ beyond the tolerance is counted in accuracyBeyond.
  bool accuracies = false;
  AxisDifferences latitudeAccuracy;
  AxisDifferences longitudeAccuracy;
  std::int64_t accuracyBeyond = 0;
  // B a whole set (CompareWithSet): the compared nodes that each of its sub-grids gave, in the
  // order of the set.
  std::vector<std::int64_t> subGridNodes;
  bool Differs() const { return beyond > 0 || accuracyBeyond > 0; }
};

// One row of A's nodes as compared, for a picture or a check: column by column of the nodes
// taken, B's values at the node (interpolated where the nodes differ) and the differences B - A
// in seconds of arc; outside B (`inside` 0) B's values are NaN, and a difference is NaN there
// and where A or B holds no number.
struct DifferenceRow {
  std::int64_t row = 0;  // in A, 0-based from the south
  std::span<const std::uint8_t> inside;
  std::span<const double> bLat;
  std::span<const double> bLon;
  std::span<const float> lat;
  std::span<const float> lon;
};
using DifferenceRowSink = std::function<void(const DifferenceRow&)>;

// Compares B with A at A's nodes in `request.nodes`: reads those rows of A once, and B's rows
// from the first one it needs to the last, once. A row that cannot be read ends the run.
GridComparison CompareGrids(const ComparedGrid& a, const ComparedGrid& b,
                            const CompareRequest& request, RowProgress* progress = nullptr,
                            const DifferenceRowSink& sink = nullptr);

// Compares B, a whole set of `subGrids` sub-grids applied as PROJ applies it, with A at A's
// nodes in `request.nodes`: at each node B's shift from the sub-grid that PROJ chooses there
// (PointShifts::At), A's value taken as PROJ would hold it (PointShifts::AsHeld), so that equal
// values compare equal. A node that no sub-grid holds is outside B. Accuracies are not
// compared (PROJ applies none); `subGridNodes` counts the nodes of each sub-grid.
GridComparison CompareWithSet(const ComparedGrid& a, const PointShifts& b, std::size_t subGrids,
                              const CompareRequest& request, RowProgress* progress = nullptr,
                              const DifferenceRowSink& sink = nullptr);

}  // namespace kestov
