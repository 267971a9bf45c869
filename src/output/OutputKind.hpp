// Codes of the output kinds and of the graphics units.
#pragma once

#include <cstdint>

namespace kestov {

inline constexpr std::int32_t kOutputBinary = 1;     // B: binary grid pair
inline constexpr std::int32_t kOutputAscii = -1;     // A: ASCII transfer grid pair
inline constexpr std::int32_t kOutputGraphics = -2;  // G: graphics grid pair
inline constexpr std::int32_t kOutputReport = 0;     // I: information report

inline constexpr std::int32_t kArcSeconds = 1;  // graphics in seconds of arc
inline constexpr std::int32_t kMetres = -1;     // graphics in metres

}  // namespace kestov
