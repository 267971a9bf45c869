/*
 * Ties each pair form to its letter, wording, extensions, fewest columns and opening function in
 * one constant table, so that callers pick a row instead of branching on the form.
 */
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
     kMinBinaryColumns,
     nullptr,
     &OpenBinaryPair},
    {InputForm::kAscii,
     'A',
     "ascii",
     "ASCII transfer",
     "ASCII",
     " ASCII.",
     {".laa", ".loa"},
     1,
     nullptr,
     &OpenAsciiPair},
}};

}  // namespace

// The span views static storage, so pointers to its rows, such as InputPair::form, stay valid for
// the whole run.
std::span<const InputFormRow> PairForms() { return kPairForms; }

}  // namespace kestov
