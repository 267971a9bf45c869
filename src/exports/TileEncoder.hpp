// A tile of 32-bit reals encoded as a TIFF file holds it with the floating-point predictor and
// DEFLATE: each row's bytes regrouped by significance and differenced, then one zlib stream per
// tile. Encoders are independent of each other, so tiles can be encoded on several threads and
// handed to the TIFF library as they are (its raw-tile writer), the same bytes on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace kestov {

class TileEncoder {
 public:
  TileEncoder();
  TileEncoder(TileEncoder&&) noexcept;
  TileEncoder& operator=(TileEncoder&&) noexcept;
  ~TileEncoder();

  // Encodes `rows` rows of `width` values each (one sample: a plane of its own), row r starting
  // at first + r * stride, and returns the encoded bytes, valid until the next call.
  std::span<const std::uint8_t> Encode(const float* first, std::size_t stride, std::size_t rows,
                                       std::size_t width);

 private:
  struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const;
  };
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
  std::vector<std::uint8_t> predicted_;
  std::vector<std::uint8_t> encoded_;
};

}  // namespace kestov
