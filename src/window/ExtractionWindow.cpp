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

WindowLattice WindowLatticePositions(const GridGeometry& geometry, const ExtractionWindow& window) {
  return {LatticePosition(geometry.xmin, geometry.dx, window.firstColumn),
          LatticePosition(geometry.xmin, geometry.dx, window.lastColumn),
          LatticePosition(geometry.ymin, geometry.dy, window.firstRow),
          LatticePosition(geometry.ymin, geometry.dy, window.lastRow)};
}

}  // namespace kestov
