// The picture of any grid the readers accept, laid out and drawn on a surface in memory as
// `kestov plot` draws it: the layout from the window's extent, the cells sampled from the rows,
// the layout again with the panels' values, the smallest width, and the drawing. Nothing may
// crash or overflow, and the cells must keep the size they were sampled at.
//
// The first byte chooses: bits 0-2 the width (from 1 to 1600 pixels), bit 3 shifts in metres,
// bit 4 a window of the grid's rows and columns (the four bytes that follow), bit 7 the form.
// With bit 7
// clear the rest of the input is an NTv2 or GeoTIFF file, each sub-grid of it drawn in turn (its
// lattice held in 32-bit reals as a TERVAL pair holds it); with bit 7 set it is a TERVAL pair of
// its own: one byte each for the column and row counts, the four 32-bit reals of the edges and
// spacings (any bits), then the 32-bit values, latitude and longitude of each node in turn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/GridHeader.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "input/HeaderCheck.hpp"
#include "input/InputForms.hpp"
#include "picture/PlotPair.hpp"
#include "window/ChooseWindow.hpp"

namespace {

// Reads the input from `at` on; zeros once it runs out.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  float Real() {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= std::uint32_t{Byte()} << (8 * b);
    float v;
    std::memcpy(&v, &word, 4);
    return v;
  }
};

// Row r (1-based from the south) of the grid, both components, `nc` values each; false when the
// row cannot be read.
using ReadRow = std::function<bool(std::int32_t r, std::span<float> lat, std::span<float> lon)>;

// What the first bytes chose: the width, the units and the window (its bytes, when windowed).
struct Choice {
  int width = 0;
  bool metres = false;
  bool windowed = false;
  std::uint8_t window[4] = {};
};

// Draws the grid of this 32-bit header, when a TERVAL pair of it would be accepted.
void Plot(const kestov::GridHeader& header, const ReadRow& read, const Choice& choice) {
  const int width = choice.width;
  const bool metres = choice.metres;
  const kestov::InputFormRow& form =
      *kestov::FormRow(kestov::PairForms(), kestov::InputForm::kAscii);
  if (!kestov::HeaderProblem(header, header, form).empty()) return;
  // Rows of a few thousand nodes are enough to reach every part of the layout.
  if (header.nc > 4096 || std::int64_t{header.nc} * header.nr > (1 << 20)) return;
  kestov::InputPair pair;
  pair.identification = header.identification;
  pair.latIdentification = header.identification;
  kestov::GridGeometry& g = pair.geometry;
  g.nc = header.nc;
  g.nr = header.nr;
  g.xmin = header.xmin;
  g.dx = header.dx;
  g.ymin = header.ymin;
  g.dy = header.dy;
  g.xmax = kestov::FarEdge(g.nc, g.dx, g.xmin).value_or(g.xmin);
  g.ymax = kestov::FarEdge(g.nr, g.dy, g.ymin).value_or(g.ymin);
  kestov::ExtractionWindow w = kestov::WholeGridWindow(g);
  if (choice.windowed) {
    w.firstColumn = 1 + choice.window[0] % g.nc;
    w.lastColumn = w.firstColumn + choice.window[1] % (g.nc - w.firstColumn + 1);
    w.firstRow = 1 + choice.window[2] % g.nr;
    w.lastRow = w.firstRow + choice.window[3] % (g.nr - w.firstRow + 1);
  }
  const kestov::ShiftUnits units =
      metres ? kestov::ShiftUnits::kMetres : kestov::ShiftUnits::kArcSeconds;
  kestov::PlotContent content = kestov::PlotContentOf(pair, w, units);
  (void)kestov::SmallestPlotWidth(content);
  const kestov::PlotLayout sizes = kestov::ComputePlotLayout(content, width);
  const int pw = sizes.panels[0].width;
  const int ph = sizes.panels[0].height;
  if (pw < 0 || ph < 0 || std::int64_t{pw} * ph > (std::int64_t{1} << 24)) __builtin_trap();
  if (pw == 0 || ph == 0) return;  // nothing laid out: a window without extent
  const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
  const std::int32_t rows = w.lastRow - w.firstRow + 1;
  kestov::PlotSampler sampler(pw, ph, rows, columns);
  std::vector<float> lat(static_cast<std::size_t>(g.nc)), lon(lat.size());
  for (std::int32_t r = w.firstRow; r <= w.lastRow; ++r) {
    if (!read(r, lat, lon)) return;
    const auto first = static_cast<std::size_t>(w.firstColumn - 1);
    const std::span<float> wLat(lat.data() + first, static_cast<std::size_t>(columns));
    const std::span<float> wLon(lon.data() + first, static_cast<std::size_t>(columns));
    if (metres) kestov::RowToMetres(g.ymin, g.dy, r, wLat, wLon);
    sampler.AddRow(w.lastRow - r, wLat, wLon);
  }
  sampler.Finish();
  for (int panel = 0; panel < 2; ++panel) content.panels[panel] = sampler.panels[panel].range;
  const kestov::PlotLayout layout = kestov::ComputePlotLayout(content, width);
  // The cells were sampled at the size the values do not change.
  for (const kestov::PanelLayout& p : layout.panels) {
    if (p.width != pw || p.height != ph) __builtin_trap();
  }
  (void)kestov::DrawPlotInMemory(layout, sampler.panels, {});
}

// Each sub-grid of an NTv2 or GeoTIFF file in its 32-bit lattice.
void PlotGridFile(Reader& in, const Choice& choice) {
  const std::string_view bytes(reinterpret_cast<const char*>(in.data + in.at),
                               in.size - std::min(in.at, in.size));
  kestov::OpenedGridFile opened =
      kestov::OpenShiftGridFile(std::make_unique<kestov::MemoryBytes>(bytes));
  if (!opened.file) return;
  kestov::ShiftGridFile& file = *opened.file;
  const auto& grids = file.facts().subGrids;
  for (std::size_t k = 0; k < grids.size() && k < 4; ++k) {
    const kestov::SubGridFacts& grid = grids[k];
    if (grid.columns > std::numeric_limits<std::int32_t>::max() ||
        grid.rows > std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    const kestov::LatticeExtent d = kestov::ExtentInDegrees(grid);
    kestov::GridHeader header = kestov::ExtractedRegionHeader(
        static_cast<std::int32_t>(grid.columns), static_cast<std::int32_t>(grid.rows),
        static_cast<float>(d.west), static_cast<float>(d.lonStep), static_cast<float>(d.south),
        static_cast<float>(d.latStep));
    Plot(
        header,
        [&](std::int32_t r, std::span<float> lat, std::span<float> lon) {
          return file.ReadRow(k, r - 1, {lat, lon, {}, {}});
        },
        choice);
  }
}

// A TERVAL pair made from the input.
void PlotPairFromInput(Reader& in, const Choice& choice) {
  const std::int32_t nc = in.Byte() % 64 + 1;
  const std::int32_t nr = in.Byte() % 64 + 1;
  const float xmin = in.Real(), dx = in.Real(), ymin = in.Real(), dy = in.Real();
  const kestov::GridHeader header = kestov::ExtractedRegionHeader(nc, nr, xmin, dx, ymin, dy);
  std::vector<float> values(static_cast<std::size_t>(2 * nc * nr));
  for (float& v : values) v = in.Real();
  Plot(
      header,
      [&](std::int32_t r, std::span<float> lat, std::span<float> lon) {
        const float* row = values.data() + static_cast<std::size_t>(2 * nc * (r - 1));
        for (std::size_t k = 0; k < lat.size(); ++k) {
          lat[k] = row[2 * k];
          lon[k] = row[2 * k + 1];
        }
        return true;
      },
      choice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const int kWidths[] = {1, 60, 200, 320, 480, 640, 1000, 1600};
  const std::uint8_t first = data[0];
  Reader in{data, size, 1};
  Choice choice;
  choice.width = kWidths[first & 7];
  choice.metres = (first & 0x08) != 0;
  choice.windowed = (first & 0x10) != 0;
  if (choice.windowed) {
    for (std::uint8_t& b : choice.window) b = in.Byte();
  }
  if ((first & 0x80) != 0) {
    PlotPairFromInput(in, choice);
  } else {
    PlotGridFile(in, choice);
  }
  return 0;
}
