// The comparison of two grids on in-memory rows: node by node, interpolated, windowed, with the
// readings of B's sign and unit, and with values that are not numbers. The grids count their
// reads, so a comparison that read a row twice or beyond the last row shows.
#include "compare/CompareGrids.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"

namespace kestov {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Latitude and longitude shift (seconds of arc, longitude positive west) at a node position.
using ShiftsAt = std::function<std::pair<float, float>(double longitude, double latitude)>;

class MemoryGrid final : public RowSource {
 public:
  MemoryGrid(const SubGrid& lattice, const ShiftsAt& shifts) : lattice_(lattice) {
    const auto n = static_cast<std::size_t>(lattice.rows * lattice.columns);
    lat_.resize(n);
    lon_.resize(n);
    for (std::int64_t i = 0; i < lattice.rows; ++i) {
      for (std::int64_t k = 0; k < lattice.columns; ++k) {
        std::tie(lat_[Index(i, k)], lon_[Index(i, k)]) =
            shifts(lattice.Longitude(k), lattice.Latitude(i));
      }
    }
  }

  const SubGrid& lattice() const { return lattice_; }
  // As a grid of the comparison.
  operator ComparedGrid() { return {lattice_, *this}; }
  void Begin(std::int64_t firstRow) override {
    ++begins;
    next_ = firstRow - 1;
  }
  void ReadNext(std::span<float> lat, std::span<float> lon) override {
    ASSERT_LT(next_, lattice_.rows) << "read beyond the last row";
    ASSERT_EQ(lat.size(), static_cast<std::size_t>(lattice_.columns));
    ASSERT_EQ(lon.size(), lat.size());
    ++reads;
    for (std::int64_t k = 0; k < lattice_.columns; ++k) {
      lat[static_cast<std::size_t>(k)] = lat_[Index(next_, k)];
      lon[static_cast<std::size_t>(k)] = lon_[Index(next_, k)];
    }
    ++next_;
  }

  // Refers to the stored grid, not to the row buffer: a change shows only in rows read after it.
  float& Lat(std::int64_t i, std::int64_t k) { return lat_[Index(i, k)]; }
  float& Lon(std::int64_t i, std::int64_t k) { return lon_[Index(i, k)]; }

  // The tests compare these to show that a grid is passed through once and that rows outside the
  // request are not read.
  int begins = 0;
  std::int64_t reads = 0;

 private:
  std::size_t Index(std::int64_t i, std::int64_t k) const {
    return static_cast<std::size_t>(i * lattice_.columns + k);
  }
  SubGrid lattice_;
  std::vector<float> lat_, lon_;
  std::int64_t next_ = 0;  // the next row read, 0-based
};

SubGrid Lattice(double west, double south, double dx, double dy, std::int64_t columns,
                std::int64_t rows) {
  SubGrid g;
  g.west = west;
  g.south = south;
  g.lonSpacing = dx;
  g.latSpacing = dy;
  g.columns = columns;
  g.rows = rows;
  g.east = g.Longitude(columns - 1);
  g.north = g.Latitude(rows - 1);
  return g;
}

// Shifts that vary along both axes and not bilinearly, so that a wrong weight or a swapped axis
// shows.
std::pair<float, float> Wavy(double longitude, double latitude) {
  // On the lattices used here neither shift comes near zero. From 105 W to 103 W the longitude
  // shift lies between about -4.5 and -3.6, so a reversed sign or a changed unit alters every node
  // clearly.
  return {static_cast<float>(1.25 + 0.5 * std::sin(0.7 * longitude) + 0.03 * latitude),
          static_cast<float>(-2.0 + 0.4 * std::cos(0.9 * latitude) + 0.02 * longitude)};
}

// Covers all of A's nodes. With the default tolerance of 0 the slightest difference counts as
// beyond.
GridComparison Compare(MemoryGrid& a, MemoryGrid& b, double tolerance = 0,
                       const DifferenceRowSink& sink = nullptr) {
  return CompareGrids(a, b, {AllNodes(a.lattice()), tolerance}, nullptr, sink);
}

TEST(CompareGrids, IdenticalGridsDifferNowhere) {
  const SubGrid lattice = Lattice(-105, 30, 0.25, 0.5, 9, 7);
  MemoryGrid a(lattice, Wavy);
  MemoryGrid b(lattice, Wavy);
  const GridComparison c = Compare(a, b);
  EXPECT_TRUE(c.sameLattice);
  EXPECT_EQ(c.compared, 63);
  EXPECT_EQ(c.outside, 0);
  EXPECT_EQ(c.beyond, 0);
  for (const AxisDifferences* axis : {&c.latitude, &c.longitude}) {
    EXPECT_EQ(axis->nodes, 63);
    EXPECT_EQ(axis->beyond, 0);
    ASSERT_TRUE(axis->largest);
    EXPECT_EQ(axis->largest->difference, 0);
    EXPECT_EQ(axis->mean, 0);
    EXPECT_EQ(axis->rms, 0);
    EXPECT_EQ(axis->rmsMetres, 0);
  }
  EXPECT_TRUE(c.findings.empty());
  // Each grid is read once, from its first row.
  EXPECT_EQ(a.begins, 1);
  EXPECT_EQ(b.begins, 1);
  EXPECT_EQ(a.reads, 7);
  EXPECT_EQ(b.reads, 7);
}

TEST(CompareGrids, OneChangedNodeIsReportedWithItsPositionValuesAndMetres) {
  struct Case {
    const char* what;
    bool latitude;  // the component changed
    float change;   // seconds of arc added in B
  };
  const Case cases[] = {
      {"latitude shift raised", true, 0.25f},
      {"longitude shift lowered", false, -0.75f},
  };
  const SubGrid lattice = Lattice(-105, 30, 0.25, 0.5, 9, 7);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    MemoryGrid a(lattice, Wavy);
    MemoryGrid b(lattice, Wavy);
    const std::int64_t row = 4, column = 6;
    float& value = t.latitude ? b.Lat(row, column) : b.Lon(row, column);
    const float before = value;
    value += t.change;
    const double expected = static_cast<double>(value) - before;
    const GridComparison c = Compare(a, b);
    EXPECT_EQ(c.beyond, 1);
    const AxisDifferences& changed = t.latitude ? c.latitude : c.longitude;
    const AxisDifferences& same = t.latitude ? c.longitude : c.latitude;
    EXPECT_EQ(same.beyond, 0);
    EXPECT_EQ(same.largest->difference, 0);
    EXPECT_EQ(changed.beyond, 1);
    ASSERT_TRUE(changed.largest);
    const AxisDifferences::Largest& l = *changed.largest;
    EXPECT_EQ(l.row, row);
    EXPECT_EQ(l.column, column);
    EXPECT_DOUBLE_EQ(l.latitude, 32.0);
    EXPECT_DOUBLE_EQ(l.longitude, -103.5);
    EXPECT_EQ(l.a, before);
    EXPECT_EQ(l.b, value);
    EXPECT_EQ(l.difference, expected);
    const ShiftMetres metres =
        ShiftToMetres(32.0, -103.5, t.latitude ? expected : 0, t.latitude ? 0 : expected);
    EXPECT_EQ(l.metres, t.latitude ? metres.north : metres.alongParallel);
    EXPECT_DOUBLE_EQ(changed.mean, expected / 63);
    EXPECT_DOUBLE_EQ(changed.rms, std::fabs(expected) / std::sqrt(63.0));
    EXPECT_DOUBLE_EQ(changed.rmsMetres, std::fabs(l.metres) / std::sqrt(63.0));
    EXPECT_TRUE(c.findings.empty());
  }
}

TEST(CompareGrids, BsSignAndUnitAreNamedWhenTheyExplainEveryDifference) {
  using Transform = std::function<std::pair<float, float>(std::pair<float, float>)>;
  struct Case {
    const char* what;
    Transform b;  // B's shifts from A's
    double tolerance;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"longitude sign reversed",
       [](auto s) {
         return std::pair{s.first, -s.second};
       },
       0,
       {"B's longitude shifts are A's with the opposite sign: one of them is positive east"}},
      {"both in minutes of arc",
       [](auto s) {
         return std::pair{s.first / 60, s.second / 60};
       },
       0,
       {"B's latitude shifts are A's divided by 60: B is in minutes of arc",
        "B's longitude shifts are A's divided by 60: B is in minutes of arc"}},
      {"latitude in degrees",
       [](auto s) {
         return std::pair{s.first / 3600, s.second};
       },
       0,
       {"B's latitude shifts are A's divided by 3600: B is in degrees"}},
      {"A in minutes: B 60 times A",
       [](auto s) {
         return std::pair{s.first, s.second * 60};
       },
       0,
       {"B's longitude shifts are A's times 60: A is in minutes of arc"}},
      {"longitude in degrees, positive east",
       [](auto s) {
         return std::pair{s.first, -s.second / 3600};
       },
       0,
       {"B's longitude shifts are A's divided by 3600 and with the opposite sign: B is in "
        "degrees, and one of them is positive east"}},
      {"sign reversed but one node off as well",
       [](auto s) {
         return std::pair{s.first, s.second > -2.0f ? -s.second : s.second + 0.1f};
       },
       0,
       {}},
      {"sign reversed, but within a wide tolerance",
       [](auto s) {
         return std::pair{s.first, -s.second};
       },
       10,
       {}},
  };
  const SubGrid lattice = Lattice(-105, 30, 0.25, 0.5, 9, 7);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    MemoryGrid a(lattice, Wavy);
    MemoryGrid b(lattice, [&](double x, double y) { return t.b(Wavy(x, y)); });
    const GridComparison c = Compare(a, b, t.tolerance);
    std::vector<std::string> texts;
    for (const Finding& f : c.findings) texts.push_back(f.text);
    EXPECT_EQ(texts, t.findings);
  }
}

// B's value at (longitude, latitude) by the textbook bilinear formula on B's stored values.
double Bilinear(MemoryGrid& b, bool latitude, double longitude, double latitudeDegrees) {
  const SubGrid& g = b.lattice();
  const double x = (longitude - g.west) / g.lonSpacing;
  const double y = (latitudeDegrees - g.south) / g.latSpacing;
  const auto k = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(x)), g.columns - 2);
  const auto i = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(y)), g.rows - 2);
  const double fx = x - static_cast<double>(k), fy = y - static_cast<double>(i);
  auto v = [&](std::int64_t di, std::int64_t dk) {
    return static_cast<double>(latitude ? b.Lat(i + di, k + dk) : b.Lon(i + di, k + dk));
  };
  return (1 - fx) * (1 - fy) * v(0, 0) + fx * (1 - fy) * v(0, 1) + (1 - fx) * fy * v(1, 0) +
         fx * fy * v(1, 1);
}

TEST(CompareGrids, BOnAnotherLatticeIsInterpolatedAtAsNodesInsideIt) {
  struct Case {
    const char* what;
    SubGrid b;
  };
  // A: 105 W..100 W by 0.25, 30 N..35 N by 0.25 (21 x 21 nodes).
  const SubGrid a = Lattice(-105, 30, 0.25, 0.25, 21, 21);
  const Case cases[] = {
      {"half the spacing over part of A", Lattice(-104, 31, 0.125, 0.125, 17, 25)},
      {"a spacing off A's, shifted", Lattice(-104.9, 30.05, 0.3, 0.35, 14, 12)},
      {"longitudes from 0 to 360", Lattice(255.5, 30, 0.5, 0.5, 8, 11)},
      {"coarser and wider than A", Lattice(-106, 29, 1.0, 1.0, 8, 8)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    MemoryGrid ga(a, Wavy);
    MemoryGrid gb(t.b, Wavy);
    std::int64_t expectedOutside = 0;
    std::int64_t checked = 0;
    const GridComparison c = Compare(ga, gb, 0, [&](const DifferenceRow& row) {
      const double latitude = a.Latitude(row.row);
      for (std::size_t col = 0; col < row.inside.size(); ++col) {
        double longitude = a.Longitude(static_cast<std::int64_t>(col));
        if (longitude < t.b.west - 1e-9) longitude += 360;
        const bool inside = longitude >= t.b.west - 1e-9 && longitude <= t.b.east + 1e-9 &&
                            latitude >= t.b.south - 1e-9 && latitude <= t.b.north + 1e-9;
        ASSERT_EQ(row.inside[col] != 0, inside) << "row " << row.row << " column " << col;
        if (!inside) {
          ++expectedOutside;
          EXPECT_TRUE(std::isnan(row.bLat[col]));
          continue;
        }
        EXPECT_NEAR(row.bLat[col], Bilinear(gb, true, longitude, latitude), 1e-12);
        EXPECT_NEAR(row.bLon[col], Bilinear(gb, false, longitude, latitude), 1e-12);
        EXPECT_FLOAT_EQ(row.lat[col], static_cast<float>(row.bLat[col] - ga.Lat(row.row, col)));
        ++checked;
      }
    });
    EXPECT_FALSE(c.sameLattice);
    EXPECT_EQ(c.outside, expectedOutside);
    EXPECT_EQ(c.compared, checked);
    EXPECT_EQ(c.compared + c.outside, 21 * 21);
    EXPECT_GT(c.compared, 0);
    // B is read once, each of its rows at most once.
    EXPECT_EQ(gb.begins, 1);
    EXPECT_LE(gb.reads, t.b.rows);
  }
}

TEST(CompareGrids, NodesOnBsEdgesAreInsideAndNodesJustBeyondAreNot) {
  // B covers 103 W..102 W and 30 N..31 N at a quarter degree; A's nodes lie every half degree
  // from the same corner, so three of its columns and three of its rows fall on B's nodes.
  const SubGrid a = Lattice(-103, 30, 0.5, 0.5, 5, 4);
  const SubGrid b = Lattice(-103, 30, 0.25, 0.25, 5, 5);
  MemoryGrid ga(a, Wavy);
  MemoryGrid gb(b, Wavy);
  const GridComparison c = Compare(ga, gb);
  // B's east and north edges are inside; coinciding nodes compare exactly.
  EXPECT_EQ(c.compared, 9);
  EXPECT_EQ(c.outside, 20 - 9);
  EXPECT_EQ(c.beyond, 0);

  // B's north edge a hair south of A's row 2: that row is outside.
  const SubGrid shorter = Lattice(-103, 30, 0.25, 0.25 - 1e-6, 5, 5);
  MemoryGrid gs(shorter, Wavy);
  MemoryGrid ga2(a, Wavy);
  EXPECT_EQ(Compare(ga2, gs).compared, 6);
}

TEST(CompareGrids, AWindowComparesOnlyItsNodesAndReadsOnlyItsRows) {
  const SubGrid a = Lattice(-105, 30, 0.25, 0.25, 21, 21);
  // A change outside the window is not seen; the rows before it are not compared.
  MemoryGrid ga(a, Wavy);
  MemoryGrid gb(a, Wavy);
  gb.Lat(0, 0) += 1;
  gb.Lon(6, 5) += 0.5f;
  const NodeRange window{4, 8, 4, 6};  // 31..32 N, 104..103.5 W
  const GridComparison c = CompareGrids(ga, gb, {window, 0});
  EXPECT_EQ(c.compared, 15);
  EXPECT_EQ(c.beyond, 1);
  EXPECT_EQ(c.longitude.largest->row, 6);
  EXPECT_EQ(c.longitude.largest->column, 5);
  EXPECT_EQ(ga.reads, 5);
}

TEST(CompareGrids, ToleranceAndValuesThatAreNotNumbers) {
  const SubGrid lattice = Lattice(10, -40, 1, 1, 4, 3);
  MemoryGrid a(lattice, [](double, double) { return std::pair{1.0f, 2.0f}; });
  MemoryGrid b(lattice, [](double, double) { return std::pair{1.0f, 2.0f}; });
  b.Lat(0, 0) = 1.5f;   // exactly at the tolerance: not beyond
  b.Lat(0, 1) = 1.75f;  // beyond
  a.Lat(1, 0) = kNaN;   // NaN in both: alike
  b.Lat(1, 0) = kNaN;
  b.Lon(1, 1) = kNaN;                                    // NaN in B only: beyond
  a.Lon(2, 0) = std::numeric_limits<float>::infinity();  // the same infinity: alike
  b.Lon(2, 0) = std::numeric_limits<float>::infinity();
  const GridComparison c = Compare(a, b, 0.5);
  EXPECT_EQ(c.compared, 12);
  EXPECT_EQ(c.notNumber, 3);
  EXPECT_EQ(c.beyond, 2);
  EXPECT_EQ(c.latitude.nodes, 11);
  EXPECT_EQ(c.latitude.beyond, 1);
  EXPECT_EQ(c.latitude.largest->difference, 0.75);
  EXPECT_EQ(c.longitude.nodes, 10);
  EXPECT_EQ(c.longitude.beyond, 1);
  EXPECT_EQ(c.longitude.largest->difference, 0);
  EXPECT_TRUE(std::isfinite(c.latitude.rms));
}

}  // namespace
}  // namespace kestov
