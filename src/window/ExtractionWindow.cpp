#include "window/ExtractionWindow.hpp"

#include "input/HeaderCheck.hpp"

namespace kestov {

WindowNodes WindowNodePositions(const GridGeometry& geometry, const ExtractionWindow& window) {
  // Every index lies inside a grid whose far edges are finite, so each position is too.
  return {FarEdge(window.firstColumn, geometry.dx, geometry.xmin).value_or(0),
          FarEdge(window.lastColumn, geometry.dx, geometry.xmin).value_or(0),
          FarEdge(window.firstRow, geometry.dy, geometry.ymin).value_or(0),
          FarEdge(window.lastRow, geometry.dy, geometry.ymin).value_or(0)};
}

}  // namespace kestov
