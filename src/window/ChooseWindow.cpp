#include "window/ChooseWindow.hpp"

namespace kestov {

// Placeholder until the window dialogue lands.
void ChooseWindow(Console&, const GridGeometry&, std::int32_t, ExtractionWindow&) {}

}  // namespace kestov
