#include "window/WindowRule.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestov {

WindowRule RuleOf(WindowUse use, const OutputKindRow* kind) {
  switch (use) {
    case WindowUse::kOutput:
      return kind != nullptr && kind->writesImages ? WindowRule::kCoveringNodes
                                                   : WindowRule::kWholeDegrees;
    case WindowUse::kPairStatistics:
      return WindowRule::kWholeDegrees;
    case WindowUse::kPicture:
    case WindowUse::kComparison:
    case WindowUse::kGridFileStatistics:
      break;
  }
  return WindowRule::kCoveringNodes;
}

double AxisLattice::Node(std::int64_t k) const {
  const double exact = first + static_cast<double>(k) * spacing;
  return float32 ? static_cast<double>(static_cast<float>(exact)) : exact;
}

namespace {

bool OnNode(const AxisLattice& axis, double limit, double node) {
  if (axis.float32) {
    // The same 32-bit value or the next one either way: a lattice whose 32-bit edge and spacing
    // were rounded from a finer one places its nodes within one step of the decimal they stand
    // for (-5.5 + 76 x 0.1f is 2.1000001, one step above 2.1).
    const auto l = static_cast<float>(limit);
    const auto n = static_cast<float>(node);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    return l == n || std::nextafter(l, kInf) == n || std::nextafter(l, -kInf) == n;
  }
  return std::fabs(limit - node) <= kOnNodeDegrees;
}

}  // namespace

std::optional<CoveredNodes> CoveringNodes(const AxisLattice& axis, double low, double high) {
  const std::int64_t last = axis.count - 1;
  const double firstNode = axis.Node(0);
  const double lastNode = axis.Node(last);
  const bool pastHigh = high < firstNode && !OnNode(axis, high, firstNode);
  const bool pastLow = low > lastNode && !OnNode(axis, low, lastNode);
  if (pastHigh || pastLow || !(low <= high)) return std::nullopt;
  CoveredNodes nodes;
  nodes.lowClipped = low < firstNode && !OnNode(axis, low, firstNode);
  nodes.highClipped = high > lastNode && !OnNode(axis, high, lastNode);
  const auto index = [&](double limit, bool down) {
    const double at = (limit - axis.first) / axis.spacing;
    std::int64_t k = static_cast<std::int64_t>(
        std::clamp(down ? std::floor(at) : std::ceil(at), 0.0, static_cast<double>(last)));
    // A limit on the next node inward takes that node, not the one beyond it.
    const std::int64_t inward = down ? k + 1 : k - 1;
    if (inward >= 0 && inward <= last && OnNode(axis, limit, axis.Node(inward))) k = inward;
    return k;
  };
  nodes.first = index(low, true);
  nodes.last = index(high, false);
  if (nodes.first > nodes.last) std::swap(nodes.first, nodes.last);
  return nodes;
}

}  // namespace kestov
