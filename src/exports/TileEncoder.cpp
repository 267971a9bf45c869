#include "exports/TileEncoder.hpp"

#include <libdeflate.h>

#include <bit>
#include <cstring>
#include <new>

namespace kestov {
namespace {

// The DEFLATE level of the TIFF library's own default.
constexpr int kLevel = 6;

static_assert(std::endian::native == std::endian::little,
              "tiles are encoded from little-endian reals");

}  // namespace

TileEncoder::TileEncoder() : compressor_(libdeflate_alloc_compressor(kLevel)) {
  if (!compressor_) throw std::bad_alloc();
}
TileEncoder::TileEncoder(TileEncoder&&) noexcept = default;
TileEncoder& TileEncoder::operator=(TileEncoder&&) noexcept = default;
TileEncoder::~TileEncoder() = default;

void TileEncoder::FreeCompressor::operator()(libdeflate_compressor* compressor) const {
  libdeflate_free_compressor(compressor);
}

std::span<const std::uint8_t> TileEncoder::Encode(const float* first, std::size_t stride,
                                                  std::size_t rows, std::size_t width) {
  const std::size_t rowBytes = width * sizeof(float);
  const std::size_t bytes = rows * rowBytes;
  predicted_.resize(bytes);
  for (std::size_t r = 0; r < rows; ++r) {
    const float* values = first + r * stride;
    std::uint8_t* row = predicted_.data() + r * rowBytes;
    // The floating-point predictor, row by row: the most significant bytes of every value
    // first, then the next ones, ...; then each byte less the byte before it in the row.
    for (std::size_t k = 0; k < width; ++k) {
      std::uint8_t value[sizeof(float)];
      std::memcpy(value, &values[k], sizeof value);
      for (std::size_t b = 0; b < sizeof(float); ++b) {
        row[(sizeof(float) - 1 - b) * width + k] = value[b];
      }
    }
    for (std::size_t k = rowBytes - 1; k > 0; --k) {
      row[k] = static_cast<std::uint8_t>(row[k] - row[k - 1]);
    }
  }
  encoded_.resize(libdeflate_zlib_compress_bound(compressor_.get(), bytes));
  const std::size_t size = libdeflate_zlib_compress(compressor_.get(), predicted_.data(), bytes,
                                                    encoded_.data(), encoded_.size());
  return {encoded_.data(), size};
}

}  // namespace kestov
