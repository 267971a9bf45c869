/*
 * Writes a window of shift rows as a pair of files, latitude and longitude, in a binary, ASCII or
 * graphics layout. Making a writer creates the files and puts their headers in place; a visitor
 * then hands it the rows, and Finish must follow the last one. WriteWindow checks finished
 * statistics before any file exists. WriteWindowGatheringStatistics lets the writer collect them
 * as the rows pass, so it can check, and complete the headers, only after Finish.
 */
#include "output/WindowWriters.hpp"

#include <optional>
#include <stdexcept>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GraphicsGrid.hpp"
#include "gridfiles/GridHeader.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Fatal.hpp"
#include "io/WorkerPool.hpp"
#include "output/TextRowBatches.hpp"
#include "output/UnwritableValues.hpp"
#include "window/DegreesText.hpp"

namespace kestov {
namespace {

// The header of a TERVAL output: it points at the nodes taken, which lie off the window's
// whole-degree edges when the input's nodes do; its identification the one given, if any.
GridHeader WindowHeader(const WindowOutput& output) {
  const WindowNodes nodes = WindowNodePositions(output.geometry, output.window);
  const ExtractionWindow& w = output.window;
  GridHeader header =
      ExtractedRegionHeader(w.lastColumn - w.firstColumn + 1, w.lastRow - w.firstRow + 1,
                            nodes.west, output.geometry.dx, nodes.south, output.geometry.dy);
  // With no options, or an empty text, the identification set by ExtractedRegionHeader stays.
  if (output.options != nullptr && !output.options->identification.empty()) {
    header.identification = MakeFixedText<56>(output.options->identification);
  }
  return header;
}

// Writes each row straight to both record files, with no batches between, and so takes the
// statistics itself where the text writers leave that to TextRowBatches.
class BinaryWindowWriter final : public WindowWriter {
 public:
  BinaryWindowWriter(Channels& channels, const WindowOutput& output)
      : header_(WindowHeader(output)),
        writer_(header_.nc),
        geometry_(output.geometry),
        gathering_(output.gathering) {
    // Record 1 could not hold the 96-byte header; no file is created for such a window.
    const std::int64_t length = BinaryRecordLength(header_.nc);
    if (length < static_cast<std::int64_t>(kBinaryHeaderBytes)) {
      FatalIoError("write of the header (record 1)", FileLabel(output.latName),
                   "a binary grid of 22 columns or fewer cannot hold its header");
    }
    const UnitTable& units = channels.units();
    lat_ = &channels[units.outLat].CreateRecordOutput(output.latName, length);
    lon_ = &channels[units.outLon].CreateRecordOutput(output.lonName, length);
    writer_.WriteHeader(*lat_, header_);
    writer_.WriteHeader(*lon_, header_);
  }
  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    // Statistics come first because the values may be changed in place once writing starts. Record
    // 1 is the header and record_ starts at 1, so the first row goes to record 2 and the third to
    // record 4, the same number in both files.
    if (gathering_ != nullptr) TakeRow(*gathering_, geometry_, row, lat, lon);
    ++record_;
    writer_.WriteRow(*lat_, record_, lat);
    writer_.WriteRow(*lon_, record_, lon);
  }
  void Finish() override {
    lat_->Flush();
    lon_->Flush();
  }

 private:
  // Must stay declared before writer_, which is constructed from header_.nc.
  GridHeader header_;
  BinaryGridWriter writer_;
  const GridGeometry& geometry_;
  ShiftStatistics* gathering_;
  // Pointers, not references, because the files are created in the constructor's body, after the
  // record length has been checked.
  RecordFile* lat_ = nullptr;
  RecordFile* lon_ = nullptr;
  std::int64_t record_ = 1;
};

// The two text files of a pair, created on outLat and outLon.
struct TextPair {
  TextPair(Channels& channels, const WindowOutput& output)
      : lat(channels[channels.units().outLat].CreateTextOutput(output.latName)),
        lon(channels[channels.units().outLon].CreateTextOutput(output.lonName)) {
    lon.WrittenAfter(lat);
  }
  void Flush() {
    lat.Flush();
    lon.Flush();
  }
  TextOutputFile& lat;
  TextOutputFile& lon;
};

// Both end columns belong to the window: columns 10 to 12 make 3.
std::size_t WindowColumns(const WindowOutput& output) {
  return static_cast<std::size_t>(output.window.lastColumn - output.window.firstColumn + 1);
}

// Rows pass through rows_ unconverted, as the empty preparation shows. files_ is declared before
// rows_ because rows_ is constructed from its two files.
class AsciiWindowWriter final : public WindowWriter {
 public:
  AsciiWindowWriter(Channels& channels, const WindowOutput& output)
      : files_(channels, output),
        rows_(files_.lat, files_.lon, WindowColumns(output), WritingThreads(output), &WriteAsciiRow,
              {}, output.gathering, &output.geometry) {
    const GridHeader header = WindowHeader(output);
    // Both files get the same header, and get it before any row can be added, since text is
    // written in sequence.
    WriteAsciiHeader(files_.lat, header);
    WriteAsciiHeader(files_.lon, header);
  }
  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    rows_.Add(row, lat, lon);
  }
  RowVisitor::Place NextRowPlace(std::size_t width) override { return rows_.NextRowPlace(width); }
  void Finish() override {
    // Drain comes before Flush: rows still waiting in a batch would otherwise be missing from what
    // is flushed.
    rows_.Drain();
    files_.Flush();
  }

 private:
  TextPair files_;
  TextRowBatches rows_;
};

// Differs from the ASCII writer in two ways: rows may be converted to metres on their way out, and
// the header holds the z range of the shifts. When statistics are being gathered that range is
// unknown at construction, so the first header only reserves its place until WriteHeadersAgain.
class GraphicsWindowWriter final : public WindowWriter {
 public:
  GraphicsWindowWriter(Channels& channels, const WindowOutput& output)
      : files_(channels, output),
        geometry_(output.geometry),
        statistics_(output.gathering != nullptr ? *output.gathering : output.statistics),
        units_(output.units),
        rows_(files_.lat, files_.lon, WindowColumns(output), WritingThreads(output),
              &WriteGraphicsRow, Preparation(output), output.gathering, &output.geometry) {
    const ExtractionWindow& w = output.window;
    const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
    const std::int32_t rows = w.lastRow - w.firstRow + 1;
    const WindowNodes nodes = WindowNodePositions(output.geometry, w);
    header_ = Header{columns, rows, nodes.west, nodes.east, nodes.south, nodes.north};
    const Headers headers = Format();
    files_.lat.PutFormatted(headers.lat.bytes());
    files_.lon.PutFormatted(headers.lon.bytes());
    // One length serves both files: the latitude and longitude headers differ in their z range
    // alone, whose fields have fixed widths.
    headerBytes_ = headers.lat.bytes().size();
  }
  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    rows_.Add(row, lat, lon);
  }
  RowVisitor::Place NextRowPlace(std::size_t width) override { return rows_.NextRowPlace(width); }
  void Finish() override {
    rows_.Drain();
    files_.Flush();
  }
  // Every field of the header has its width whatever its value: the header takes the place of
  // the one written first.
  void WriteHeadersAgain() override {
    const Headers headers = Format();
    // A longer header would overwrite the start of the first row, and a shorter one would leave
    // the tail of the old header behind. Both lengths are checked before either file is touched.
    if (headers.lat.bytes().size() != headerBytes_ || headers.lon.bytes().size() != headerBytes_)
      throw std::logic_error("the graphics header changed its length");
    files_.lat.WriteAt(0, headers.lat.bytes());
    files_.lon.WriteAt(0, headers.lon.bytes());
  }

 private:
  struct Header {
    std::int32_t columns, rows;
    float west, east, south, north;
  };
  struct Headers {
    FormattedRecords lat;
    FormattedRecords lon;
  };
  // Both headers with the z range of the statistics as they stand.
  Headers Format() const {
    // The z range has to be in the units of the rows, so this choice and the one in Preparation
    // must test for metres alike.
    const ShiftSums& z =
        units_ == ShiftUnits::kMetres ? statistics_.metres : statistics_.arcSeconds;
    const Header& h = header_;
    Headers headers;
    WriteGraphicsHeader(headers.lat, h.columns, h.rows, h.west, h.east, h.south, h.north, z.minLat,
                        z.maxLat);
    WriteGraphicsHeader(headers.lon, h.columns, h.rows, h.west, h.east, h.south, h.north, z.minLon,
                        z.maxLon);
    return headers;
  }

  // Rows in metres are converted where they are formatted.
  TextRowBatches::PrepareRow Preparation(const WindowOutput& output) const {
    if (output.units != ShiftUnits::kMetres) return {};
    // Captures this, so the writer must stay at its address while rows_ can still call the
    // function; the factory makes it on the heap and it is not moved.
    return [this](std::int32_t row, std::span<float> lat, std::span<float> lon) {
      RowToMetres(geometry_.ymin, geometry_.dy, row, lat, lon);
    };
  }

  TextPair files_;
  const GridGeometry& geometry_;
  // Refers to the gathered statistics where there are any, so each call of Format sees what the
  // rows have added by then.
  const ShiftStatistics& statistics_;
  ShiftUnits units_;
  Header header_{};
  std::size_t headerBytes_ = 0;
  // Declared last, hence constructed after the files and the geometry its preparation uses, and
  // destroyed before them.
  TextRowBatches rows_;
};

}  // namespace

unsigned WritingThreads(const WindowOutput& output) {
  return output.threads > 0 ? output.threads : AvailableProcessors();
}

// This and the two factories below share the signature by which kind.writer is called, so a row of
// the output table can name any of them.
std::unique_ptr<WindowWriter> CreateBinaryWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<BinaryWindowWriter>(channels, output);
}

std::unique_ptr<WindowWriter> CreateAsciiWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<AsciiWindowWriter>(channels, output);
}

std::unique_ptr<WindowWriter> CreateGraphicsWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<GraphicsWindowWriter>(channels, output);
}

namespace {

// Joins the row pass to a writer, narrowing the row number from 64 to 32 bits. It only refers to
// the writer, which must outlive it.
class WriterVisitor final : public RowVisitor {
 public:
  explicit WriterVisitor(WindowWriter& writer) : writer_(writer) {}
  void Row(std::int64_t row, std::span<float> lat, std::span<float> lon) override {
    writer_.WriteRow(static_cast<std::int32_t>(row), lat, lon);
  }
  Place NextRowPlace(std::size_t width) override { return writer_.NextRowPlace(width); }

 private:
  WindowWriter& writer_;
};

// An output that cannot hold a value of the window ends the run, after `refused` is told.
void RefuseUnwritable(const OutputKindRow& kind, const ShiftStatistics& statistics,
                      const WindowOutput& output,
                      const std::function<void(const UnwritableValue&)>& refused) {
  if (const auto unwritable = FindUnwritableValue(statistics, kind, output.units)) {
    if (refused) refused(*unwritable);
    FatalIoError("write", FileLabel(output.latName),
                 std::string("the ") + std::string(kind.title) + " files cannot hold " +
                     unwritable->what + " (" + unwritable->why + ")");
  }
}

// The command line's refusal of an output that cannot hold a value of the window, once the pass
// that found it has gone by: what and why, and the nodes that hold it (read again to find them),
// the first by its column and row of the input grid and its position.
[[noreturn]] void RefuseUnwritableNodes(const OutputKindRow& kind, RowSource& rows,
                                        const WindowOutput& output,
                                        const UnwritableValue& unwritable) {
  const GridGeometry& g = output.geometry;
  std::int64_t count = 0;
  std::int32_t firstRow = 0, firstColumn = 0;
  ForEachWindowRow(
      rows, RowsOf(output.window, g),
      [&](std::int64_t row, std::span<float> lat, std::span<float> lon) {
        const auto r = static_cast<std::int32_t>(row);
        // The factors depend on the row's latitude alone, so one set serves all of its nodes.
        const MetresFactors factors = RowFactors(RowLatitude(g.ymin, g.dy, r));
        for (std::size_t k = 0; k < lat.size(); ++k) {
          if (!HoldsUnwritable(unwritable, factors, lat[k], lon[k])) [[likely]]
            continue;
          // Rows come south to north and k runs along the row, so the node kept is the lowest
          // column of the southernmost row with a match. With firstColumn 101, k = 4 gives column
          // 105.
          if (count++ == 0) {
            firstRow = r;
            firstColumn = output.window.firstColumn + static_cast<std::int32_t>(k);
          }
        }
      },
      nullptr);
  std::string where;
  // With no match the message goes out without a place, as firstRow and firstColumn would still be
  // 0 and name no node.
  if (count > 0) {
    // Placed as the output's header places its nodes.
    const float latitude = FarEdge(firstRow, g.dy, g.ymin).value_or(0);
    const float longitude = FarEdge(firstColumn, g.dx, g.xmin).value_or(0);
    where = ": " + std::to_string(count) + (count == 1 ? " node" : " nodes") +
            ", the first at column " + std::to_string(firstColumn) + ", row " +
            std::to_string(firstRow) + " of the input grid, " + DegreesText(latitude, true) + ", " +
            DegreesText(longitude, false);
  }
  FatalRefusal("refused '" + std::string(output.latName) + "': the " + std::string(kind.title) +
               " files cannot hold " + unwritable.what + " (" + unwritable.why + ")" + where);
}

}  // namespace

void WriteWindow(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                 const WindowOutput& output,
                 const std::function<void(const UnwritableValue&)>& refused,
                 const std::function<void()>& created, RowProgress* progress) {
  // Has to precede kind.writer, whose constructor creates the files.
  RefuseUnwritable(kind, output.statistics, output, refused);
  // A kind without a writer is still checked above, but creates nothing and never calls `created`.
  if (kind.writer == nullptr) return;
  std::unique_ptr<WindowWriter> writer = kind.writer(channels, output);
  if (created) created();
  WriterVisitor visitor(*writer);
  ForEachWindowRow(rows, RowsOf(output.window, output.geometry), visitor, progress);
  // Everything is written out before success is reported: a full disk or a file-size limit
  // found only when the files are closed would follow a report of success.
  writer->Finish();
}

void WriteWindowGatheringStatistics(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                                    const WindowOutput& output, RowProgress* progress) {
  // Declared before the writer, which keeps a pointer to it and so must be destroyed first. The
  // copy of `output` below differs only in that pointer; its references still lead to the caller's
  // geometry and window.
  ShiftStatistics statistics;
  WindowOutput gathering = output;
  gathering.gathering = &statistics;
  // Needs a kind that has a writer: unlike in WriteWindow, a null one is not tested for.
  std::unique_ptr<WindowWriter> writer = kind.writer(channels, gathering);
  WriterVisitor visitor(*writer);
  ForEachWindowRow(rows, RowsOf(output.window, output.geometry), visitor, progress);
  // Finish drains the batches, and only then has every row been counted; completing or checking
  // the statistics earlier could miss the last rows.
  writer->Finish();
  FinishShiftStatistics(statistics, statistics.nodeCount);
  // The check stands before the headers are written again, and the refusal does not return, so a
  // refused output never gets its final header.
  if (const auto unwritable = FindUnwritableValue(statistics, kind, output.units)) {
    RefuseUnwritableNodes(kind, rows, output, *unwritable);
  }
  // Does nothing for the binary and ASCII writers, whose headers hold no statistics.
  writer->WriteHeadersAgain();
}

}  // namespace kestov
