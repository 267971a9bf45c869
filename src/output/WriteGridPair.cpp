#include "output/WriteGridPair.hpp"

namespace kestov {

// Placeholder until the writer lands.
void WriteGridPair(Console&, Channels&, const GridGeometry&, const ShiftStatistics&, std::int32_t,
                   std::int32_t, const ExtractionWindow&, const FileName&, const FileName&,
                   std::int32_t) {}

}  // namespace kestov
