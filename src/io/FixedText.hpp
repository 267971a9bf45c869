// Fixed-length texts, blank-filled on the right: basenames (28), file names (32), the header's
// identification (56) and software (8).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kestov {

template <std::size_t N>
using FixedText = std::array<char, N>;

using Basename = FixedText<28>;
using FileName = FixedText<32>;
using Identification = FixedText<56>;
using Software = FixedText<8>;

// The text's first N characters, blank-filled.
template <std::size_t N>
FixedText<N> MakeFixedText(std::string_view text) {
  FixedText<N> out;
  out.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), out.begin());
  return out;
}

template <std::size_t N>
std::string_view View(const FixedText<N>& text) {
  return std::string_view(text.data(), N);
}

}  // namespace kestov
