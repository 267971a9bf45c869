// What the exports (NTv2, PROJ GeoTIFF) write: a list of images, each a part of one sub-grid
// read through its row source in the sub-grid's own 64-bit positions, nothing narrowed. A pair's
// window is a list of one; a grid file gives its sub-grids whole, in its order with their
// parents, or a window of one. One writer per format takes the list (the row's writer, made
// with WindowOutput::images), and one pass (WriteImages) reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridInput.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "output/WindowWriters.hpp"

namespace kestov {

struct ExportImage {
  RowSource* rows = nullptr;  // the sub-grid's rows, read whole
  // The sub-grid as its header holds it: its name (empty: the export's own, a pair's), parent,
  // extent in the unit of its form, counts, whether it holds accuracies, NTv2 dates.
  SubGridFacts grid;
  // The part written: rows and columns, 0-based from the south and the west, inclusive.
  std::int64_t firstRow = 0, lastRow = 0;
  std::int64_t firstColumn = 0, lastColumn = 0;
  bool keepParent = true;  // false: written as a grid at the top
  std::int64_t Rows() const { return lastRow - firstRow + 1; }
  std::int64_t Columns() const { return lastColumn - firstColumn + 1; }
};

struct ExportImages {
  std::vector<ExportImage> images;       // a parent before its children
  std::optional<Ntv2Overview> overview;  // an NTv2 input's, which its NTv2 export keeps
  int crsCode = 0;  // a GeoTIFF input's geodetic CRS, where the options name none
  // The CRSs the input states (SourceCrsOf, TargetCrsOf), where the options name none: an
  // export without a code states a user-defined CRS on the ellipsoid of their axes.
  std::optional<StatedCrs> sourceCrs;
  std::optional<StatedCrs> targetCrs;
  std::optional<GgxfHeader> ggxf;  // a GGXF input's header, which its GGXF export keeps
  std::string inputName;           // the input as the command line names it
};

// The extent of an image's part in the unit of `whole` (the sub-grid's extent in that unit):
// the stored value where the part reaches the sub-grid's edge, else that edge plus whole
// spacings in 64 bits.
LatticeExtent PartExtent(const LatticeExtent& whole, const ExportImage& image);

// Nodes whose shifts are NaN or infinite, counted as the rows are written: PROJ would
// interpolate them into its results without a word ("nan" near them), so an export that holds
// one is refused when its last row is in, and its unfinished file removed (no file takes the
// output's name).
class NonFiniteNodes {
 public:
  // Row `row` (0-based in the sub-grid) of image `image`, its columns from the part's first.
  void Scan(std::size_t image, std::int64_t row, std::span<const float> lat,
            std::span<const float> lon, const ExportImages& images);
  // Ends the run when a node was counted, naming the first: by its sub-grid, or for a pair's
  // window (an image without a name) by its place on the pair.
  void RefuseAny(const ExportImages& images, std::string_view title,
                 std::string_view outName) const;

 private:
  std::int64_t count_ = 0;
  std::size_t image_ = 0;
  std::int64_t row_ = 0, column_ = 0;  // 0-based in the sub-grid
};

// The pass of the exports: the kind's writer made for `output` (whose `images` are given), then
// each image's rows south to north, with their accuracies where it holds them, then Finish.
void WriteImages(const OutputKindRow& kind, Channels& channels, const WindowOutput& output,
                 RowProgress* progress);

}  // namespace kestov
