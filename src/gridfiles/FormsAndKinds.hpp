// The rows that say what an input form and an output kind are and do: one row per form and per
// kind, holding every fact a decision about it needs (its letter and command-line word, title,
// extensions, count limits, how a window is moved out for it, whether it needs the statistics
// pass, which options apply to it, which values it cannot hold) and its reader or writer.
// Nothing outside a row asks which form or kind it holds.
//
// The tables of rows stand with the front end that offers them: the dialogue's pair forms and
// kinds (input/InputForms.hpp, output/OutputKinds.hpp), and the command line's, which adds the
// exports (cli/Tables.hpp), so that the dialogue's libraries link no library of the exports.
// The single-file forms (NTv2, GeoTIFF), told by their first bytes, have a table of their own
// beside their readers (gridfiles/ShiftGridFile.cpp). A row is handed down as `const ...Row&`;
// the floors below never look a kind up again.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace kestov {

class Channel;
class Channels;
class WindowWriter;
struct WindowOutput;
struct InputOpening;
struct InputFiles;

// The input pair's form: 1 binary (".las"/".los"), -1 ASCII transfer (".laa"/".loa").
enum class InputForm : std::int32_t { kBinary = 1, kAscii = -1 };

// The output kind: 1 binary pair, -1 ASCII transfer pair, -2 graphics pair, 0 information
// report; the command line adds the single-file exports NTv2 (2), GeoTIFF (3) and GGXF (4).
enum class OutputKind : std::int32_t {
  kBinary = 1,
  kAscii = -1,
  kGraphics = -2,
  kReport = 0,
  kNtv2 = 2,
  kGeoTiff = 3,
  kGgxf = 4
};

// The units of a graphics pair: 1 seconds of arc, -1 metres.
enum class ShiftUnits : std::int32_t { kArcSeconds = 1, kMetres = -1 };

// The fewest columns whose binary records can hold the header: 4 x (23 + 1) = 96 bytes.
inline constexpr std::int32_t kMinBinaryColumns = 23;
// The largest column or row count the I4 fields of an ASCII transfer header can hold.
inline constexpr std::int32_t kMaxAsciiCount = 9999;
// No count limit of the layout.
inline constexpr std::int32_t kUnlimitedCount = std::numeric_limits<std::int32_t>::max();

struct PairExtensions {
  std::string_view lat;  // the latitude-shift file's, or the only file's
  std::string_view lon;  // empty for a form or output of one file
};

// ---------------------------------------------------------------------------- input forms

// Opens the input named by `files` (the pair's two names, or one name and an empty second) and
// reads its facts; see InputOpening (input/InputPair.hpp). The row's reader. A pair's files
// are opened on the two channels (the run's inLat and inLon); a single-file form may keep its
// file in the input it returns instead.
using InputOpener = InputOpening (*)(Channel& lat, Channel& lon, const InputFiles& files);
// True when the file's first bytes are those of the form (for forms told by their content, not
// by the extensions of a pair). Never fails: an unreadable file is not of the form.
using FormDetector = bool (*)(std::string_view file);

struct InputFormRow {
  InputForm form;
  char letter;                // the input menu's answer (upper case), 0: command line only
  std::string_view word;      // the command line's --from value
  std::string_view title;     // in messages: "binary", "ASCII transfer"
  std::string_view opened;    // "Binary" or "ASCII": "... files '...' and '...' have been opened."
  std::string_view reported;  // " binary." or " ASCII.": "Files '...' and '...' are binary."
  PairExtensions extensions;  // the files of the form
  // Fewest columns its files can hold: a binary pair's first record holds its 96-byte header.
  std::int32_t minColumns;
  FormDetector detect;  // null: told by the extensions and the files present
  InputOpener open;     // opens the input and checks its headers
};

// ---------------------------------------------------------------------------- output kinds

// Creates the output files of a window on outLat (and outLon) and writes their headers; the
// row's writer (output/WindowWriters.hpp).
using WindowWriterFactory = std::unique_ptr<WindowWriter> (*)(Channels& channels,
                                                              const WindowOutput& output);

// The values an output can hold (output/UnwritableValues.hpp).
enum class ValuesHeld : std::uint8_t {
  kEvery,                // the values as they are (binary, the exports, the report)
  kFixedField,           // what F12.6 shows without asterisks; NaN and infinities as text
  kNumbersInFixedField,  // the same, but only numbers: its reader takes nothing else
};

// The command-line options an output takes besides -o.
enum OutputOption : std::uint32_t {
  kWindowOption = 1,            // --window
  kUnitsOption = 2,             // --units
  kDatumsOption = 4,            // --source-datum, --target-datum, --created, --updated, ...
  kCrsOption = 8,               // --source-crs, --target-crs
  kTiffTextOption = 16,         // --description, --copyright, --area-of-use
  kGgxfTextOption = 32,         // --title, --product-version
  kAccuracyUnitOption = 64,     // --accuracy-unit
  kIdentificationOption = 128,  // --identification (a TERVAL header's)
};

struct OutputKindRow {
  OutputKind kind;
  char letter;                // the output menu's answer (upper case), 0: command line only
  std::string_view word;      // the command line's --to value
  std::string_view title;     // in messages: "binary", "ASCII transfer", ...
  std::string_view created;   // "Binary" or "ASCII": "... files '...' and '...' have been created."
  PairExtensions extensions;  // the files written (shifts in seconds of arc)
  PairExtensions metresExtensions;   // the files written in metres (outputs with units)
  std::optional<InputForm> ownForm;  // the input form whose pair it writes, if any: its default
                                     // basename differs, and it may not take the input's
  bool gridPair;                     // writes a latitude and a longitude file from the window
  bool describesInput;      // the information report: of the whole input, the table in the file
  bool buffered;            // window edges one degree beyond the enclosing whole degrees
  bool minimumWidth;        // a window at least 24 spacings wide (what binary records need)
  std::int32_t minColumns;  // fewest columns its layout holds
  std::int32_t minNodes;    // fewest rows and columns its readers take (2: they interpolate)
  std::int32_t maxCount;    // most rows and most columns its layout holds
  bool needsStatistics;     // its writer or file needs the statistics of the window first
  std::uint32_t options;    // the OutputOption values that apply
  ValuesHeld held;
  WindowWriterFactory writer;  // null for the report, which its dialogue writes
  // The exports: the writer takes a list of images, each sub-grid (or a window of one, or of a
  // pair) in the input's own 64-bit positions (output/ExportImages.hpp), rather than a window
  // of the 32-bit lattice of a TERVAL header.
  bool writesImages = false;
};

// The row of a menu letter (either case) or of a command-line word, if the table has one.
const InputFormRow* FormOfLetter(std::span<const InputFormRow> forms, char letter);
const InputFormRow* FormNamed(std::span<const InputFormRow> forms, std::string_view word);
const OutputKindRow* OutputOfLetter(std::span<const OutputKindRow> outputs, char letter);
const OutputKindRow* OutputNamed(std::span<const OutputKindRow> outputs, std::string_view word);
// The row of a form or kind in the table; null when the table has none.
const InputFormRow* FormRow(std::span<const InputFormRow> forms, InputForm form);
const OutputKindRow* OutputRow(std::span<const OutputKindRow> outputs, OutputKind kind);

// The files an output writes in the given units.
inline const PairExtensions& ExtensionsIn(const OutputKindRow& output, ShiftUnits units) {
  return units == ShiftUnits::kMetres && (output.options & kUnitsOption) != 0
             ? output.metresExtensions
             : output.extensions;
}

// True when the output is a pair in the input's own form (binary to binary, ASCII transfer to
// ASCII transfer): its default basename differs, and it may not take the input's basename.
inline bool IsInputsOwnForm(const OutputKindRow& output, InputForm form) {
  return output.ownForm == form;
}

}  // namespace kestov
