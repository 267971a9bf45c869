/*
 * Passes the rows of a window from a source to a visitor, links sub-grids to their parents by
 * name, and supplies unknown accuracies for sources without any. The pass calls Begin once, then
 * pairs each ReadNext with one Row call.
 */
#include "gridfiles/GridInput.hpp"

#include <algorithm>
#include <vector>

namespace kestov {

std::vector<std::optional<std::size_t>> ParentsOf(std::span<const SubGrid> subGrids) {
  std::vector<std::optional<std::size_t>> parents(subGrids.size());
  for (std::size_t i = 0; i < subGrids.size(); ++i) {
    if (subGrids[i].parent.empty()) continue;
    // Searching back from i - 1 finds the nearest earlier namesake; for i = 0 the loop body does
    // not run.
    for (std::size_t k = i; k-- > 0;) {
      if (subGrids[k].name == subGrids[i].parent) {
        parents[i] = k;
        break;
      }
    }
  }
  return parents;
}

void RowSource::ReadNextWithAccuracies(std::span<float> lat, std::span<float> lon,
                                       std::span<float> latAccuracy, std::span<float> lonAccuracy) {
  ReadNext(lat, lon);
  std::fill(latAccuracy.begin(), latAccuracy.end(), -1.0f);
  std::fill(lonAccuracy.begin(), lonAccuracy.end(), -1.0f);
}

void ForEachWindowRow(RowSource& source, const RowWindow& window, RowVisitor& visitor,
                      RowProgress* progress) {
  if (window.firstRow > window.lastRow) return;
  source.Begin(window.firstRow);
  const auto width = static_cast<std::size_t>(std::max<std::int64_t>(window.columns, 0));
  std::vector<float> lat(width);
  std::vector<float> lon(width);
  // Columns 3 to 5 of 10 give first = 2 and count = 3; the source still fills all 10.
  const auto first = static_cast<std::size_t>(window.firstColumn - 1);
  const auto count = static_cast<std::size_t>(window.lastColumn - window.firstColumn + 1);
  // Only a window of the whole width can be read into the visitor's own place.
  const bool wholeRows = first == 0 && count == width;
  for (std::int64_t row = window.firstRow; row <= window.lastRow; ++row) {
    const RowVisitor::Place place = wholeRows ? visitor.NextRowPlace(width) : RowVisitor::Place{};
    // Both spans must have the full width; an offer of another size falls back to the pass's own
    // buffers.
    if (place.lat.size() == width && place.lon.size() == width) {
      source.ReadNext(place.lat, place.lon);
      visitor.Row(row, place.lat, place.lon);
    } else {
      source.ReadNext(lat, lon);
      visitor.Row(row, std::span<float>(lat).subspan(first, count),
                  std::span<float>(lon).subspan(first, count));
    }
    if (progress != nullptr) progress->RowDone();
  }
}

}  // namespace kestov
