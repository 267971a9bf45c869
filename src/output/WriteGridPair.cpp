#include "output/WriteGridPair.hpp"

#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "output/WindowWriters.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {

void WriteGridPair(Console& console, Channels& channels, const InputPair& input,
                   const OutputChoice& output, const ExtractionWindow& window,
                   const ShiftStatistics& statistics) {
  const OutputKindRow& kind = *output.kind;
  if (!kind.gridPair) return;  // the report has no grid pair to write
  const FileName& outLatName = output.outLatName;
  const FileName& outLonName = output.outLonName;
  // Both names are cut to the length of the latitude name (they differ in the extension only).
  const std::string_view latShown = WithoutTrailingBlanks(View(outLatName));
  const std::string_view lonShown(outLonName.data(), latShown.size());
  static const Layout announcement(
      "(/, \" KESTOV is now creating the '\", A, \"' and '\", A, \"' files.\", /, "
      "\" This process may take several minutes.\")");
  const WindowOutput written{input.geometry, window,   statistics,
                             output.units,   latShown, WithoutTrailingBlanks(View(outLonName))};
  // A text output that could not hold every value of the window is never begun: the screen
  // says what and why before the run ends.
  static const Layout refused(
      "(/, \" *** ERROR *** \", /, \" The \", A, \" files cannot hold \", A, \":\","
      " /, \" \", A, \".  No output files have been created.\")");
  WriteWindow(
      kind, input.rows(), channels, written,
      [&](const UnwritableValue& unwritable) {
        console.Write(refused, {kind.title, std::string_view(unwritable.what),
                                std::string_view(unwritable.why)});
      },
      [&] {
        console.Write(announcement, {latShown, lonShown});
      },
      nullptr);

  const Layout created("(/, \" " + std::string(kind.created) +
                       " files '\", A, \"' and '\", A, \"'\", \" have been created.\")");
  console.Write(created, {latShown, lonShown});
}

}  // namespace kestov
