#include "output/ChooseOutput.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "gridfiles/BinaryGrid.hpp"
#include "output/OutputKind.hpp"
#include "output/ReportOpening.hpp"
#include "run/BasenameAnswer.hpp"
#include "run/FieldReaders.hpp"
#include "run/FileNames.hpp"

namespace kestov {
namespace {

// True when both names denote one existing file (another spelling of the same path, a link,
// a name that differs only in letter case where the file system ignores case).
bool SameExistingFile(std::string_view a, std::string_view b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(std::filesystem::path(std::string(a)),
                                                std::filesystem::path(std::string(b)), error);
  return !error && same;
}

}  // namespace

void ChooseOutput(Console& console, Channels& channels, const GridGeometry& geometry,
                  std::int32_t inputKind, std::int32_t& outputKind, FileName& outLatName,
                  FileName& outLonName, const Basename& basename,
                  const Identification& identification, const Software& software,
                  std::int32_t& shiftUnits) {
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
    if (answer == ' ' || answer == 'B' || answer == 'b') {
      outputKind = kOutputBinary;
    } else if (answer == 'A' || answer == 'a') {
      outputKind = kOutputAscii;
    } else if (answer == 'G' || answer == 'g') {
      outputKind = kOutputGraphics;
    } else if (answer == 'I' || answer == 'i') {
      outputKind = kOutputReport;
    } else {
      console.Write(illegal, {std::string_view(&answer, 1)});
      continue;
    }
    // No window of a grid this narrow can be stored in binary form.
    if (outputKind == kOutputBinary && geometry.nc < kMinBinaryColumns) {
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
  const Basename defaultName = outputKind == inputKind ? MakeFixedText<28>("kestov") : basename;
  const std::string_view defaultShown =
      View(defaultName).substr(0, static_cast<std::size_t>(NonBlankPosition(View(defaultName), 2)));

  // The units, for graphics only; any answer but M means seconds of arc.
  if (outputKind == kOutputGraphics) {
    console.Write(unitsQuestion);
    const char answer = console.ReadAnswer();
    shiftUnits = answer == 'M' || answer == 'm' ? kMetres : kArcSeconds;
  }

  std::string_view latExtension = ".inf";
  std::string_view lonExtension;
  if (outputKind == kOutputBinary) {
    latExtension = ".las";
    lonExtension = ".los";
  } else if (outputKind == kOutputAscii) {
    latExtension = ".laa";
    lonExtension = ".loa";
  } else if (outputKind == kOutputGraphics) {
    latExtension = shiftUnits == kMetres ? ".lam" : ".lag";
    lonExtension = shiftUnits == kMetres ? ".lom" : ".log";
  }
  const bool binaryInput = inputKind == kBinaryKind;
  const ComposedName inLatName = ComposeFileName(basename, binaryInput ? ".las" : ".laa");
  const ComposedName inLonName = ComposeFileName(basename, binaryInput ? ".los" : ".loa");

  // The basename, asked again while it would name the input pair.
  ComposedName latName;
  ComposedName lonName;
  for (;;) {
    if (outputKind == kOutputReport) {
      console.Write(reportNameQuestion, {defaultShown});
    } else {
      console.Write(gridNameQuestion, {latExtension, lonExtension, defaultShown});
    }
    Basename answer;
    if (!ReadBasenameAnswer(console, answer)) continue;
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' '; })) {
      answer = defaultName;
    }
    latName = ComposeFileName(answer, latExtension);
    bool refused = false;
    if (outputKind != kOutputReport) {
      lonName = ComposeFileName(answer, lonExtension);
      refused = (outputKind == kOutputBinary || outputKind == kOutputAscii) &&
                outputKind == inputKind && answer == basename;
      // Other spellings of the input pair's names are refused too: writing the output would
      // replace the input files.
      for (const ComposedName* name : {&latName, &lonName}) {
        refused = refused || SameExistingFile(name->text(), inLatName.text()) ||
                  SameExistingFile(name->text(), inLonName.text());
      }
    }
    if (!refused) break;
    console.Write(inputName, {View(answer)});
  }

  outLatName = latName.field;
  if (outputKind != kOutputReport) {
    outLonName = lonName.field;
    return;
  }
  TextOutputFile& report = channels[channels.units().outLat].CreateTextOutput(latName.text());
  WriteReportOpening(report, geometry, inputKind, basename, identification, software);
}

}  // namespace kestov
