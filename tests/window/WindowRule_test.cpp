// The nodes that cover a window's limits on one axis of a lattice: each limit outward to the
// nearest node, clipped to the lattice, a limit on a node taking that node in the lattice's own
// precision (a TERVAL header's 32 bits, or 64), and empty only where the limits share no node.
#include "window/WindowRule.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace kestov {
namespace {

TEST(WindowRule, CoveringNodesOfAnAxis) {
  // 30 to 35 by 0.25 (21 nodes); -5.5 by 0.1 in 32 bits (156 nodes, a TERVAL lattice from an
  // NTv2 file whose edges are whole tenths).
  const AxisLattice quarters{30, 0.25, 21};
  const AxisLattice tenths32{-5.5, static_cast<double>(0.1f), 156, true};
  const AxisLattice tenths64{-5.5, 0.1, 156};
  struct Case {
    const char* what;
    AxisLattice axis;
    double low, high;
    std::optional<CoveredNodes> nodes;
  };
  const Case cases[] = {
      {"limits on nodes", quarters, 31, 32, CoveredNodes{4, 8, false, false}},
      {"limits between nodes, taken outward", quarters, 31.1, 31.9, CoveredNodes{4, 8}},
      {"limits between two nodes", quarters, 31.1, 31.2, CoveredNodes{4, 5}},
      {"one limit past the lattice", quarters, 34.6, 40, CoveredNodes{18, 20, false, true}},
      {"wider than the lattice", quarters, 0, 80, CoveredNodes{0, 20, true, true}},
      {"a single node", quarters, 32, 32, CoveredNodes{8, 8}},
      {"beyond the lattice", quarters, 40, 41, std::nullopt},
      {"below the lattice", quarters, 20, 29.9, std::nullopt},
      {"a 32-bit node at a decimal limit", tenths32, 2.1, 2.3, CoveredNodes{76, 78}},
      {"a single 32-bit node", tenths32, 2.2, 2.2, CoveredNodes{77, 77}},
      {"the same limits on 64-bit nodes", tenths64, 2.1, 2.3, CoveredNodes{76, 78}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CoveredNodes> nodes = CoveringNodes(c.axis, c.low, c.high);
    ASSERT_EQ(nodes.has_value(), c.nodes.has_value());
    if (!nodes) continue;
    EXPECT_EQ(nodes->first, c.nodes->first);
    EXPECT_EQ(nodes->last, c.nodes->last);
    EXPECT_EQ(nodes->lowClipped, c.nodes->lowClipped);
    EXPECT_EQ(nodes->highClipped, c.nodes->highClipped);
  }
}

}  // namespace
}  // namespace kestov
