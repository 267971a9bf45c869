// The checks of a grid set's structure and nodes, on small sets held in memory: one planted fault
// a case, each found by its code and by nothing else, and a clean nested set that raises none.
#include "check/GridChecks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kestov {
namespace {

// A smooth field: a few seconds that change slowly with the position (degrees).
float Smooth(int component, double lat, double lon) {
  return static_cast<float>(component == 0 ? 0.3 + 0.02 * lat - 0.01 * lon
                                           : -1.5 + 0.015 * lon + 0.005 * lat);
}

// A set in memory: each sub-grid's nodes from a function of (component, lat, lon), then changed
// by `plant` (component, sub-grid, row, column from 0, value) where a case plants a fault.
class MemorySet final : public GridInput {
 public:
  using Plant = std::function<float(int, std::size_t, std::int64_t, std::int64_t, float)>;
  MemorySet(std::vector<SubGrid> grids, const Plant& plant = {}) : grids_(std::move(grids)) {
    for (std::size_t i = 0; i < grids_.size(); ++i) {
      const SubGrid& g = grids_[i];
      Values v;
      for (std::int64_t r = 0; r < g.rows; ++r) {
        for (std::int64_t c = 0; c < g.columns; ++c) {
          const double lat = g.south + static_cast<double>(r) * g.latSpacing;
          const double lon = g.west + static_cast<double>(c) * g.lonSpacing;
          for (int k = 0; k < 2; ++k) {
            float value = Smooth(k, lat, lon);
            if (plant) value = plant(k, i, r, c, value);
            (k == 0 ? v.lat : v.lon).push_back(value);
          }
        }
      }
      values_.push_back(std::move(v));
    }
    for (std::size_t i = 0; i < grids_.size(); ++i) rows_.emplace_back(*this, i);
  }
  std::span<const SubGrid> subGrids() const override { return grids_; }
  RowSource& Rows(std::size_t index) override { return rows_[index]; }

 private:
  struct Values {
    std::vector<float> lat, lon;
  };
  class MemoryRows final : public RowSource {
   public:
    MemoryRows(MemorySet& set, std::size_t index) : set_(set), index_(index) {}
    void Begin(std::int64_t firstRow) override { next_ = firstRow - 1; }
    void ReadNext(std::span<float> lat, std::span<float> lon) override {
      const auto width = static_cast<std::size_t>(set_.grids_[index_].columns);
      const Values& v = set_.values_[index_];
      const std::size_t at = static_cast<std::size_t>(next_++) * width;
      std::copy_n(v.lat.begin() + static_cast<std::ptrdiff_t>(at), width, lat.begin());
      std::copy_n(v.lon.begin() + static_cast<std::ptrdiff_t>(at), width, lon.begin());
    }

   private:
    MemorySet& set_;
    std::size_t index_;
    std::int64_t next_ = 0;
  };
  std::vector<SubGrid> grids_;
  std::vector<Values> values_;
  std::vector<MemoryRows> rows_;
};

SubGrid Lattice(std::string name, std::string parent, double south, double west, double spacing,
                std::int64_t rows, std::int64_t columns) {
  return {.name = std::move(name),
          .parent = std::move(parent),
          .south = south,
          .north = south + static_cast<double>(rows - 1) * spacing,
          .west = west,
          .east = west + static_cast<double>(columns - 1) * spacing,
          .latSpacing = spacing,
          .lonSpacing = spacing,
          .rows = rows,
          .columns = columns};
}

// A parent of 21 x 21 nodes at 0.05 degree and a child of 11 x 11 at 0.01 inside it, on its
// nodes; the child's nodes are the parent's field too, so that the seam holds.
std::vector<SubGrid> Nested() {
  return {Lattice("NATION", "", 40, 10, 0.05, 21, 21),
          Lattice("CITY", "NATION", 40.2, 10.3, 0.01, 11, 11)};
}

std::vector<CheckFinding> CheckAll(MemorySet& set) {
  std::vector<CheckFinding> findings = CheckStructure(set.subGrids());
  for (CheckFinding& f : CheckNodes(set, CheckSettings{})) findings.push_back(std::move(f));
  return findings;
}

std::string Codes(const std::vector<CheckFinding>& findings) {
  std::string codes;
  for (const CheckFinding& f : findings) codes += (codes.empty() ? "" : ",") + f.code;
  return codes;
}

TEST(GridChecks, ACleanNestedSetRaisesNothing) {
  // Also a child in its parent's north-east corner, whose last rows all fall in the parent's
  // last row (its edges a hair inside the parent's, by the sums that place its nodes).
  std::vector<SubGrid> corner = Nested();
  corner[1] = Lattice("CITY", "NATION", 40.9, 10.9, 0.01, 11, 11);
  for (const std::vector<SubGrid>& grids : {Nested(), corner}) {
    SCOPED_TRACE(grids[1].south);
    MemorySet set(grids);
    const std::vector<CheckFinding> findings = CheckAll(set);
    EXPECT_TRUE(findings.empty()) << Codes(findings) << ": " << findings.front().message;
  }
}

TEST(GridChecks, EachPlantedFaultIsFoundByItsCode) {
  struct Case {
    const char* what;
    std::vector<SubGrid> grids;
    MemorySet::Plant plant;
    const char* code;
    Severity severity;
    std::optional<std::size_t> subGrid;
    std::optional<std::int64_t> row, column;
    const char* inMessage;
  };
  // (Away from the parent: at the top, where PROJ takes it, it would overlap it too.)
  std::vector<SubGrid> misnamed = {Nested()[0], Lattice("CITY", "NATIO", 45, 10.3, 0.01, 11, 11)};
  std::vector<SubGrid> twice = Nested();
  twice[1].name = "NATION";
  std::vector<SubGrid> outside = Nested();
  outside[1] = Lattice("CITY", "NATION", 40.95, 10.3, 0.01, 11, 11);  // past 41 N
  std::vector<SubGrid> offLattice = Nested();
  offLattice[1] = Lattice("CITY", "NATION", 40.203, 10.3, 0.01, 11, 11);
  std::vector<SubGrid> siblings = Nested();
  siblings.push_back(Lattice("TOWN", "NATION", 40.25, 10.35, 0.01, 11, 11));
  std::vector<SubGrid> badExtent = {Lattice("ODD", "", 40, 10, 0.05, 21, 21)};
  badExtent[0].north += 0.02;  // 1.02 degrees is no whole number of 0.05
  const Case cases[] = {
      {"a parent that no sub-grid is",
       misnamed,
       {},
       "unknown-parent",
       Severity::kError,
       1,
       {},
       {},
       "'NATIO'"},
      {"two sub-grids of one name",
       twice,
       {},
       "duplicate-name",
       Severity::kError,
       1,
       {},
       {},
       "sub-grid 1"},
      {"a child past its parent's north edge",
       outside,
       {},
       "child-outside-parent",
       Severity::kError,
       1,
       {},
       {},
       "'NATION'"},
      {"a child whose edges miss its parent's nodes",
       offLattice,
       {},
       "child-off-lattice",
       Severity::kWarning,
       1,
       {},
       {},
       "'NATION'"},
      {"two children that overlap",
       siblings,
       {},
       "siblings-overlap",
       Severity::kWarning,
       2,
       {},
       {},
       "'CITY', which comes first"},
      {"edges no whole number of spacings apart",
       badExtent,
       {},
       "extent",
       Severity::kError,
       0,
       {},
       {},
       "not a whole number"},
      {"a NaN node", Nested(),
       [](int k, std::size_t i, std::int64_t r, std::int64_t c, float v) {
         return k == 1 && i == 0 && (r == 4 || r == 9) && c == 7 ? NAN : v;
       },
       "not-finite", Severity::kError, 0, 5, 8, "2 longitude shifts"},
      {"a shift of more than 0.1 degree", Nested(),
       [](int k, std::size_t i, std::int64_t r, std::int64_t c, float v) {
         return k == 0 && i == 0 && r == 20 && c == 0 ? 400.0f : v;
       },
       "implausible", Severity::kWarning, 0, 21, 1, "400"},
      {"a single node 5 seconds off a smooth field", Nested(),
       [](int k, std::size_t i, std::int64_t r, std::int64_t c, float v) {
         return k == 0 && i == 0 && r == 2 && c == 15 ? v + 5 : v;
       },
       "spike", Severity::kWarning, 0, 3, 16, "latitude shift"},
      {"a child whose border jumps from its parent", Nested(),
       [](int k, std::size_t i, std::int64_t r, std::int64_t c, float v) {
         return k == 1 && i == 1 && r == 0 && c == 6 ? v + 0.01f : v;
       },
       "seam", Severity::kWarning, 1, 1, 7, "'NATION'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySet set(c.grids, c.plant);
    const std::vector<CheckFinding> findings = CheckAll(set);
    ASSERT_EQ(findings.size(), 1u) << Codes(findings);
    const CheckFinding& f = findings.front();
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.severity, c.severity);
    EXPECT_EQ(f.subGrid, c.subGrid);
    EXPECT_EQ(f.row, c.row);
    EXPECT_EQ(f.column, c.column);
    EXPECT_NE(f.message.find(c.inMessage), std::string::npos) << f.message;
  }
}

// A spike stands out of its neighbours' spread, however steep the field around it.
TEST(GridChecks, ASpikeIsANodeFarOutsideItsNeighboursSpread) {
  const struct {
    float value;
    std::vector<float> neighbours;
    bool spike;
  } cases[] = {
      {1.0f, {0.9f, 1.1f, 0.95f, 1.05f}, false},  // inside the spread
      {1.2f, {0.9f, 1.1f, 0.95f, 1.05f}, false},  // outside, by less than twice the spread
      {6.0f, {0.9f, 1.1f, 0.95f, 1.05f}, true},   // +5 on a smooth field
      {-4.0f, {0.9f, 1.1f, 0.95f, 1.05f}, true},
      {30.0f, {0.0f, 10.0f, 20.0f, 15.0f}, false},  // a steep field: 30 is within reach
      {1.04f, {1.0f, 1.0f, 1.0f}, false},           // a constant field: below the floor of 0.05
      {1.06f, {1.0f, 1.0f, 1.0f}, true},
      {NAN, {1.0f, 1.0f}, false},
      {9.0f, {1.0f, NAN}, false},  // a neighbour without a number tells nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsSpike(c.value, c.neighbours), c.spike);
  }
}

}  // namespace
}  // namespace kestov
