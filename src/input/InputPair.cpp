#include "input/InputPair.hpp"

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Fatal.hpp"

namespace kestov {
namespace {

// Record length for the first opening of a binary file: enough for its 96-byte header.
constexpr std::int64_t kProvisionalRecordLength = 256;

bool OpenBinaryPair(Channel& lat, Channel& lon, std::string_view latName, std::string_view lonName,
                    GridHeader& latHeader, GridHeader& lonHeader) {
  if (!lat.OpenRecordInput(latName, kProvisionalRecordLength)) return false;
  if (!lon.OpenRecordInput(lonName, kProvisionalRecordLength)) return false;
  latHeader = ReadBinaryHeader(lat.records());
  lonHeader = ReadBinaryHeader(lon.records());
  return true;
}

bool OpenAsciiPair(Channel& lat, Channel& lon, std::string_view latName, std::string_view lonName,
                   GridHeader& latHeader, GridHeader& lonHeader) {
  if (!lat.OpenTextInput(latName)) return false;
  if (!lon.OpenTextInput(lonName)) return false;
  ReadAsciiHeaderLine1(lat.textInput(), latHeader.identification, latHeader.software);
  ReadAsciiHeaderLine1(lon.textInput(), lonHeader.identification, lonHeader.software);
  if (!ReadAsciiHeaderLine2(lat.textInput(), latHeader)) return false;
  if (!ReadAsciiHeaderLine2(lon.textInput(), lonHeader)) return false;
  return true;
}

// Binary pair: opens both files again with the row record length of the grid.
void ReopenBinaryPair(Channel& lat, Channel& lon, std::string_view latName,
                      std::string_view lonName, std::int32_t nc) {
  lat.Close();
  lon.Close();
  const std::int64_t length = BinaryRecordLength(nc);
  auto reopen = [length](Channel& channel, std::string_view name) {
    if (!channel.OpenRecordInput(name, length)) {
      FatalIoError("open with the row record length", FileLabel(name),
                   "the file can no longer be opened");
    }
  };
  reopen(lat, latName);
  reopen(lon, lonName);
}

}  // namespace

PairOpening OpenInputPair(Channel& lat, Channel& lon, InputForm form, std::string_view latName,
                          std::string_view lonName, InputPair& pair) {
  GridHeader latHeader;
  GridHeader lonHeader;
  const bool opened = form == InputForm::kBinary
                          ? OpenBinaryPair(lat, lon, latName, lonName, latHeader, lonHeader)
                          : OpenAsciiPair(lat, lon, latName, lonName, latHeader, lonHeader);
  if (!opened) return PairOpening::kCannotOpen;

  pair.form = form;
  pair.latName.assign(latName);
  pair.lonName.assign(lonName);
  pair.identification = lonHeader.identification;
  pair.latIdentification = latHeader.identification;
  pair.software = lonHeader.software;
  GridGeometry& geometry = pair.geometry;
  geometry.nc = lonHeader.nc;
  geometry.nr = lonHeader.nr;
  geometry.xmin = lonHeader.xmin;
  geometry.dx = lonHeader.dx;
  geometry.ymin = lonHeader.ymin;
  geometry.dy = lonHeader.dy;

  // Besides agreeing, the headers must describe a grid whose rows can be read and placed: a
  // hostile header would otherwise make later reads loop, overflow or allocate without bound.
  pair.headerProblem = HeaderProblem(latHeader, lonHeader, form);
  if (!pair.headerProblem.empty()) {
    pair.headerDifference = FirstHeaderDifference(latHeader, lonHeader);
    return PairOpening::kHeaderIncorrect;
  }
  if (form == InputForm::kBinary) ReopenBinaryPair(lat, lon, latName, lonName, geometry.nc);

  // A usable header has finite far edges, so both calls succeed.
  FarEdge(geometry.nc, geometry.dx, geometry.xmin, geometry.xmax);
  FarEdge(geometry.nr, geometry.dy, geometry.ymin, geometry.ymax);
  return PairOpening::kOpened;
}

}  // namespace kestov
