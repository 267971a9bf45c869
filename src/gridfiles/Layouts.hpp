// The forms of an input pair and the outputs KESTOV writes, in one table: their codes, the
// letter the output menu takes, the name the command line takes, their file extensions, how a
// window is moved out for them and the count limits of their layouts.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace kestov {

// The input pair's form: 1 binary (".las"/".los"), -1 ASCII transfer (".laa"/".loa").
enum class InputForm : std::int32_t { kBinary = 1, kAscii = -1 };

// The output kind: 1 binary pair, -1 ASCII transfer pair, -2 graphics pair, 0 information
// report; the command line adds the single-file exports NTv2 (2) and GeoTIFF (3).
enum class OutputKind : std::int32_t {
  kBinary = 1,
  kAscii = -1,
  kGraphics = -2,
  kReport = 0,
  kNtv2 = 2,
  kGeoTiff = 3
};

// The units of a graphics pair: 1 seconds of arc, -1 metres.
enum class ShiftUnits : std::int32_t { kArcSeconds = 1, kMetres = -1 };

inline constexpr InputForm kBinaryKind = InputForm::kBinary;
inline constexpr InputForm kAsciiKind = InputForm::kAscii;
inline constexpr OutputKind kOutputBinary = OutputKind::kBinary;
inline constexpr OutputKind kOutputAscii = OutputKind::kAscii;
inline constexpr OutputKind kOutputGraphics = OutputKind::kGraphics;
inline constexpr OutputKind kOutputReport = OutputKind::kReport;
inline constexpr ShiftUnits kArcSeconds = ShiftUnits::kArcSeconds;
inline constexpr ShiftUnits kMetres = ShiftUnits::kMetres;

// The fewest columns whose binary records can hold the header: 4 x (23 + 1) = 96 bytes.
inline constexpr std::int32_t kMinBinaryColumns = 23;
// The largest column or row count the I4 fields of an ASCII transfer header can hold.
inline constexpr std::int32_t kMaxAsciiCount = 9999;

struct PairExtensions {
  std::string_view lat;  // the latitude-shift file's, or the only file's
  std::string_view lon;  // empty for an output of one file
};

struct OutputLayout {
  OutputKind kind;
  char letter;              // the output menu's answer (upper case), 0: command line only
  std::string_view name;    // the command line's --to value
  std::string_view title;   // in messages: "binary", "ASCII transfer", ...
  bool gridPair;            // writes a latitude and a longitude file from the window
  bool buffered;            // window edges one degree beyond the enclosing whole degrees
  bool minimumWidth;        // a window at least 24 spacings wide (what binary records need)
  std::int32_t minColumns;  // fewest columns its layout holds
  std::int32_t minNodes;    // fewest rows and columns its readers take (2: they interpolate)
  std::int32_t maxCount;    // most rows and most columns its layout holds
};

// Every output, in menu order.
std::span<const OutputLayout> OutputLayouts();
const OutputLayout& LayoutOf(OutputKind kind);
// The output a menu letter (either case) or a command-line name selects.
std::optional<OutputKind> OutputKindOfLetter(char letter);
std::optional<OutputKind> OutputKindNamed(std::string_view name);

PairExtensions InputExtensions(InputForm form);
// The files an output writes: a graphics pair in metres is ".lam"/".lom".
PairExtensions OutputExtensions(OutputKind kind, ShiftUnits units);
// "binary" or "ASCII transfer".
std::string_view FormTitle(InputForm form);

// True when the output is a pair in the input's own form (binary to binary, ASCII transfer to
// ASCII transfer): its default basename differs, and it may not take the input's basename.
constexpr bool IsInputsOwnForm(OutputKind kind, InputForm form) {
  return static_cast<std::int32_t>(kind) == static_cast<std::int32_t>(form) &&
         (kind == OutputKind::kBinary || kind == OutputKind::kAscii);
}

}  // namespace kestov
