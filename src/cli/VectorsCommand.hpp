// kestov plot --vectors: the picture of the horizontal shift as a move on the ground (its
// magnitude in metres as colour, arrows of its direction), of a sub-grid or of a whole set.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/CommandTable.hpp"
#include "cli/GridSets.hpp"
#include "cli/Requests.hpp"
#include "io/Channels.hpp"

namespace kestov::cli {

// Refuses (UsageError) the options --vectors cannot take, before any file is opened: --units
// seconds (the picture is in metres).
void CheckVectorsOptions(const std::string& units);

// Draws the vectors picture of `set` over the sub-grids and nodes that plot takes without
// --vectors: its sub-grid --subgrid (CommandWindowFor), else every sub-grid (SetWindowFor), each
// child over its parent; each sub-grid takes the nodes that cover --window (those that share no
// node with it are left out; a window that shares none with any is refused). `width` is refused
// (UsageError) below the smallest at which the picture's labels fit. Writes the picture, then
// (unless --quiet) the summary line on `err`.
void PlotVectorsOf(const Common& common, const GridSet& set, Channels& channels,
                   const PictureName& picture, int width, const std::optional<std::string>& title,
                   std::ostream& err);

}  // namespace kestov::cli
