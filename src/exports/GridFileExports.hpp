// NTv2 and PROJ GeoTIFF files written from an NTv2 or GeoTIFF input, each sub-grid (or a window
// of one) in the input's own 64-bit positions, so that nothing is narrowed on the way: an NTv2
// file of several sub-grids in the input's order with their PARENTs (in the input's byte order
// when it is NTv2, its descriptive header fields kept), or a GeoTIFF of one image per sub-grid
// with grid_name and parent_grid_name, as PROJ reads nested grids. The shifts and accuracies are
// copied bit for bit (GeoTIFF longitudes negated exactly, positive east).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "output/WindowWriters.hpp"

namespace kestov {

// The part of one sub-grid to write: rows and columns, 0-based from the south and the west,
// inclusive. `keepParent` false writes it as a grid at the top.
struct SubGridPart {
  std::size_t index = 0;
  std::int64_t firstRow = 0, lastRow = 0;
  std::int64_t firstColumn = 0, lastColumn = 0;
  bool keepParent = true;
};

// The whole of a sub-grid, its parent kept.
SubGridPart WholeSubGrid(const GridFileFacts& facts, std::size_t index);

// The grid-file exports of the NTv2 and GeoTIFF rows (GridFileExporter,
// gridfiles/FormsAndKinds.hpp): write the parts as one file on outLat (the file takes its name when
// the channel is closed); `inputName` names the input in messages. A row that cannot be read, a
// sub-grid of more nodes than NTv2 counts, or a failed write ends the run.
void ExportNtv2GridFile(ShiftGridFile& file, std::string_view inputName,
                        std::span<const SubGridPart> parts, Channels& channels,
                        std::string_view outName, const ExportOptions& options,
                        RowProgress* progress);
void ExportGeoTiffGridFile(ShiftGridFile& file, std::string_view inputName,
                           std::span<const SubGridPart> parts, Channels& channels,
                           std::string_view outName, const ExportOptions& options,
                           RowProgress* progress);

}  // namespace kestov
