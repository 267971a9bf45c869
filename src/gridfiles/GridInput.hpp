// An input grid behind one interface, whatever its form: a grid set. A TERVAL pair opens as a
// set of one grid; an NTv2 or GeoTIFF file as the set of its sub-grids, in file order, each
// naming its parent. Callers never ask which form they hold: they read the facts of its
// sub-grids and take their rows through a RowSource, and the one pass over a window's rows
// (ForEachWindowRow) serves the statistics, the writers and the picture alike.
//
// Conventions of every form, whatever its file holds:
// - Rows run south to north (row 1 is the southernmost), columns west to east (column 1 is the
//   westernmost); both 1-based.
// - Shifts are seconds of arc as 32-bit reals; the latitude shift is north-positive, the
//   longitude shift WEST-positive (a form that stores it east-positive negates it in its reader,
//   which is exact).
// - Positions of nodes are degrees, latitudes north-positive, longitudes EAST-positive.
// - Extents and spacings are 64-bit reals in the form's own precision (a TERVAL header's 32-bit
//   reals widen exactly); counts are 64-bit. A value is narrowed only where it leaves for a form
//   that holds less, and that place says so.
//
// Adding a pair form: its reader, a function of the InputOpener type (FormsAndKinds.hpp) that
// opens it as a GridInput with its row source, and one row in input/InputForms.cpp. Adding a
// single-file form: one reader file under src/gridfiles/ with a class derived from ShiftGridFile
// (listed with the other readers in CMakeLists.txt), its GridFileForm value and one row in the
// table of gridfiles/ShiftGridFile.cpp (its words, its usual extensions, its test of the first
// bytes and its opener, which is given the file's name and a way to open a file beside it, as a
// form of two files needs); GridFileSet serves its sub-grids through this interface. The checks
// of one lattice that several readers share are in gridfiles/LatticeChecks.hpp.
// Either way, plus its tests.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/Progress.hpp"

namespace kestov {

// The facts of one sub-grid (a TERVAL pair is one sub-grid with no name and no parent): the one
// lattice of every form, in 64 bits. The 32-bit view of a TERVAL header is made from it by
// NarrowToTerval (input/GridGeometry.hpp).
struct SubGrid {
  std::string name;       // its name in the file (NTv2 SUB_NAME), blanks dropped; empty for a pair
  std::string parent;     // the name of the sub-grid it refines; empty at the top level
  double south = 0;       // latitude of row 1, degrees, north-positive
  double north = 0;       // latitude of the last row, degrees, north-positive
  double west = 0;        // longitude of column 1, degrees, east-positive
  double east = 0;        // longitude of the last column, degrees, east-positive
  double latSpacing = 0;  // between rows, degrees (positive)
  double lonSpacing = 0;  // between columns, degrees (positive)
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  bool accuracies = false;  // the file holds the accuracies of both shifts
  // The position of node (row i, column k), both 0-based from the south-west corner, degrees:
  // south + i x latSpacing and west + k x lonSpacing, in 64 bits.
  double Latitude(std::int64_t i) const { return south + static_cast<double>(i) * latSpacing; }
  double Longitude(std::int64_t k) const { return west + static_cast<double>(k) * lonSpacing; }
  bool operator==(const SubGrid&) const = default;
};

// The parent of each sub-grid, as PROJ nests them: the latest earlier sub-grid of the name its
// parent names; none at the top and where no earlier sub-grid has that name.
std::vector<std::optional<std::size_t>> ParentsOf(std::span<const SubGrid> subGrids);

// The rows of one sub-grid, read front to back. Reads that fail end the run through the fatal
// path (io/Fatal.hpp), naming the file and the row; a row source never reports a failure.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Prepares to read rows from `firstRow` (1-based from the south, 1 <= firstRow <= rows). May
  // be called again to read the rows once more (a text file is rewound).
  virtual void Begin(std::int64_t firstRow) = 0;
  // Reads the next row: every column, west to east, into `lat` and `lon` (each as long as the
  // sub-grid has columns), in the conventions above.
  virtual void ReadNext(std::span<float> lat, std::span<float> lon) = 0;
  // The same with the accuracies of both shifts (seconds of arc) into `latAccuracy` and
  // `lonAccuracy`, of the same length; -1 (unknown) where the sub-grid holds none.
  virtual void ReadNextWithAccuracies(std::span<float> lat, std::span<float> lon,
                                      std::span<float> latAccuracy, std::span<float> lonAccuracy);
};

// An opened input, the grid set: its sub-grids (at least one, in file order; a parent before
// its children; the first is the one the classic layouts take) and a source of rows for each.
// The files stay open as long as the input lives (the TERVAL pair's files stay on the run's
// channels inLat and inLon instead).
class GridInput {
 public:
  virtual ~GridInput() = default;
  virtual std::span<const SubGrid> subGrids() const = 0;
  // The row source of sub-grid `index` (0-based, in the order of subGrids()); it lives as long
  // as the input.
  virtual RowSource& Rows(std::size_t index) = 0;
};

// A window of a grid as the row pass reads it: rows firstRow..lastRow, columns
// firstColumn..lastColumn, 1-based, within the grid (an empty range of rows reads nothing).
struct RowWindow {
  std::int64_t firstRow = 1;
  std::int64_t lastRow = 0;
  std::int64_t firstColumn = 1;
  std::int64_t lastColumn = 0;
  std::int64_t columns = 0;  // of the whole grid, the length of a row the source reads
};

// Receives the window's part of each row, south to north: `row` the 1-based row of the grid,
// `lat` and `lon` its columns firstColumn..lastColumn (a visitor may change them in place).
class RowVisitor {
 public:
  virtual void Row(std::int64_t row, std::span<float> lat, std::span<float> lon) = 0;
  // Where the next row may be read, `width` values of each component: a visitor that keeps the
  // rows it is given may offer its own place for a row of the whole grid's width, so that the
  // row is read there rather than copied; Row is then given that place. Empty spans (the
  // default): the pass reads into buffers of its own.
  struct Place {
    std::span<float> lat;
    std::span<float> lon;
  };
  virtual Place NextRowPlace(std::size_t /*width*/) { return {}; }

 protected:
  ~RowVisitor() = default;
};

// The one pass over a window's rows: two row buffers of the grid's width, taken once; each row
// read, handed to `visitor`, then told to `progress` (may be null).
void ForEachWindowRow(RowSource& source, const RowWindow& window, RowVisitor& visitor,
                      RowProgress* progress);

// The same pass with a function of (row, lat, lon) as the visitor.
template <typename Visit>
requires std::invocable<Visit&, std::int64_t, std::span<float>, std::span<float>>
void ForEachWindowRow(RowSource& source, const RowWindow& window, Visit&& visit,
                      RowProgress* progress) {
  class Adapter final : public RowVisitor {
   public:
    explicit Adapter(Visit& visit) : visit_(visit) {}
    void Row(std::int64_t row, std::span<float> lat, std::span<float> lon) override {
      visit_(row, lat, lon);
    }

   private:
    Visit& visit_;
  };
  Adapter adapter(visit);
  ForEachWindowRow(source, window, static_cast<RowVisitor&>(adapter), progress);
}

}  // namespace kestov
