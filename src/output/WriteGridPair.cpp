#include "output/WriteGridPair.hpp"

#include <string_view>

#include "output/OutputKind.hpp"
#include "output/UnwritableValues.hpp"
#include "output/WindowWriters.hpp"
#include "run/FieldReaders.hpp"

namespace kestov {
namespace {

// A file name without its trailing blanks, as the file is opened.
std::string_view Trimmed(const FileName& name) {
  return std::string_view(name.data(), static_cast<std::size_t>(NonBlankPosition(View(name), 2)));
}

}  // namespace

void WriteGridPair(Console& console, Channels& channels, const GridGeometry& geometry,
                   const ShiftStatistics& statistics, InputForm inputKind, OutputKind outputKind,
                   const ExtractionWindow& window, const FileName& outLatName,
                   const FileName& outLonName, ShiftUnits shiftUnits) {
  if (!LayoutOf(outputKind).gridPair) return;  // the report has no grid pair to write
  // A text output that could not hold every value of the window is never begun.
  if (const auto unwritable = FindUnwritableValue(statistics, outputKind, shiftUnits)) {
    static const Layout refused(
        "(/, \" *** ERROR *** \", /, \" The \", A, \" files cannot hold \", A, \":\","
        " /, \" \", A, \".  No output files have been created.\")");
    console.Write(refused, {LayoutOf(outputKind).title, std::string_view(unwritable->what),
                            std::string_view(unwritable->why)});
  }

  // Both names are cut to the length of the latitude name (they differ in the extension only).
  const std::size_t n = static_cast<std::size_t>(NonBlankPosition(View(outLatName), 2));
  const std::string_view latShown(outLatName.data(), n);
  const std::string_view lonShown(outLonName.data(), n);
  static const Layout announcement(
      "(/, \" KESTOV is now creating the '\", A, \"' and '\", A, \"' files.\", /, "
      "\" This process may take several minutes.\")");
  const WindowOutput output{geometry,           window, statistics, shiftUnits, Trimmed(outLatName),
                            Trimmed(outLonName)};
  WriteWindow(
      outputKind, inputKind, channels, output,
      [&] {
        console.Write(announcement, {latShown, lonShown});
      },
      nullptr);

  static const Layout binaryReport(
      "(/, \" Binary files '\", A, \"' and '\", A, \"'\", \" have been created.\")");
  static const Layout asciiReport(
      "(/, \" ASCII files '\", A, \"' and '\", A, \"'\", \" have been created.\")");
  console.Write(outputKind == kOutputBinary ? binaryReport : asciiReport, {latShown, lonShown});
}

}  // namespace kestov
