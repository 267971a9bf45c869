#include "input/InputPair.hpp"

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/PairRows.hpp"
#include "input/HeaderCheck.hpp"
#include "input/InputForms.hpp"
#include "io/Fatal.hpp"

namespace kestov {
namespace {

// Record length for the first opening of a binary file: enough for its 96-byte header.
constexpr std::int64_t kProvisionalRecordLength = 256;

struct PairHeaders {
  GridHeader lat;
  GridHeader lon;
};

// Binary pair: opens both files again with the row record length of the grid.
void ReopenBinaryPair(Channel& lat, Channel& lon, const InputFiles& files, std::int32_t nc) {
  lat.Close();
  lon.Close();
  const std::int64_t length = BinaryRecordLength(nc);
  auto reopen = [length](Channel& channel, std::string_view name) {
    if (!channel.OpenRecordInput(name, length)) {
      FatalIoError("open with the row record length", FileLabel(name),
                   "the file can no longer be opened");
    }
  };
  reopen(lat, files.lat);
  reopen(lon, files.lon);
}

// The pair's facts from its headers; kOpened when they agree and describe a grid whose rows can
// be read and placed (a hostile header would otherwise make later reads loop, overflow or
// allocate without bound).
InputOpening CheckPair(InputForm form, const InputFiles& files, const PairHeaders& headers) {
  InputOpening opening;
  InputPair& pair = opening.pair;
  pair.form = FormRow(PairForms(), form);
  pair.latName.assign(files.lat);
  pair.lonName.assign(files.lon);
  pair.identification = headers.lon.identification;
  pair.latIdentification = headers.lat.identification;
  pair.software = headers.lon.software;
  GridGeometry& geometry = pair.geometry;
  geometry.nc = headers.lon.nc;
  geometry.nr = headers.lon.nr;
  geometry.xmin = headers.lon.xmin;
  geometry.dx = headers.lon.dx;
  geometry.ymin = headers.lon.ymin;
  geometry.dy = headers.lon.dy;
  pair.headerProblem = HeaderProblem(headers.lat, headers.lon, *pair.form);
  if (!pair.headerProblem.empty()) {
    pair.headerDifference = FirstHeaderDifference(headers.lat, headers.lon);
    opening.status = PairOpening::kHeaderIncorrect;
    return opening;
  }
  // A usable header has finite far edges, so both are there.
  geometry.xmax = FarEdge(geometry.nc, geometry.dx, geometry.xmin).value_or(0);
  geometry.ymax = FarEdge(geometry.nr, geometry.dy, geometry.ymin).value_or(0);
  opening.status = PairOpening::kOpened;
  return opening;
}

}  // namespace

InputOpening OpenBinaryPair(Channel& lat, Channel& lon, const InputFiles& files) {
  if (!lat.OpenRecordInput(files.lat, kProvisionalRecordLength)) return {};
  if (!lon.OpenRecordInput(files.lon, kProvisionalRecordLength)) return {};
  const PairHeaders headers{ReadBinaryHeader(lat.records()), ReadBinaryHeader(lon.records())};
  InputOpening opening = CheckPair(InputForm::kBinary, files, headers);
  if (opening.status != PairOpening::kOpened) return opening;
  ReopenBinaryPair(lat, lon, files, headers.lon.nc);
  opening.pair.input = BinaryPairInput(lat, lon, headers.lon);
  return opening;
}

InputOpening OpenAsciiPair(Channel& lat, Channel& lon, const InputFiles& files) {
  if (!lat.OpenTextInput(files.lat)) return {};
  if (!lon.OpenTextInput(files.lon)) return {};
  PairHeaders headers;
  ReadAsciiHeaderLine1(lat.textInput(), headers.lat.identification, headers.lat.software);
  ReadAsciiHeaderLine1(lon.textInput(), headers.lon.identification, headers.lon.software);
  if (!ReadAsciiHeaderLine2(lat.textInput(), headers.lat)) return {};
  if (!ReadAsciiHeaderLine2(lon.textInput(), headers.lon)) return {};
  InputOpening opening = CheckPair(InputForm::kAscii, files, headers);
  if (opening.status != PairOpening::kOpened) return opening;
  opening.pair.input = AsciiPairInput(lat, lon, headers.lon);
  return opening;
}

}  // namespace kestov
