/*
 * Asks in turn for the output kind, the units where the kind offers them, and a basename,
 * repeating a question until its answer can be used. Each answer shapes the next step: the kind
 * decides the default name and whether units are asked, and kind and units together give the
 * extensions the names are built from. A grid pair leaves here as two names with no file created
 * by this code; a report is created and its opening part written before the return.
 */
#include "output/ChooseOutput.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "io/BasenameAnswer.hpp"
#include "io/FileNames.hpp"
#include "output/OutputKinds.hpp"
#include "output/OutputNames.hpp"
#include "output/ReportOpening.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {

OutputChoice ChooseOutput(Console& console, Channels& channels, const InputPair& input,
                          const Basename& basename) {
  const GridGeometry& geometry = input.geometry;
  OutputChoice choice;
  // Both names start blank because a FixedText has no initial value of its own; the longitude name
  // stays blank for a report.
  choice.outLatName = MakeFixedText<32>("");
  choice.outLonName = MakeFixedText<32>("");
  static const Layout menu(
      "(\" For the output files enter:\","
      " /, \"     'A' for ASCII transfer format.\","
      " /, \"     'B' for binary - TERVAL data file format.\","
      " /, \"     'G' for ASCII graphics format. \","
      " \" There are five header information records,\","
      " /, \"         and the record lengths\", \" can be VERY large.\","
      " /, \"     'I' for input file information written to a\", \" single output file.\","
      " /, \" (Default is B)\")");
  static const Layout illegal("(/, \" ERROR - '\", A1, \"' is not a legal answer.\")");
  static const Layout tooFewColumns(
      "(/, \" ERROR - A binary grid needs at least 23 columns; this grid has\","
      " /, \" only \", A, \" columns.  Choose another output format.\")");
  static const Layout unitsQuestion(
      "(/, \" Do you wish the ouput grids to have the shifts\","
      " \" in seconds of arc or in meters?\","
      " /, \" Enter 'S' for seconds of arc or 'M' for\","
      " \" meters.  The default is seconds of arc.\")");
  static const Layout gridNameQuestion(
      "(/, \" Enter the file name for the new pair of\", \" TERVAL grids.  Enter only the\","
      " /, \" basename.  The '\", A, \"' and '\", A, \"' extensions\", \" will be added to the\","
      " /, \" basename by KESTOV.  The default base file name\", \" is '\", A, \"'.\")");
  static const Layout reportNameQuestion(
      "(/, \" Enter the file name for the grid information\", \" file.  Enter only the basename.\","
      " /, \" The '.inf' extension will be added to the\", \" basename by KESTOV.  The default\","
      " /, \" base file name is '\", A, \"'.\")");
  static const Layout inputName(
      "(/, \" ***** ERROR ****\","
      " /, \" File '\", A28, \"' is the name of the input file!\","
      " /, \" You must choose another name.\")");

  // The kind.
  for (;;) {
    console.Write(menu);
    const char answer = console.ReadAnswer();
    // A blank answer is looked up as 'B', so the default passes the same column test as a typed
    // letter.
    const OutputKindRow* chosen = answer == ' ' ? OutputOfLetter(DialogueOutputs(), 'B')
                                                : OutputOfLetter(DialogueOutputs(), answer);
    if (chosen == nullptr) {
      console.Write(illegal, {std::string_view(&answer, 1)});
      continue;
    }
    choice.kind = chosen;
    // No window of a grid this narrow can be stored in binary form.
    if (geometry.nc < chosen->minColumns) {
      // The row's own minimum decides: a grid of one column is refused for binary but accepted for
      // graphics, whose minimum is 1. The whole menu is then shown again.
      std::array<char, 16> digits{};
      const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), geometry.nc).ptr;
      console.Write(
          tooFewColumns,
          {std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()))});
      continue;
    }
    break;
  }

  // The default basename: "kestov" for an output in the input's own form.
  const OutputKindRow& output = *choice.kind;
  // An ASCII input written as ASCII is offered "kestov", since its own basename would give the
  // input's names again; written as binary it is offered the input's basename, which gets other
  // extensions.
  const Basename defaultName =
      IsInputsOwnForm(output, input.form->form) ? MakeFixedText<28>("kestov") : basename;
  const std::string_view defaultShown = WithoutTrailingBlanks(View(defaultName));

  // The units, for graphics only; any answer but M means seconds of arc.
  if ((output.options & kUnitsOption) != 0) {
    console.Write(unitsQuestion);
    const char answer = console.ReadAnswer();
    choice.units = answer == 'M' || answer == 'm' ? ShiftUnits::kMetres : ShiftUnits::kArcSeconds;
  }

  // Must follow the units question: graphics names end in .lag and .log for seconds of arc, but
  // .lam and .lom for metres.
  const PairExtensions& extensions = ExtensionsIn(output, choice.units);
  const std::string_view latExtension = extensions.lat;
  const std::string_view lonExtension = extensions.lon;

  // The basename, asked again while it would name the input pair.
  ComposedName latName;
  ComposedName lonName;
  for (;;) {
    if (!output.gridPair) {
      console.Write(reportNameQuestion, {defaultShown});
    } else {
      console.Write(gridNameQuestion, {latExtension, lonExtension, defaultShown});
    }
    Basename answer;
    if (!ReadBasenameAnswer(console, answer)) continue;
    // An all-blank answer takes the default before the names are composed, so the default is
    // checked against the input pair as well.
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' '; })) {
      answer = defaultName;
    }
    latName = ComposeFileName(answer, latExtension);
    // A report has one name and skips the comparison with the input pair; lonName stays unset and
    // is not read later.
    if (!output.gridPair) break;
    lonName = ComposeFileName(answer, lonExtension);
    // Other spellings of the input pair's names are refused too: writing the output would
    // replace the input files.
    if (!OutputNamesRefused(output, input.form->form, answer == basename, latName.text(),
                            lonName.text(), input.latName, input.lonName)) {
      break;
    }
    console.Write(inputName, {View(answer)});
  }

  // Stored only once the loop has accepted the name, so a refused one never reaches the caller.
  choice.outLatName = latName.field;
  if (output.gridPair) {
    choice.outLonName = lonName.field;
    return choice;
  }
  // Only a report gets this far, on the unit that otherwise serves the latitude file.
  TextOutputFile& report = channels[channels.units().outLat].CreateTextOutput(latName.text());
  WriteReportOpening(report, geometry, *input.form, input.latName, input.lonName,
                     input.identification, input.software);
  return choice;
}

}  // namespace kestov
