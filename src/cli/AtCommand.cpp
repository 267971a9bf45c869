/*
 * Moves points through a shift grid, from the command line or from lines of the standard input.
 * Points given as arguments are parsed first, before the grid is opened, and a bad one refuses the
 * whole run; a bad line of the input is only reported, and the lines after it go on. Both ways
 * meet in one step that shifts the point and hands it to a writer, which gathers the text and
 * passes it on in large pieces. A point that fails still gets its place in the output, and turns
 * the exit code to 1.
 */
#include "cli/AtCommand.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "apply/PointShifts.hpp"
#include "cli/CommandLine.hpp"
#include "cli/GridSets.hpp"
#include "cli/Requests.hpp"
#include "gridfiles/GridFileRows.hpp"
#include "io/Channels.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// The comma separates but is no blank, which lets PastSeparator accept one comma and no more: in
// "45,,5" the second token is empty and the line is refused.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One number of degrees (decimal, or degrees, minutes and seconds: 45d28'30", 45:28:30): a sign
// or a hemisphere letter of its axis after the digits.
bool ReadDegrees(std::string_view text, bool latitude, double& value) {
  // On false, value may already hold part of a number and must not be used. The empty test also
  // guards the reading of the last character below.
  if (text.empty()) return false;
  double sign = 1;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  if (latitude ? (last == 'N' || last == 'S') : (last == 'E' || last == 'W')) {
    text.remove_suffix(1);
    // The letter must follow a digit, a point, a minute or second mark, or a byte of a UTF-8 sign
    // such as the degree sign. This turns away "nan" as a latitude, whose last n would otherwise
    // pass for north.
    const auto before = text.empty() ? 0 : static_cast<unsigned char>(text.back());
    if (text.empty() || !(std::isdigit(before) || before == '.' || before == '\'' ||
                          before == '"' || before >= 0x80)) {
      return false;
    }
    if (text.front() == '-' || text.front() == '+') return false;  // a sign and a letter
    if (last == 'S' || last == 'W') sign = -1;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes no leading plus, though it does take a minus.
  if (*begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) {
    // Reached when the plain number fails, stops early or is not finite. For "-45:28:30"
    // from_chars stops at the first colon; the minus moves into sign, the rest gives 45 + 28/60 +
    // 30/3600 = 45.475, and the product below is -45.475.
    std::string_view unsigned_(begin, static_cast<std::size_t>(end - begin));
    if (!unsigned_.empty() && unsigned_.front() == '-') {
      unsigned_.remove_prefix(1);
      sign = -sign;
    }
    const std::optional<double> sexagesimal = SexagesimalDegrees(unsigned_);
    if (!sexagesimal) return false;
    value = *sexagesimal;
  }
  value *= sign;
  return true;
}

// Where the token that begins at `from` ends.
std::size_t TokenEnd(std::string_view line, std::size_t from) {
  while (from < line.size() && !IsSeparator(line[from])) ++from;
  return from;
}

// Past the separator at `from`: blanks with at most one comma among them.
std::size_t PastSeparator(std::string_view line, std::size_t from) {
  while (from < line.size() && IsBlank(line[from])) ++from;
  if (from < line.size() && line[from] == ',') ++from;
  while (from < line.size() && IsBlank(line[from])) ++from;
  return from;
}

// The text that one point gives, built in a buffer of the caller's so that a point costs no
// allocation: numbers are formatted in place.
class Writer {
 public:
  // The buffer is tested after each whole record, so it can run past the mark by one; the extra
  // 512 bytes keep that from reallocating unless a line is long.
  Writer(std::ostream& out, bool json) : out_(out), json_(json) { text_.reserve(kFlushAt + 512); }
  // Does not flush: text still held is lost unless Flush is called first.
  ~Writer() = default;

  void Moved(double lat, double lon, const ShiftedPoint& p, const std::string& name,
             std::string_view rest) {
    // The JSON object has no place for rest, which is dropped. Its numbers are the shortest that
    // read back as the same double.
    if (json_) {
      text_ += "{\"lat\":";
      Shortest(lat);
      text_ += ",\"lon\":";
      Shortest(lon);
      text_ += ",\"lat_out\":";
      Shortest(p.lat);
      text_ += ",\"lon_out\":";
      Shortest(p.lon);
      text_ += ",\"dlat\":";
      Shortest(p.dlat);
      text_ += ",\"dlon\":";
      Shortest(p.dlon);
      text_ += ",\"subgrid\":";
      text_ += name;  // already JSON
      text_ += "}\n";
    } else {
      // Ten decimals of a degree of latitude are about a hundredth of a millimetre on the ground.
      Fixed(p.lat, 10);
      text_ += ' ';
      Fixed(p.lon, 10);
      text_ += ' ';
      Fixed(p.dlat, 6);
      text_ += ' ';
      Fixed(p.dlon, 6);
      text_ += ' ';
      text_ += name;
      if (!rest.empty()) {
        text_ += ' ';
        text_ += rest;
      }
      text_ += '\n';
    }
    MaybeFlush();
  }

  // A point that no sub-grid moves.
  void Outside(double lat, double lon, std::string_view line) {
    if (json_) {
      text_ += "{\"lat\":";
      Shortest(lat);
      text_ += ",\"lon\":";
      Shortest(lon);
      text_ += ",\"error\":\"outside the grid\"}\n";
    } else {
      text_ += line;
      text_ += " outside the grid\n";
    }
    MaybeFlush();
  }

  // A line that is not a point.
  void NotAPoint(std::int64_t number, std::string_view line) {
    if (json_) {
      text_ += "{\"line\":";
      text_ += std::to_string(number);
      text_ += ",\"error\":\"not a point (LAT LON in degrees)\"}\n";
    } else {
      text_ += line;
      text_ += " not a point\n";
    }
    MaybeFlush();
  }

  // A blank line or a comment, passed through (JSON Lines have no place for them).
  void Passed(std::string_view line) {
    if (json_) return;
    text_ += line;
    text_ += '\n';
    MaybeFlush();
  }

  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;

  void MaybeFlush() {
    if (text_.size() >= kFlushAt) Flush();
  }
  void Fixed(double value, int decimals) {
    char number[64];
    const auto end =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals)
            .ptr;
    text_.append(number, end);
  }
  void Shortest(double value) {
    char number[64];
    const auto end = std::to_chars(number, number + sizeof number, value).ptr;
    text_.append(number, end);
  }

  std::ostream& out_;
  bool json_;
  std::string text_;
};

}  // namespace

// For "45.5, 5.25 A12" the latitude ends at 4, the longitude runs from 6 to 10, and rest is "A12".
// rest points into line and is good only as long as line is. A blank line fails on its empty first
// token.
bool ReadPoint(std::string_view line, double& lat, double& lon, std::string_view& rest) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const std::size_t latEnd = TokenEnd(line, at);
  if (!ReadDegrees(line.substr(at, latEnd - at), true, lat)) return false;
  at = PastSeparator(line, latEnd);
  const std::size_t lonEnd = TokenEnd(line, at);
  if (!ReadDegrees(line.substr(at, lonEnd - at), false, lon)) return false;
  if (lonEnd < line.size() && !IsSeparator(line[lonEnd])) return false;
  rest = line.substr(std::min(PastSeparator(line, lonEnd), line.size()));
  return true;
}

void DeclareAtOptions(CLI::App& command, AtOptions& options) {
  CLI::App* at = &command;
  at->add_option("GRID", options.grid,
                 "basename of a pair, a path with its extension, or an NTv2, GeoTIFF or GGXF file")
      ->required();
  at->add_option("POINTS", options.points,
                 "LAT LON pairs in decimal degrees (none or -: lines of the standard input)");
  AddFromOptions(*at, options.from, options.text);
  at->add_option("--subgrid", options.subGrid, "apply this sub-grid alone (by its name)");
  at->add_flag("--inverse", options.inverse, "the point that the grid moves onto the given one");
  at->add_flag("--json", options.json, "one JSON object a point (JSON Lines)");
  at->add_flag("--quiet", options.quiet, "no message on stderr for each point that fails");
}

int ApplyToPoints(const PointShifts& shifts, std::span<const std::string> names,
                  const AtOptions& options, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  // Encoded once here, since each moved point repeats a name. Bytes that are not UTF-8 are
  // replaced, where dump would otherwise throw.
  std::vector<std::string> shown;
  for (const std::string& name : names) {
    shown.push_back(options.json ? nlohmann::json(name).dump(
                                       -1, ' ', false, nlohmann::json::error_handler_t::replace)
                                 : name);
  }
  Writer writer(out, options.json);
  bool failed = false;
  // `where` names the point in a message ("line" or "point") with its `number`; the message is
  // made only for a point that fails.
  const auto one = [&](double lat, double lon, std::string_view line, std::string_view rest,
                       const char* where, std::int64_t number) {
    const ShiftedPoint p = options.inverse ? shifts.Inverse(lat, lon) : shifts.Forward(lat, lon);
    if (p.inside) {
      // p.grid indexes names, so these must be in the order of the grids that shifts was built on.
      writer.Moved(lat, lon, p, shown[p.grid], rest);
      return;
    }
    failed = true;
    writer.Outside(lat, lon, line);
    if (!options.quiet) {
      err << "kestov: " << where << " " << number << ": " << QuotedBytes(line)
          << " lies outside every sub-grid of " << options.grid << "\n";
    }
  };

  const bool fromArguments =
      !options.points.empty() && options.points != std::vector<std::string>{"-"};
  if (fromArguments) {
    for (std::size_t k = 0; k + 1 < options.points.size(); k += 2) {
      double lat = 0, lon = 0;
      std::string_view rest;
      const std::string line = options.points[k] + " " + options.points[k + 1];
      // The result is not looked at, as RunAt has parsed the same text. Another caller must check
      // its points first, or a bad one is taken with whatever lat and lon then hold.
      ReadPoint(line, lat, lon, rest);  // checked before the grid was opened
      one(lat, lon, line, {}, "point", static_cast<std::int64_t>(k / 2 + 1));
    }
  } else {
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> chunk(kChunk);
    // The start of a line cut off by the end of a chunk. With "45 5\n46" and then " 6\n", the
    // first line is read in place, "46" waits here, and the next chunk completes it to "46 6".
    std::string carry;
    std::int64_t number = 0;
    const auto lineOf = [&](std::string_view line) {
      // Blank lines and comments are counted too, so the number matches the line in the user's
      // file.
      ++number;
      // For lines that end in CR LF; the CR would otherwise stick to the last token.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::size_t first = 0;
      while (first < line.size() && IsBlank(line[first])) ++first;
      if (first == line.size() || line[first] == '#') {
        writer.Passed(line);
        return;
      }
      double lat = 0, lon = 0;
      std::string_view rest;
      if (!ReadPoint(line, lat, lon, rest)) {
        failed = true;
        writer.NotAPoint(number, line);
        if (!options.quiet) {
          err << "kestov: line " << number << ": " << QuotedBytes(line)
              << " is not a point (LAT LON in decimal degrees)\n";
        }
        return;
      }
      one(lat, lon, line, rest, "line", number);
    };
    while (in) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      // A short last read sets the stream's fail state but still delivers these bytes, so they are
      // handled before the loop's condition ends it.
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) break;
      std::string_view block(chunk.data(), got);
      std::size_t start = 0;
      for (std::size_t end = block.find('\n'); end != std::string_view::npos;
           end = block.find('\n', start)) {
        if (!carry.empty()) {
          carry.append(block.substr(start, end - start));
          lineOf(carry);
          carry.clear();
        } else {
          lineOf(block.substr(start, end - start));
        }
        start = end + 1;
      }
      carry.append(block.substr(start));
    }
    // A last line without a newline. After a final newline carry is empty, and no extra line is
    // counted.
    if (!carry.empty()) lineOf(carry);
  }
  writer.Flush();
  out.flush();
  return failed ? 1 : 0;
}

int RunAt(const AtOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  // The points of the command line are checked before any file is opened.
  if (options.points != std::vector<std::string>{"-"}) {
    if (options.points.size() % 2 != 0) {
      throw UsageError("points are given as LAT LON pairs; the last latitude, '" +
                       options.points.back() + "', has no longitude");
    }
    for (std::size_t k = 0; k < options.points.size(); k += 2) {
      double lat = 0, lon = 0;
      std::string_view rest;
      const std::string line = options.points[k] + " " + options.points[k + 1];
      // rest must be empty as well: the arguments "45" and "5 x" join to a line that reads as a
      // point with "x" left over.
      if (!ReadPoint(line, lat, lon, rest) || !rest.empty()) {
        throw UsageError("point " + std::to_string(k / 2 + 1) + ": " + QuotedBytes(line) +
                         " is not a latitude and a longitude in decimal degrees");
      }
    }
  }
  Channel lat, lon;
  const GridSet set =
      OpenGridSet(lat, lon, options.grid, options.from, options.subGrid, "GRID", options.text);
  SayNote(set, err);
  const std::vector<std::size_t> chosen = SelectSubGrids(set, options.subGrid, "at", true);
  std::vector<std::string> names;
  // Every sub-grid is named, even with --subgrid, because a result's index is looked up in this
  // list. For a basename without a slash rfind gives npos, and npos + 1 is 0, so the whole name is
  // taken.
  for (const SubGrid& g : set.subGrids()) {
    // A pair's one grid is named after its basename.
    names.push_back(set.IsPair() ? set.named.basename.substr(set.named.basename.rfind('/') + 1)
                                 : g.name);
  }
  std::optional<std::size_t> only;
  if (!options.subGrid.empty()) only = chosen.front();
  const PointShifts shifts(*set.grids, only);
  return ApplyToPoints(shifts, names, options, in, out, err);
}

}  // namespace kestov::cli
