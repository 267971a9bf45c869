/*
 * Keeps the properties of every output kind in one constant table and answers lookups by kind,
 * menu letter or command-line name from it. The lookups are linear scans that return the first
 * match, so kinds, names and nonzero letters must stay unique. File extensions are chosen
 * separately, by switch or by input form, so a new kind needs both a table row and a case in
 * OutputExtensions.
 */
#include "gridfiles/Layouts.hpp"

#include <array>
#include <cstdlib>

namespace kestov {
namespace {

// Stands for a layout with no limit of its own; counts are still bounded by the 32-bit type.
constexpr std::int32_t kUnlimited = std::numeric_limits<std::int32_t>::max();

// The fields are positional, in the order OutputLayout declares them; the three flags are
// gridPair, buffered and minimumWidth, so a swapped pair would still compile.
constexpr std::array<OutputLayout, 6> kLayouts = {{
    // An ASCII transfer pair keeps the binary width: its files convert back to binary.
    {OutputKind::kAscii, 'A', "ascii", "ASCII transfer", true, true, true, 1, 1, kMaxAsciiCount},
    {OutputKind::kBinary, 'B', "binary", "binary", true, true, true, kMinBinaryColumns, 1,
     kUnlimited},
    {OutputKind::kGraphics, 'G', "graphics", "graphics", true, false, false, 1, 1, kUnlimited},
    {OutputKind::kReport, 'I', "report", "information report", false, false, false, 1, 1,
     kUnlimited},
    {OutputKind::kNtv2, 0, "ntv2", "NTv2", false, true, false, 1, 2, kUnlimited},
    {OutputKind::kGeoTiff, 0, "geotiff", "GeoTIFF", false, true, false, 1, 2, kUnlimited},
}};

}  // namespace

std::span<const OutputLayout> OutputLayouts() { return kLayouts; }

const OutputLayout& LayoutOf(OutputKind kind) {
  for (const OutputLayout& layout : kLayouts) {
    if (layout.kind == kind) return layout;
  }
  std::abort();  // every kind has its row
}

std::optional<OutputKind> OutputKindOfLetter(char letter) {
  // Only a to z are folded, without the locale, so 'g' finds 'G' and other characters are compared
  // as they are.
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const OutputLayout& layout : kLayouts) {
    // The zero test keeps a null character from matching the rows that have no menu letter.
    if (layout.letter != 0 && layout.letter == upper) return layout.kind;
  }
  return std::nullopt;
}

// The match is exact and case-sensitive: "ntv2" is found, "NTv2" is not.
std::optional<OutputKind> OutputKindNamed(std::string_view name) {
  for (const OutputLayout& layout : kLayouts) {
    if (layout.name == name) return layout.kind;
  }
  return std::nullopt;
}

PairExtensions InputExtensions(InputForm form) {
  return form == InputForm::kBinary ? PairExtensions{".las", ".los"}
                                    : PairExtensions{".laa", ".loa"};
}

PairExtensions OutputExtensions(OutputKind kind, ShiftUnits units) {
  // Units matter to the graphics pair alone; the other kinds ignore them.
  switch (kind) {
    case OutputKind::kBinary:
      return {".las", ".los"};
    case OutputKind::kAscii:
      return {".laa", ".loa"};
    case OutputKind::kGraphics:
      return units == ShiftUnits::kMetres ? PairExtensions{".lam", ".lom"}
                                          : PairExtensions{".lag", ".log"};
    case OutputKind::kReport:
      return {".inf", ""};
    case OutputKind::kNtv2:
      return {".gsb", ""};
    case OutputKind::kGeoTiff:
      return {".tif", ""};
  }
  std::abort();
}

std::string_view FormTitle(InputForm form) {
  return form == InputForm::kBinary ? "binary" : "ASCII transfer";
}

}  // namespace kestov
