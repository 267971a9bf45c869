#include "input/SelectInputPair.hpp"

#include <array>
#include <string>
#include <string_view>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GridHeader.hpp"
#include "input/HeaderCheck.hpp"
#include "run/BasenameAnswer.hpp"
#include "run/Fatal.hpp"
#include "run/FieldReaders.hpp"
#include "run/FileNames.hpp"
#include "run/OpeningScreens.hpp"

namespace kestov {
namespace {

// Record length for the first opening of a binary file: enough for its 96-byte header.
constexpr std::int64_t kProvisionalRecordLength = 256;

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

const Layout& BasenamePrompt(std::int32_t inputKind) {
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

const Layout& FilesOpened(std::int32_t inputKind) {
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

PairNames ComposeNames(Basename& basename, std::int32_t inputKind) {
  if (NonBlankPosition(View(basename), 2) == 0) basename = MakeFixedText<28>("kerno");
  const bool binary = inputKind == kBinaryKind;
  return {ComposeFileName(basename, binary ? ".las" : ".laa"),
          ComposeFileName(basename, binary ? ".los" : ".loa")};
}

// Asks the kind question until the answer is blank, A, a, B or b.
std::int32_t AskInputKind(Console& console) {
  for (;;) {
    console.Write(KindQuestion());
    const char answer = console.ReadAnswer();
    if (answer == ' ' || answer == 'B' || answer == 'b') return kBinaryKind;
    if (answer == 'A' || answer == 'a') return kAsciiKind;
    console.Write(IllegalAnswer(), {std::string_view(&answer, 1)});
  }
}

enum class Opening { kOpened, kCannotOpen };

// Opens a binary pair with the provisional record length and reads both headers (a file shorter
// than its 96-byte header ends the run).
Opening OpenBinaryPair(Channel& lat, Channel& lon, const PairNames& names, GridHeader& latHeader,
                       GridHeader& lonHeader) {
  if (!lat.OpenRecordInput(names.latName(), kProvisionalRecordLength)) return Opening::kCannotOpen;
  if (!lon.OpenRecordInput(names.lonName(), kProvisionalRecordLength)) return Opening::kCannotOpen;
  latHeader = ReadBinaryHeader(lat.records());
  lonHeader = ReadBinaryHeader(lon.records());
  return Opening::kOpened;
}

// Opens an ASCII transfer pair and reads both header lines of each file, line 1 of both before
// line 2 of both. An empty file ends the run; an unreadable line 2 counts as a pair that cannot
// be opened.
Opening OpenAsciiPair(Channel& lat, Channel& lon, const PairNames& names, GridHeader& latHeader,
                      GridHeader& lonHeader) {
  if (!lat.OpenTextInput(names.latName())) return Opening::kCannotOpen;
  if (!lon.OpenTextInput(names.lonName())) return Opening::kCannotOpen;
  ReadAsciiHeaderLine1(lat.textInput(), latHeader.identification, latHeader.software);
  ReadAsciiHeaderLine1(lon.textInput(), lonHeader.identification, lonHeader.software);
  if (!ReadAsciiHeaderLine2(lat.textInput(), latHeader)) return Opening::kCannotOpen;
  if (!ReadAsciiHeaderLine2(lon.textInput(), lonHeader)) return Opening::kCannotOpen;
  return Opening::kOpened;
}

// Binary pair: opens both files again with the row record length of the grid.
void ReopenBinaryPair(Channel& lat, Channel& lon, const PairNames& names, std::int32_t nc) {
  lat.Close();
  lon.Close();
  const std::int64_t length = BinaryRecordLength(nc);
  auto reopen = [length](Channel& channel, std::string_view name) {
    if (!channel.OpenRecordInput(name, length)) {
      FatalIoError("open with the row record length", FileLabel(name),
                   "the file can no longer be opened");
    }
  };
  reopen(lat, names.latName());
  reopen(lon, names.lonName());
}

}  // namespace

void SelectInputPair(Console& console, Channels& channels, std::int32_t& inputKind, bool& abandon,
                     Basename& basename, Identification& identification, Software& software,
                     GridGeometry& geometry) {
  const UnitTable& units = channels.units();
  Channel& lat = channels[units.inLat];
  Channel& lon = channels[units.inLon];

  WriteFormFeed(console);
  PairNames names;
  GridHeader latHeader;
  GridHeader lonHeader;
  for (;;) {
    inputKind = AskInputKind(console);
    do {
      console.Write(BasenamePrompt(inputKind));
    } while (!ReadBasenameAnswer(console, basename));
    names = ComposeNames(basename, inputKind);

    const Opening opening = inputKind == kBinaryKind
                                ? OpenBinaryPair(lat, lon, names, latHeader, lonHeader)
                                : OpenAsciiPair(lat, lon, names, latHeader, lonHeader);
    if (opening == Opening::kOpened) break;

    console.Write(CannotBeOpened(), {names.latName(), names.lonName()});
    const char answer = console.ReadAnswer();
    if (answer == 'N' || answer == 'n') {
      abandon = true;
      return;
    }
  }

  identification = lonHeader.identification;
  software = lonHeader.software;
  geometry.nc = lonHeader.nc;
  geometry.nr = lonHeader.nr;
  geometry.xmin = lonHeader.xmin;
  geometry.dx = lonHeader.dx;
  geometry.ymin = lonHeader.ymin;
  geometry.dy = lonHeader.dy;

  // Besides agreeing, the headers must describe a grid whose rows can be read and placed: a
  // hostile header would otherwise make later reads loop, overflow or allocate without bound.
  if (!HeadersAgree(latHeader, lonHeader) || !HeaderIsUsable(lonHeader)) {
    console.Write(HeaderIncorrect(), {names.latName(), names.lonName()});
    abandon = true;
    return;
  }

  if (inputKind == kBinaryKind) ReopenBinaryPair(lat, lon, names, geometry.nc);

  // A usable header has finite far edges, so both calls succeed.
  FarEdge(geometry.nc, geometry.dx, geometry.xmin, geometry.xmax);
  FarEdge(geometry.nr, geometry.dy, geometry.ymin, geometry.ymax);

  console.Write(FilesOpened(inputKind), {names.latName(), names.lonName()});
  console.Write(Extents(), {geometry.ymin, geometry.ymax, -geometry.xmax, -geometry.xmin});
  console.Write(Pause());
  console.ReadAnswer();
  WriteFormFeed(console);
}

}  // namespace kestov
