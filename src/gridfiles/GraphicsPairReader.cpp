/*
 * Opens a pair of DSAA text grids, one of latitude and one of longitude shifts, and serves their
 * rows as one grid in seconds of arc. Open takes the unit and the partner's name from the
 * extension, then ReadDsaa reads each file through LineReader and FieldsOf. The two headers must
 * agree before the values are kept. Values in metres are converted once, at opening, so ReadRow
 * only copies from memory and neither byte source is needed afterwards. Errors travel as text, and
 * an empty string means success.
 */
#include "gridfiles/GraphicsPairReader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/LatticeChecks.hpp"
#include "textrec/EditInput.hpp"

namespace kestov {
namespace {

// Must match the 12-column layouts of WriteGraphicsHeader and WriteGraphicsRow, since FieldsOf
// recognises fixed columns by the line's length alone.
constexpr std::size_t kFieldWidth = 12;

// The lines of a file read front to back in blocks, without their line ends (LF or CR LF): only
// a block and the longest line are held at a time.
class LineReader {
 public:
  // Only a reference is kept, so the source must outlive the reader.
  explicit LineReader(ByteSource& bytes) : bytes_(bytes) {}
  // The next line (valid until the next call); false at the end of the file or when a read fails
  // (failed() then says so).
  bool Next(std::string_view& line) {
    // Each turn hands out a line already in the buffer or appends one more block and searches
    // again, so a line may span several blocks.
    for (;;) {
      const std::size_t end = buffer_.find('\n', start_);
      // Text without a line end counts as a line only once the whole file is in; before that it
      // may be the first part of a line that the next block completes.
      if (end != std::string::npos || (atEnd_ && start_ < buffer_.size())) {
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        line = std::string_view(buffer_).substr(start_, stop - start_);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // After an unterminated last line this lies one past the buffer's size; the next search
        // then finds nothing and the call returns false.
        start_ = stop + 1;
        return true;
      }
      if (atEnd_) return false;
      buffer_.erase(0, start_);
      start_ = 0;
      const std::int64_t left = bytes_.Size() - offset_;
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, kBlock));
      const std::size_t kept = buffer_.size();
      buffer_.resize(kept + n);
      // On failure the buffer is emptied and the end marked as reached, so later calls also return
      // false and no partial line is handed out.
      if (!bytes_.ReadAt(offset_, {reinterpret_cast<std::uint8_t*>(buffer_.data() + kept), n})) {
        failed_ = true;
        atEnd_ = true;
        buffer_.clear();
        return false;
      }
      offset_ += static_cast<std::int64_t>(n);
      atEnd_ = offset_ >= bytes_.Size();
    }
  }
  bool failed() const { return failed_; }

 private:
  static constexpr std::int64_t kBlock = 1 << 20;
  ByteSource& bytes_;
  std::string buffer_;
  // Index in buffer_ of the first character not yet handed out.
  std::size_t start_ = 0;
  // Position in the file of the next block; buffer_ always ends just before it.
  std::int64_t offset_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

// The fields of a line into `fields`: `count` fields of 12 columns when it is exactly that long
// (fields may touch), else the texts between blanks.
void FieldsOf(std::string_view line, std::size_t count, std::vector<std::string_view>& fields) {
  fields.clear();
  // With count 2, the 24 characters "-1234.567890-1234.567891" give two fields, where splitting at
  // blanks would find a single text.
  if (line.size() == count * kFieldWidth) {
    for (std::size_t k = 0; k < count; ++k) {
      fields.push_back(line.substr(k * kFieldWidth, kFieldWidth));
    }
    return;
  }
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // Blanks at the end of a line leave start equal to at, and no empty field is added.
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
}

// Strips spaces but not tabs, and returns a view of the same characters, valid as long as the
// field's own text.
std::string_view Trimmed(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// A value as the graphics output writes it: a number, or NaN, Infinity, -Infinity.
bool ReadValue(std::string_view field, float& value) {
  const std::string_view text = Trimmed(field);
  if (text.empty()) return false;
  // The three special words must match in exact letter case; any other text is left to
  // ParseRealField.
  if (text == "NaN") {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (text == "Infinity" || text == "-Infinity") {
    value = text[0] == '-' ? -std::numeric_limits<float>::infinity()
                           : std::numeric_limits<float>::infinity();
    return true;
  }
  return ParseRealField(text, 0, value);
}

// The node in row r and column c is values[r * columns + c], both counted from 0.
struct DsaaGrid {
  std::int32_t columns = 0, rows = 0;
  float west = 0, east = 0, south = 0, north = 0;
  std::vector<float> values;  // rows south to north, each west to east
};

// Reads one file of the pair, every value checked; an empty result is success.
std::string ReadDsaa(ByteSource& bytes, const std::string& name, DsaaGrid& grid) {
  const std::string label = "'" + name + "'";
  LineReader lines(bytes);
  // Next returns false both at the end of the file and on a failed read; this reports a failed
  // read as such rather than as a fault in the content.
  const auto unread = [&](const std::string& otherwise) {
    return lines.failed() ? label + " cannot be read" : otherwise;
  };
  std::string_view line;
  if (!lines.Next(line) || Trimmed(line) != "DSAA") {
    return unread(label + " does not begin with DSAA");
  }
  std::string header[4];  // lines 2 to 5
  for (std::string& h : header) {
    if (!lines.Next(line))
      return unread("the header of " + label + " is truncated: it has 5 lines");
    // Copied, because the view ends with the next call of Next.
    h = line;
  }
  std::vector<std::string_view> fields;  // of each line in turn
  FieldsOf(header[0], 2, fields);
  if (fields.size() != 2 || !ParseIntegerField(fields[0], grid.columns) ||
      !ParseIntegerField(fields[1], grid.rows)) {
    return "line 2 of " + label + " is not the numbers of columns and rows";
  }
  // Open divides by rows - 1 and columns - 1 to get the spacings, so a single row or column cannot
  // be accepted.
  for (const auto& [what, n] : {std::pair{"columns", grid.columns}, std::pair{"rows", grid.rows}}) {
    if (n < 2) {
      return "the number of " + std::string(what) + " of " + label + " is " + std::to_string(n) +
             ", not at least 2";
    }
  }
  const struct {
    int line;
    float *low, *high;
    const char* what;
  } edges[] = {{2, &grid.west, &grid.east, "the west and east edges"},
               {3, &grid.south, &grid.north, "the south and north edges"}};
  for (const auto& e : edges) {
    FieldsOf(header[e.line - 1], 2, fields);
    if (fields.size() != 2 || !ParseRealField(fields[0], 0, *e.low) ||
        !ParseRealField(fields[1], 0, *e.high)) {
      return "line " + std::to_string(e.line + 1) + " of " + label + " is not " + e.what;
    }
  }
  // Every value takes at least two characters: counts beyond that are refused before memory of
  // their size is taken.
  const std::int64_t nodes = std::int64_t{grid.columns} * grid.rows;
  // The product is formed in 64 bits, as 100,000 columns x 100,000 rows would already overflow 32.
  if (nodes > bytes.Size() / 2) {
    return "the header of " + label + " gives " + std::to_string(grid.columns) + " columns x " +
           std::to_string(grid.rows) + " rows, more values than its " +
           std::to_string(bytes.Size()) + " bytes hold";
  }
  grid.values.resize(static_cast<std::size_t>(nodes));
  const auto columns = static_cast<std::size_t>(grid.columns);
  const auto rows = static_cast<std::size_t>(grid.rows);
  std::size_t r = 0;           // rows read
  std::size_t lineNumber = 5;  // of the line read last
  std::size_t blank = 0;       // the first blank line since the last row; 0 when none
  while (lines.Next(line)) {
    ++lineNumber;
    if (Trimmed(line).empty()) {
      // Only noted here: it becomes an error if a row follows, and the first blank line of the run
      // is the one named.
      if (blank == 0) blank = lineNumber;
      continue;
    }
    // Blank lines may end the file; between rows they would be rows without values.
    const auto where = [&](std::size_t n) { return "line " + std::to_string(n) + " of " + label; };
    if (blank > 0) return where(blank) + " is empty, and rows follow it";
    // Tested before anything is stored, so the index below stays inside the values allocated from
    // the header.
    if (r == rows) {
      return label + " holds more than the " + std::to_string(rows) +
             " rows of values its header says";
    }
    FieldsOf(line, columns, fields);
    if (fields.size() != columns) {
      return where(lineNumber) + ": " + std::to_string(columns) + " values expected, " +
             std::to_string(fields.size()) + " found";
    }
    for (std::size_t c = 0; c < columns; ++c) {
      // With 5 columns, the fourth value (c = 3) of the third row (r = 2) goes to index 13.
      if (!ReadValue(fields[c], grid.values[r * columns + c])) {
        return where(lineNumber) + ": value " + std::to_string(c + 1) + ", " +
               QuotedBytes(Trimmed(fields[c])) + ", is not a number";
      }
    }
    ++r;
  }
  // Comes before the row count, or a failed read would be reported as missing rows.
  if (lines.failed()) return label + " cannot be read";
  if (r != rows) {
    return label + " holds " + std::to_string(r) + " rows of values, its header says " +
           std::to_string(rows);
  }
  return {};
}

// Holds exactly one grid, entered in facts_ as the last step of Open; ReadRow relies on that step
// having been reached.
class GraphicsPairFile final : public ShiftGridFile {
 public:
  std::string Open(std::unique_ptr<ByteSource> bytes, const GridFileNaming& naming);

  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override {
    // The index arithmetic below has no checks of its own, so this test must stay first.
    if (!HoldsRow(subGrid, row, out)) return false;
    const SubGridFacts& grid = facts_.subGrids.front();
    const auto columns = static_cast<std::size_t>(grid.columns);
    const std::size_t at = static_cast<std::size_t>(row) * columns;
    std::copy_n(lat_.begin() + static_cast<std::ptrdiff_t>(at), columns, out.lat.begin());
    std::copy_n(lon_.begin() + static_cast<std::ptrdiff_t>(at), columns, out.lon.begin());
    // The pair carries two shifts per node and no accuracies.
    UnknownAccuracies(out);
    return true;
  }

  std::string ValuesNote() const override {
    return metres_ ? "text values in metres, only as exact as their printed digits, converted to "
                     "seconds of arc by the inverse of the metres output's formula"
                   : "text values, only as exact as their printed digits";
  }

 private:
  std::vector<float> lat_, lon_;  // seconds of arc, rows south to north, west to east
  bool metres_ = false;
};

std::string GraphicsPairFile::Open(std::unique_ptr<ByteSource> bytes,
                                   const GridFileNaming& naming) {
  facts_.form = GridFileForm::kGraphics;
  const std::string& name = naming.name;
  const std::size_t dot = name.rfind('.');
  // Lower-cased in a copy for the comparison; name keeps its letter case for building the
  // partner's name.
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool known =
      extension == ".lag" || extension == ".log" || extension == ".lam" || extension == ".lom";
  if (!known) {
    return "a DSAA grid is read as one file of a graphics pair, named .lag/.log (seconds of arc) "
           "or .lam/.lom (metres): the extension tells the unit and the other file";
  }
  // Past the check above the extension has four characters: index 2 is 'a' or 'o' and index 3 is
  // 'g' or 'm', so ".LOM" means longitude in metres.
  metres_ = extension[3] == 'm';
  const bool latitudeNamed = extension[2] == 'a';
  // The partner: the same name with 'a' and 'o' exchanged in the extension, in its letter case.
  std::string other = name;
  // "x.LAG" becomes "x.LOG" and "x.lom" becomes "x.lam"; the final 'A' is reached only from 'O'.
  char& letter = other[dot + 2];
  letter = letter == 'a' ? 'o' : letter == 'A' ? 'O' : letter == 'o' ? 'a' : 'A';
  std::unique_ptr<ByteSource> otherBytes = naming.openOther ? naming.openOther(other) : nullptr;
  if (!otherBytes) {
    return "the " + std::string(latitudeNamed ? "longitude" : "latitude") + " file of the pair, '" +
           other + "', cannot be opened";
  }
  const std::string latName = latitudeNamed ? name : other;
  const std::string lonName = latitudeNamed ? other : name;
  DsaaGrid lat, lon;
  // The latitude file is read first whichever of the two was opened, so a faulty pair gives the
  // same message from either name.
  if (std::string error = ReadDsaa(latitudeNamed ? *bytes : *otherBytes, latName, lat);
      !error.empty()) {
    return error;
  }
  if (std::string error = ReadDsaa(latitudeNamed ? *otherBytes : *bytes, lonName, lon);
      !error.empty()) {
    return error;
  }
  // Edges are compared exactly, which works because the header writer prints them to read back as
  // the same 32-bit value. The z ranges are left out, since each file states its own.
  if (lat.columns != lon.columns || lat.rows != lon.rows || lat.west != lon.west ||
      lat.east != lon.east || lat.south != lon.south || lat.north != lon.north) {
    return "the headers of '" + latName + "' and '" + lonName +
           "' disagree: they are not of one lattice";
  }
  if (!(lat.east > lat.west) || !(lat.north > lat.south)) {
    return "the edges of '" + latName + "' are not west to east and south to north";
  }
  SubGridFacts grid;
  grid.name = "1";  // the form names no grid
  grid.unit = AngleUnit::kDegrees;
  grid.rows = lat.rows;
  grid.columns = lat.columns;
  // Nodes lie on both edges, so n rows span n - 1 spacings: 5 rows from 40 to 42 degrees are 0.5
  // apart. The edges are widened to 64 bits before subtracting.
  grid.extent = {lat.south,
                 lat.north,
                 lat.west,
                 lat.east,
                 (double{lat.north} - lat.south) / (lat.rows - 1),
                 (double{lat.east} - lat.west) / (lat.columns - 1)};
  if (std::string error =
          CheckLatticeOnSphere(grid, "the south edge", "the north edge", "the west edge",
                               "the latitude spacing", "the longitude spacing");
      !error.empty()) {
    return error;
  }
  lat_ = std::move(lat.values);
  lon_ = std::move(lon.values);
  if (metres_) {
    // The metres output rounds M x (seconds / kSecondsPerRadian) to 32 bits; its inverse.
    const auto columns = static_cast<std::size_t>(grid.columns);
    // The factors depend on latitude only, so one pair serves a whole row. Row 0 is the south
    // edge, matching the order of the values.
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      const MetresFactors f =
          RowFactors(grid.extent.south + static_cast<double>(r) * grid.extent.latStep);
      for (std::size_t c = 0, at = static_cast<std::size_t>(r) * columns; c < columns; ++c, ++at) {
        // With a meridian factor of 6,370,000, a shift of 30.88 m becomes about 1 second. NaN
        // marks stay NaN through the arithmetic.
        lat_[at] = static_cast<float>(lat_[at] / f.meridian * kSecondsPerRadian);
        lon_[at] = static_cast<float>(lon_[at] / f.parallel * kSecondsPerRadian);
      }
    }
  }
  facts_.subGrids.push_back(std::move(grid));
  return {};
}

}  // namespace

OpenedGridFile OpenGraphicsPair(std::unique_ptr<ByteSource> bytes, const GridFileNaming& naming) {
  auto file = std::make_unique<GraphicsPairFile>();
  OpenedGridFile opened;
  // The file is handed out only when Open succeeded; otherwise opened carries the message and the
  // half-filled object is destroyed here.
  opened.error = file->Open(std::move(bytes), naming);
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
