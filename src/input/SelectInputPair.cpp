#include "input/SelectInputPair.hpp"

namespace kestov {

// Placeholder until the input dialogue lands: the run is abandoned at once.
void SelectInputPair(Console&, Channels&, std::int32_t&, bool& abandon, Basename&,
                     Identification&, Software&, GridGeometry&) {
  abandon = true;
}

}  // namespace kestov
