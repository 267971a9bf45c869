#include "window/ExtractionWindow.hpp"

#include "input/HeaderCheck.hpp"

namespace kestov {

WindowNodes WindowNodePositions(const GridGeometry& geometry, const ExtractionWindow& window) {
  // Every index lies inside a grid whose far edges are finite, so each position is too.
  WindowNodes nodes;
  FarEdge(window.firstColumn, geometry.dx, geometry.xmin, nodes.west);
  FarEdge(window.lastColumn, geometry.dx, geometry.xmin, nodes.east);
  FarEdge(window.firstRow, geometry.dy, geometry.ymin, nodes.south);
  FarEdge(window.lastRow, geometry.dy, geometry.ymin, nodes.north);
  return nodes;
}

}  // namespace kestov
