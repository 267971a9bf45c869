/*
 * Carries an export from its list of images to a finished output: one writer is made, then each
 * image's rows are read whole from their source, cut to the wanted columns and handed over.
 * PartExtent and NonFiniteNodes work from the same row and column ranges of an ExportImage. The
 * node check keeps only a count and the first place found, so Scan has to see the rows before
 * RefuseAny can judge them.
 */
#include "output/ExportImages.hpp"

#include <cmath>
#include <string>

#include "io/Fatal.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov {

LatticeExtent PartExtent(const LatticeExtent& e, const ExportImage& image) {
  const SubGridFacts& grid = image.grid;
  LatticeExtent out = e;
  // The stored edges are copied because an edge rebuilt from spacings can differ from them in its
  // last bits.
  out.south =
      image.firstRow == 0 ? e.south : e.south + static_cast<double>(image.firstRow) * e.latStep;
  // lastRow is inclusive, so no extra spacing is added: from south 40 with spacing 0.25, lastRow 8
  // gives north 42.
  out.north = image.lastRow == grid.rows - 1
                  ? e.north
                  : e.south + static_cast<double>(image.lastRow) * e.latStep;
  out.west =
      image.firstColumn == 0 ? e.west : e.west + static_cast<double>(image.firstColumn) * e.lonStep;
  out.east = image.lastColumn == grid.columns - 1
                 ? e.east
                 : e.west + static_cast<double>(image.lastColumn) * e.lonStep;
  return out;
}

void NonFiniteNodes::Scan(std::size_t image, std::int64_t row, std::span<const float> lat,
                          std::span<const float> lon, const ExportImages& images) {
  for (std::size_t k = 0; k < lat.size(); ++k) {
    // A node counts once, even when both its shifts are bad.
    if (std::isfinite(lat[k]) && std::isfinite(lon[k])) [[likely]]
      continue;
    if (count_++ == 0) {
      image_ = image;
      row_ = row;
      // k counts from the part's first column: k = 3 with firstColumn 10 is column 13, reported as
      // 14.
      column_ = images.images[image].firstColumn + static_cast<std::int64_t>(k);
    }
  }
}

void NonFiniteNodes::RefuseAny(const ExportImages& images, std::string_view title,
                               std::string_view outName) const {
  if (count_ == 0) return;
  const SubGridFacts& grid = images.images[image_].grid;
  std::string where;
  if (grid.name.empty()) {
    // A pair's window: the node's place on the pair's lattice, as its header's 32-bit reals
    // place it.
    const auto lat =
        static_cast<float>(grid.extent.south + static_cast<double>(row_) * grid.extent.latStep);
    const auto lon =
        static_cast<float>(grid.extent.west + static_cast<double>(column_) * grid.extent.lonStep);
    where = " of the window, the first at column " + std::to_string(column_ + 1) + ", row " +
            std::to_string(row_ + 1) + " of the pair: " + DegreesText(lat, true) + ", " +
            DegreesText(lon, false);
  } else {
    // A sub-grid's node in its own 64-bit position.
    const LatticeExtent d = ExtentInDegrees(grid);
    where = ", the first at column " + std::to_string(column_ + 1) + ", row " +
            std::to_string(row_ + 1) + " of sub-grid " + QuotedBytes(grid.name) + ": " +
            NodeDegreesText(d.south + static_cast<double>(row_) * d.latStep, true) + ", " +
            NodeDegreesText(d.west + static_cast<double>(column_) * d.lonStep, false);
  }
  FatalRefusal("refused '" + std::string(outName) +
               "': " + std::string(title == "NTv2" ? "an " : "a ") + std::string(title) +
               " file cannot hold shifts that are NaN or infinite (" + std::to_string(count_) +
               (count_ == 1 ? " node" : " nodes") + where +
               "); PROJ would interpolate them into its results");
}

// kind.writer and output.images must both be set, as neither is checked here; progress may be
// null.
void WriteImages(const OutputKindRow& kind, Channels& channels, const WindowOutput& output,
                 RowProgress* progress) {
  const std::unique_ptr<WindowWriter> writer = kind.writer(channels, output);
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;
  const std::vector<ExportImage>& images = output.images->images;
  for (std::size_t n = 0; n < images.size(); ++n) {
    const ExportImage& image = images[n];
    writer->BeginImage(n);
    // The buffers are taken after the source has found its first row (a binary pair claiming
    // huge rows in a small file fails there, before any allocation).
    image.rows->Begin(image.firstRow + 1);
    const auto width = static_cast<std::size_t>(image.grid.columns);
    const auto first = static_cast<std::size_t>(image.firstColumn);
    const auto count = static_cast<std::size_t>(image.Columns());
    lat.resize(width);
    lon.resize(width);
    // The buffers are reused between images, so an image without accuracies must shrink them to
    // nothing, or it would pass on the values of the one before.
    const std::size_t accuracies = image.grid.hasAccuracy ? width : 0;
    latAccuracy.resize(accuracies);
    lonAccuracy.resize(accuracies);
    // Reads follow on from Begin without naming a row, so each turn must read exactly once to keep
    // the row number true.
    for (std::int64_t row = image.firstRow; row <= image.lastRow; ++row) {
      if (accuracies > 0) {
        image.rows->ReadNextWithAccuracies(lat, lon, latAccuracy, lonAccuracy);
      } else {
        image.rows->ReadNext(lat, lon);
      }
      // An empty buffer gets an empty span, since subspan past its end is undefined. Columns 10 to
      // 19 of 100 give first 10, count 10.
      const auto part = [&](std::vector<float>& v) {
        return v.empty() ? std::span<float>() : std::span<float>(v).subspan(first, count);
      };
      writer->WriteImageRow(row, part(lat), part(lon), part(latAccuracy), part(lonAccuracy));
      if (progress != nullptr) progress->RowDone();
    }
  }
  writer->Finish();
}

}  // namespace kestov
