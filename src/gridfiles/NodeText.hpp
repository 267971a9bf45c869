// Node values from text: one line per node, its position and shifts (and, where given, their
// accuracies) in columns that --columns names, separated by blanks, tabs or commas, `#` starting
// a comment, the lines in any order. The lattice is found from the positions' decimal text:
// spacings and edges are the 64-bit values nearest the decimals, every node on it is given
// exactly once. The grid is then one sub-grid behind the interface of grid files, in degrees,
// with no name of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// What a column of a line holds.
enum class NodeColumn {
  kSkip,          // "-": not read
  kLat,           // latitude of the node, decimal degrees, north-positive
  kLon,           // longitude of the node, decimal degrees, in the file's convention
  kDlat,          // latitude shift, seconds of arc, north-positive
  kDlon,          // longitude shift, seconds of arc, in the file's convention
  kDlatAccuracy,  // accuracy of the latitude shift, seconds of arc
  kDlonAccuracy,  // accuracy of the longitude shift, seconds of arc
};

struct NodeTextLayout {
  std::vector<NodeColumn> columns;  // one per field of a line, in order
  // The convention of the longitude and its shift: true east-positive, false west-positive.
  bool eastPositive = true;
};

// Reads --columns ("lat,lon,dlat,dlon[,dlat_acc,dlon_acc]" in any order, "-" for a column not
// read) into `columns`. Returns the reason it is refused, or an empty string: each of lat, lon,
// dlat and dlon named once, the two accuracies both or neither.
std::string ParseNodeColumns(std::string_view text, std::vector<NodeColumn>& columns);

// Reads the nodes of `bytes` laid out as `layout` says. On a refusal the file is null and the
// error names the line ("line 12: ...") and why: a field that is not a number, a line of the
// wrong number of fields, a node off the lattice, a node given twice, a node of the lattice no
// line gives, fewer than two rows or columns.
OpenedGridFile ReadNodeText(ByteSource& bytes, const NodeTextLayout& layout);

}  // namespace kestov
