#include "output/ChooseOutput.hpp"

namespace kestov {

// Placeholder until the output dialogue lands.
void ChooseOutput(Console&, Channels&, const GridGeometry&, std::int32_t, std::int32_t&,
                  FileName&, FileName&, const Basename&, const Identification&, const Software&,
                  std::int32_t&) {}

}  // namespace kestov
