#include "output/OutputKinds.hpp"

#include <array>

#include "output/WindowWriters.hpp"

namespace kestov {
namespace {

using enum OutputKind;
using enum ValuesHeld;

// kind, letter, word, title, "... files have been created.",
//   extensions (seconds of arc), extensions (metres), own input form,
//   grid pair, describes the input, buffered, at least 24 spacings wide, fewest columns,
//   fewest rows and columns, most rows and columns,
//   needs the statistics, options, values held, writer, writes images
// clang-format off
// An ASCII transfer pair keeps the binary width: its files convert back to binary.
constexpr std::array<OutputKindRow, 4> kOutputs = {{
    {kAscii, 'A', "ascii", "ASCII transfer", "ASCII",
     {".laa", ".loa"}, {".laa", ".loa"}, InputForm::kAscii,
     true, false, true, true, 1, 1, kMaxAsciiCount,
     true, kWindowOption | kIdentificationOption, kNumbersInFixedField, &CreateAsciiWriter,
     false},
    {kBinary, 'B', "binary", "binary", "Binary",
     {".las", ".los"}, {".las", ".los"}, InputForm::kBinary,
     true, false, true, true, kMinBinaryColumns, 1, kUnlimitedCount,
     false, kWindowOption | kIdentificationOption, kEvery, &CreateBinaryWriter, false},
    {kGraphics, 'G', "graphics", "graphics", "ASCII",
     {".lag", ".log"}, {".lam", ".lom"}, std::nullopt,
     true, false, false, false, 1, 1, kUnlimitedCount,
     true, kWindowOption | kUnitsOption, kFixedField, &CreateGraphicsWriter, false},
    {kReport, 'I', "report", "information report", "",
     {".inf", ""}, {".inf", ""}, std::nullopt,
     false, true, false, false, 1, 1, kUnlimitedCount,
     true, 0, kEvery, nullptr, false},
}};
// clang-format on

}  // namespace

std::span<const OutputKindRow> DialogueOutputs() { return kOutputs; }

}  // namespace kestov
