#include "input/InputForms.hpp"

#include <array>

#include "input/InputPair.hpp"

namespace kestov {
namespace {

constexpr std::array<InputFormRow, 2> kPairForms = {{
    {InputForm::kBinary,
     'B',
     "binary",
     "binary",
     "Binary",
     " binary.",
     {".las", ".los"},
     nullptr,
     &OpenBinaryPair},
    {InputForm::kAscii,
     'A',
     "ascii",
     "ASCII transfer",
     "ASCII",
     " ASCII.",
     {".laa", ".loa"},
     nullptr,
     &OpenAsciiPair},
}};

}  // namespace

std::span<const InputFormRow> PairForms() { return kPairForms; }

}  // namespace kestov
