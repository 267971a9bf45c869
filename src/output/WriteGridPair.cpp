#include "output/WriteGridPair.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GraphicsGrid.hpp"
#include "gridfiles/GridHeader.hpp"
#include "output/OutputKind.hpp"
#include "output/ShiftToMetres.hpp"
#include "output/UnwritableValues.hpp"
#include "run/Fatal.hpp"
#include "run/FieldReaders.hpp"

namespace kestov {
namespace {

// A file name without its trailing blanks, as the file is opened.
std::string_view Trimmed(const FileName& name) {
  return std::string_view(name.data(), static_cast<std::size_t>(NonBlankPosition(View(name), 2)));
}

}  // namespace

void WriteGridPair(Console& console, Channels& channels, const GridGeometry& geometry,
                   const ShiftStatistics& statistics, std::int32_t inputKind,
                   std::int32_t outputKind, const ExtractionWindow& window,
                   const FileName& outLatName, const FileName& outLonName,
                   std::int32_t shiftUnits) {
  if (outputKind != kOutputBinary && outputKind != kOutputAscii && outputKind != kOutputGraphics) {
    return;  // the report has no grid pair to write
  }
  // A text output that could not hold every value of the window is never begun.
  if (const auto unwritable = FindUnwritableValue(statistics, outputKind, shiftUnits)) {
    static const Layout refused(
        "(/, \" *** ERROR *** \", /, \" The \", A, \" files cannot hold \", A, \":\","
        " /, \" \", A, \".  No output files have been created.\")");
    const char* kind = outputKind == kOutputAscii ? "ASCII transfer" : "graphics";
    console.Write(refused, {kind, std::string_view(unwritable->what), std::string_view(unwritable->why)});
    FatalIoError("write", FileLabel(Trimmed(outLatName)),
                 std::string("the ") + kind + " files cannot hold " + unwritable->what + " (" +
                     unwritable->why + ")");
  }
  const UnitTable& units = channels.units();
  const std::int32_t windowColumns = window.lastColumn - window.firstColumn + 1;
  const std::int32_t windowRows = window.lastRow - window.firstRow + 1;
  // The header points at the nodes taken, which lie off the window's whole-degree edges when
  // the input's nodes do.
  const WindowNodes nodes = WindowNodePositions(geometry, window);
  const GridHeader header = ExtractedRegionHeader(windowColumns, windowRows, nodes.west,
                                                  geometry.dx, nodes.south, geometry.dy);
  const bool inMetres = shiftUnits == kMetres;

  // Open both output files and write their headers, the latitude file first.
  RecordFile* latRecords = nullptr;
  RecordFile* lonRecords = nullptr;
  TextOutputFile* latText = nullptr;
  TextOutputFile* lonText = nullptr;
  std::optional<BinaryGridWriter> binaryWriter;
  if (outputKind == kOutputBinary) {
    // Record 1 could not hold the 96-byte header; no file is created for such a window.
    const std::int64_t length = BinaryRecordLength(windowColumns);
    if (length < static_cast<std::int64_t>(kBinaryHeaderBytes)) {
      FatalIoError("write of the header (record 1)", FileLabel(Trimmed(outLatName)),
                   "a binary grid of 22 columns or fewer cannot hold its header");
    }
    latRecords = &channels[units.outLat].CreateRecordOutput(Trimmed(outLatName), length);
    lonRecords = &channels[units.outLon].CreateRecordOutput(Trimmed(outLonName), length);
    binaryWriter.emplace(windowColumns);
    binaryWriter->WriteHeader(*latRecords, header);
    binaryWriter->WriteHeader(*lonRecords, header);
  } else {
    latText = &channels[units.outLat].CreateTextOutput(Trimmed(outLatName));
    lonText = &channels[units.outLon].CreateTextOutput(Trimmed(outLonName));
    if (outputKind == kOutputAscii) {
      WriteAsciiHeader(*latText, header);
      WriteAsciiHeader(*lonText, header);
    } else {
      const ShiftSums& z = inMetres ? statistics.metres : statistics.arcSeconds;
      WriteGraphicsHeader(*latText, windowColumns, windowRows, nodes.west, nodes.east, nodes.south,
                          nodes.north, z.minLat, z.maxLat);
      WriteGraphicsHeader(*lonText, windowColumns, windowRows, nodes.west, nodes.east, nodes.south,
                          nodes.north, z.minLon, z.maxLon);
    }
  }

  // Both names are cut to the length of the latitude name (they differ in the extension only).
  const std::size_t n = static_cast<std::size_t>(NonBlankPosition(View(outLatName), 2));
  const std::string_view latShown(outLatName.data(), n);
  const std::string_view lonShown(outLonName.data(), n);
  static const Layout announcement(
      "(/, \" KESTOV is now creating the '\", A, \"' and '\", A, \"' files.\", /, "
      "\" This process may take several minutes.\")");
  console.Write(announcement, {latShown, lonShown});

  // One row of each input file at a time, in buffers of the input grid's width; for a binary
  // pair they are allocated only once both files are known to hold the first row.
  if (inputKind == kBinaryKind && window.firstRow <= window.lastRow) {
    RequireBinaryRow(channels[units.inLat].records(), window.firstRow);
    RequireBinaryRow(channels[units.inLon].records(), window.firstRow);
  }
  std::vector<float> latRow(static_cast<std::size_t>(std::max(geometry.nc, 0)));
  std::vector<float> lonRow(latRow.size());
  std::optional<BinaryRowReader> binaryReader;
  std::optional<AsciiPairReader> asciiReader;
  if (inputKind == kBinaryKind) {
    binaryReader.emplace(geometry.nc);
  } else if (inputKind == kAsciiKind) {
    asciiReader.emplace(channels[units.inLat].textInput(), channels[units.inLon].textInput(),
                        geometry.nc);
    asciiReader->PositionAt(window.firstRow);
  }
  const std::size_t first = static_cast<std::size_t>(window.firstColumn - 1);
  const std::size_t count = static_cast<std::size_t>(windowColumns);
  const std::span<float> latWindow = std::span<float>(latRow).subspan(first, count);
  const std::span<float> lonWindow = std::span<float>(lonRow).subspan(first, count);
  std::int64_t record = 1;

  // Counted in 64 bits: a last row of 2^31 - 1 must not overflow the loop.
  for (std::int64_t row = window.firstRow; row <= window.lastRow; ++row) {
    const auto i = static_cast<std::int32_t>(row);
    if (binaryReader) {
      binaryReader->ReadRow(channels[units.inLat].records(), i, latRow);
      binaryReader->ReadRow(channels[units.inLon].records(), i, lonRow);
    } else if (asciiReader) {
      asciiReader->ReadRow(latRow, lonRow);
    }
    if (outputKind == kOutputBinary) {
      ++record;
      binaryWriter->WriteRow(*latRecords, record, latWindow);
      binaryWriter->WriteRow(*lonRecords, record, lonWindow);
    } else if (outputKind == kOutputAscii) {
      WriteAsciiRow(*latText, latWindow);
      WriteAsciiRow(*lonText, lonWindow);
    } else {
      if (inMetres) {
        const MetresFactors factors = RowFactors(RowLatitude(geometry.ymin, geometry.dy, i));
        for (std::size_t k = 0; k < count; ++k) {
          ShiftToMetres(factors, latWindow[k], lonWindow[k], latWindow[k], lonWindow[k]);
        }
      }
      WriteGraphicsRow(*latText, latWindow);
      WriteGraphicsRow(*lonText, lonWindow);
    }
  }

  // Everything is written out before the report says so: a full disk or a file-size limit
  // found only when the driver closes the files would follow a report of success.
  if (latRecords != nullptr) {
    latRecords->Flush();
    lonRecords->Flush();
  } else {
    latText->Flush();
    lonText->Flush();
  }

  static const Layout binaryReport(
      "(/, \" Binary files '\", A, \"' and '\", A, \"'\", \" have been created.\")");
  static const Layout asciiReport(
      "(/, \" ASCII files '\", A, \"' and '\", A, \"'\", \" have been created.\")");
  console.Write(outputKind == kOutputBinary ? binaryReport : asciiReport, {latShown, lonShown});
}

}  // namespace kestov
