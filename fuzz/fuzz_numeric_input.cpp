// Numeric input editing and RCARD on arbitrary text: no crash, and what is read back formats
// without failing. The first byte chooses the number of implied decimals.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"
#include "textrec/FieldReaders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int decimals = data[0] % 8;
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);

  float f = 0;
  double d = 0;
  std::int32_t i = 0;
  std::string out;
  if (kestov::ParseRealField(field, decimals, f)) {
    if (std::isinf(f)) std::abort();  // a magnitude beyond the largest real is a failure
    kestov::AppendReal(out, f, 12, 6);
    if (out.size() != 12) std::abort();
  }
  if (kestov::ParseRealField(field, decimals, d)) {
    if (std::isinf(d)) std::abort();
    out.clear();
    kestov::AppendReal(out, d, 9, 3);
    if (out.size() != 9) std::abort();
  }
  kestov::ParseIntegerField(field, i);

  // RCARD on the first 10 characters, as the limit questions call it, repeated over the line.
  std::array<char, 10> line;
  line.fill(' ');
  for (std::size_t k = 0; k < line.size() && k < field.size(); ++k) line[k] = field[k];
  kestov::fuzz::RunCatchingTermination([&] {
    std::int32_t remaining = 10;
    for (int call = 0; call < 11; ++call) {
      std::int32_t error = 0;
      const std::int32_t before = remaining;
      kestov::RCARD(line, remaining, error);
      if (remaining < 0 || remaining > before) std::abort();
      if (error != 0 || remaining == 0) break;
    }
  });
  return 0;
}
