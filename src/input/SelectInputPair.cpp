#include "input/SelectInputPair.hpp"

#include <array>
#include <string>
#include <string_view>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GridHeader.hpp"
#include "input/HeaderCheck.hpp"
#include "input/InputPair.hpp"
#include "io/BasenameAnswer.hpp"
#include "io/Console.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {
namespace {

const Layout& KindQuestion() {
  static const Layout layout(
      "(\" For the input files enter:\","
      " /, \"     'A' for ASCII transfer format.\","
      " /, \"     'B' for binary - TERVAL data file format).\","
      " /, \" (Default is B)\")");
  return layout;
}

const Layout& IllegalAnswer() {
  static const Layout layout("(/, \" ERROR - '\", A1, \"' is not a legal answer.\")");
  return layout;
}

const Layout& BasenamePrompt(InputForm inputKind) {
  static const Layout binary(
      "(\" Enter the basename for the pair of input TERVAL\", \" grid files from which the\","
      " /, \" new grids will be extracted.  The '.las'\", \" and '.los' extensions will be\","
      " /, \" added to the basename by KESTOV.  The default\", \" basename is 'kerno'.\")");
  static const Layout ascii(
      "(\" Enter the basename for the pair of input TERVAL\", \" grid files from which the\","
      " /, \" new grids will be extracted.  The '.laa'\", \" and '.loa' extensions will be\","
      " /, \" added to the basename by KESTOV.  The default\", \" basename is 'kerno'.\")");
  return inputKind == kBinaryKind ? binary : ascii;
}

const Layout& FilesOpened(InputForm inputKind) {
  static const Layout binary(
      "(/, \" Binary files '\", A, \"' and '\", A, \"' have\", \" been opened.\")");
  static const Layout ascii(
      "(/, \" ASCII files '\", A, \"' and '\", A, \"' have\", \" been opened.\")");
  return inputKind == kBinaryKind ? binary : ascii;
}

const Layout& Extents() {
  // The two blanks before "(+N)" line the latitude record up with the longitude record.
  static const Layout layout(
      "(/, \" Their minimum and maximum latitudes  (+N) are: \", 2F8.0,"
      " /, \" Their minimum and maximum longitudes (+W) are: \", 2F8.0, /)");
  return layout;
}

const Layout& Pause() {
  static const Layout layout("(14X, \"(Hit RETURN to continue.)\")");
  return layout;
}

const Layout& CannotBeOpened() {
  static const Layout layout(
      "(/, \" *** ERROR *** '\", A, \"' and '\", A, \"' cannot\", \" be opened!\","
      " /, \" Do you wish to try again (Y/N)?\","
      " /, \" (Default is Y)\")");
  return layout;
}

const Layout& HeaderIncorrect() {
  static const Layout layout(
      "(/, 5X, \" *********** ERROR ***********\","
      " /, \" The header information in grid files\","
      " /, \" '\", A, \"' and '\", A, \"'\","
      " /, \" is incorrect!  One or both of these files is\", \" corrupted or the wrong "
      "format.\")");
  return layout;
}

// The two file names of the pair. A blank basename becomes "kerno"; a typed one keeps its
// leading blanks.
struct PairNames {
  ComposedName lat;
  ComposedName lon;
  std::string_view latName() const { return lat.text(); }
  std::string_view lonName() const { return lon.text(); }
};

PairNames ComposeNames(Basename& basename, InputForm inputKind) {
  if (NonBlankPosition(View(basename), 2) == 0) basename = MakeFixedText<28>("kerno");
  const bool binary = inputKind == kBinaryKind;
  return {ComposeFileName(basename, binary ? ".las" : ".laa"),
          ComposeFileName(basename, binary ? ".los" : ".loa")};
}

// Asks the kind question until the answer is blank, A, a, B or b.
InputForm AskInputKind(Console& console) {
  for (;;) {
    console.Write(KindQuestion());
    const char answer = console.ReadAnswer();
    if (answer == ' ' || answer == 'B' || answer == 'b') return kBinaryKind;
    if (answer == 'A' || answer == 'a') return kAsciiKind;
    console.Write(IllegalAnswer(), {std::string_view(&answer, 1)});
  }
}

}  // namespace

void SelectInputPair(Console& console, Channels& channels, InputForm& inputKind, bool& abandon,
                     Basename& basename, Identification& identification, Software& software,
                     GridGeometry& geometry) {
  const UnitTable& units = channels.units();
  Channel& lat = channels[units.inLat];
  Channel& lon = channels[units.inLon];

  WriteFormFeed(console);
  PairNames names;
  InputPair pair;
  for (;;) {
    inputKind = AskInputKind(console);
    do {
      console.Write(BasenamePrompt(inputKind));
    } while (!ReadBasenameAnswer(console, basename));
    names = ComposeNames(basename, inputKind);

    const PairOpening opening =
        OpenInputPair(lat, lon, inputKind, names.latName(), names.lonName(), pair);
    if (opening == PairOpening::kHeaderIncorrect) {
      console.Write(HeaderIncorrect(), {names.latName(), names.lonName()});
      abandon = true;
      return;
    }
    if (opening == PairOpening::kOpened) break;

    console.Write(CannotBeOpened(), {names.latName(), names.lonName()});
    const char answer = console.ReadAnswer();
    if (answer == 'N' || answer == 'n') {
      abandon = true;
      return;
    }
  }

  identification = pair.identification;
  software = pair.software;
  geometry = pair.geometry;
  console.Write(FilesOpened(inputKind), {names.latName(), names.lonName()});
  console.Write(Extents(), {geometry.ymin, geometry.ymax, -geometry.xmax, -geometry.xmin});
  console.Write(Pause());
  console.ReadAnswer();
  WriteFormFeed(console);
}

}  // namespace kestov
