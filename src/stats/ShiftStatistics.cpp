#include "stats/ShiftStatistics.hpp"

namespace kestov {

// Placeholder until the statistics pass lands.
void ComputeShiftStatistics(Console&, Channels&, const GridGeometry&, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            ShiftStatistics&) {}

}  // namespace kestov
