#include "output/WriteGridPair.hpp"

#include <string_view>

#include "gridfiles/Layouts.hpp"
#include "output/WindowWriters.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {

void WriteGridPair(Console& console, Channels& channels, const GridGeometry& geometry,
                   const ShiftStatistics& statistics, InputForm inputKind, OutputKind outputKind,
                   const ExtractionWindow& window, const FileName& outLatName,
                   const FileName& outLonName, ShiftUnits shiftUnits) {
  if (!LayoutOf(outputKind).gridPair) return;  // the report has no grid pair to write
  // Both names are cut to the length of the latitude name (they differ in the extension only).
  const std::string_view latShown = WithoutTrailingBlanks(View(outLatName));
  const std::string_view lonShown(outLonName.data(), latShown.size());
  static const Layout announcement(
      "(/, \" KESTOV is now creating the '\", A, \"' and '\", A, \"' files.\", /, "
      "\" This process may take several minutes.\")");
  const WindowOutput output{geometry,   window,   statistics,
                            shiftUnits, latShown, WithoutTrailingBlanks(View(outLonName))};
  // A text output that could not hold every value of the window is never begun: the screen
  // says what and why before the run ends.
  static const Layout refused(
      "(/, \" *** ERROR *** \", /, \" The \", A, \" files cannot hold \", A, \":\","
      " /, \" \", A, \".  No output files have been created.\")");
  WriteWindow(
      outputKind, inputKind, channels, output,
      [&](const UnwritableValue& unwritable) {
        console.Write(refused, {LayoutOf(outputKind).title, std::string_view(unwritable.what),
                                std::string_view(unwritable.why)});
      },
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
