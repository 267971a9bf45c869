/*
 * Turns what the user typed (a window, the name of an input pair, an output name, a picture name
 * and width) into checked values, and throws a UsageError worded for the option at fault when it
 * cannot. A pair is opened first. Its grid then feeds the window functions, and its basename and
 * file names feed the check that an output would not replace the input. Windows take one of two
 * paths: WindowFor clips limits and applies an output layout's own checks, while CoveringWindow
 * and SetWindowFor look for the nodes the limits cover. No state is kept between calls, but notes
 * about clipped limits gather in a string that is returned beside the window.
 */
#include "cli/Requests.hpp"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/Messages.hpp"
#include "cli/Tables.hpp"
#include "io/FileNames.hpp"
#include "output/OutputNames.hpp"
#include "window/ChooseWindow.hpp"
#include "window/DegreesText.hpp"
#include "window/GridLongitudes.hpp"
#include "window/LimitEntry.hpp"
#include "window/WindowRule.hpp"

namespace kestov::cli {
namespace {

// The view returned points into the caller's text, so it lives no longer than that text does. A
// text of blanks alone gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One limit: a decimal number with a sign, or without one and followed by a hemisphere letter,
// read as the nearest value of `Real`.
template <typename Real>
Real ParseLimit(std::string_view typed, bool latitude, const char* which) {
  // Two views are kept: `limit` stays whole for the error messages while `text` loses its
  // hemisphere letter below.
  const std::string_view limit = Trim(typed);
  std::string_view text = limit;
  Real sign = 1;
  if (!text.empty()) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of a degree sign have where char is signed.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const bool ofLatitude = letter == 'N' || letter == 'S';
    const bool ofLongitude = letter == 'E' || letter == 'W';
    // A letter only after a digit, a point or a mark of minutes or seconds: "nan" or "inf"
    // are words, not hemispheres.
    const auto before = text.size() > 1 ? static_cast<unsigned char>(text[text.size() - 2]) : 0;
    // Bytes from 0x80 up are accepted because a typographic degree, minute or second mark ends in
    // such a byte in UTF-8. In "45N" the byte before the letter is '5' and the N counts as a
    // hemisphere; in "nan" it is 'a', and the word goes on to fail as a number.
    const bool afterNumber =
        text.size() > 1 && (std::isdigit(before) || before == '.' || before == ' ' ||
                            before == '\'' || before == '"' || before >= 0x80);
    // For a latitude "46.5 S" the sign becomes -1 and the text "46.5", so the result is -46.5. A
    // letter of the other axis falls to the next branch and gets its own message.
    if (afterNumber && (latitude ? ofLatitude : ofLongitude)) {
      sign = letter == 'S' || letter == 'W' ? -1 : 1;
      text = Trim(text.substr(0, text.size() - 1));
      // With the letter gone, "-46S" would otherwise be read as -46 times -1, a northern latitude.
      if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        throw UsageError(std::string("--window: the ") + which +
                         " has both a sign and a hemisphere letter");
      }
    } else if (afterNumber && (ofLatitude || ofLongitude)) {
      throw UsageError(std::string("--window: the ") + which + " '" + std::string(limit) +
                       "' has a hemisphere letter of the other axis (latitudes take N or S, "
                       "longitudes E or W)");
    }
  }
  Real value = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  // from_chars ignores the locale, so the decimal mark is a point everywhere. Parsing straight
  // into Real rounds once; going through double to float could round twice.
  const auto result = std::from_chars(begin, end, value);
  // The whole text must be consumed: "45:28:30" stops at the first colon with 45 read, and so goes
  // on to the sexagesimal reading. The isfinite test sends "inf" and "nan" the same way, since
  // from_chars accepts both.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    // Degrees, minutes and seconds: 45d28'30", 45°28'30", 45:28:30.
    std::string_view unsigned_ = text;
    // The sign is taken off before the parts are read and put back on the total: -45:28:30 is -(45
    // + 28/60 + 30/3600) = -45.475, so the minutes and seconds count away from zero too.
    const bool negative = !unsigned_.empty() && unsigned_.front() == '-';
    if (!unsigned_.empty() && (unsigned_.front() == '-' || unsigned_.front() == '+')) {
      unsigned_.remove_prefix(1);
    }
    const std::optional<double> sexagesimal = SexagesimalDegrees(unsigned_);
    if (!sexagesimal) {
      throw UsageError(std::string("--window: the ") + which + " '" + std::string(limit) +
                       "' is not a number of degrees (decimal, or degrees, minutes and seconds "
                       "as 45d28'30\")");
    }
    value = static_cast<Real>(negative ? -*sexagesimal : *sexagesimal);
  }
  // No position lies beyond a turn: such a number is most likely seconds of arc, as info
  // prints a grid file's edges beside its degrees.
  if (std::fabs(value) > 360) {
    // An edge copied in seconds, such as 162000, is answered with 162000 / 3600 = 45 degrees.
    // Exactly 360 still passes.
    throw UsageError(std::string("--window: the ") + which + " '" + std::string(limit) +
                     "' is beyond 360 degrees; it looks like seconds of arc (" +
                     NodeDecimalText(static_cast<double>(value) / 3600) + " degrees)");
  }
  // A letter and a typed minus were refused together above, so at most one of the two factors
  // carries a sign.
  return sign * value;
}

// One parser serves both limit types: Real is the type of the `south` field, so the same text is
// rounded to 32 bits for WindowLimits and kept as a double for WindowDegrees. The result is filled
// by position, so both types must declare south, north, west, east in that order.
template <typename Limits>
Limits ParseWindowAs(std::string_view text) {
  using Real = decltype(Limits{}.south);
  if (text.empty()) throw UsageError("--window: " + EmptyWindowProblem(""));
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    // When no comma is left, npos as the length takes the rest of the text. Empty parts are kept,
    // so "45,46,5,6," counts as five limits and is refused instead of losing its last comma
    // unnoticed.
    parts.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (parts.size() != 4) {
    throw UsageError("--window: four limits expected (south,north,west,east), " +
                     std::to_string(parts.size()) + " given");
  }
  // Braced initialisers are evaluated from left to right, so with several bad limits the first one
  // typed is the one reported.
  return {ParseLimit<Real>(parts[0], true, "south limit"),
          ParseLimit<Real>(parts[1], true, "north limit"),
          ParseLimit<Real>(parts[2], false, "west limit"),
          ParseLimit<Real>(parts[3], false, "east limit")};
}

// `equal`: the two limits are the same number.
std::string_view ProblemText(LimitProblem problem, bool equal = false) {
  // Each text completes a sentence that the caller opens with "the latitudes of ..." or "the
  // longitudes of ...". Counts and widths are added by the caller, which knows the layout.
  switch (problem) {
    case LimitProblem::kOutOfBounds:
      return "lie outside the grid";
    case LimitProblem::kOrder:
      if (equal)
        return "are equal: a window needs two nodes each way (the minimum below the maximum)";
      return "are not in order (the minimum must be less than the maximum)";
    case LimitProblem::kTooNarrow:
      return "are too close together";
    case LimitProblem::kTooFewColumns:
      return "give too few columns";
    case LimitProblem::kTooManyColumns:
      return "give too many columns";
    case LimitProblem::kTooManyRows:
      return "give too many rows";
    case LimitProblem::kNone:
      break;
  }
  return "";
}

// The overload with an error code does not throw for a path that cannot be examined; such a path
// counts as absent.
bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

// Why a file cannot be opened for reading; empty when it can.
std::string OpenProblem(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!std::filesystem::exists(status)) return "there is no such file";
  // The folder test comes before fopen because on POSIX systems opening a folder for reading can
  // succeed, and the failure would then show only at the first read.
  if (std::filesystem::is_directory(status)) return "it is a folder";
  std::FILE* file = std::fopen(name.c_str(), "rb");
  // errno has to be read before another library call can change it.
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return "";
}

// Names the files of the pair that cannot be opened, each with its reason; when both open, it
// was a header that could not be read.
std::string CannotOpenText(const std::string& latName, const std::string& lonName,
                           const InputFormRow& form) {
  // Both files are examined before returning, so a pair with two faults is reported in one
  // message, the parts joined by "; ".
  std::string text;
  for (const std::string* name : {&latName, &lonName}) {
    const std::string problem = OpenProblem(*name);
    if (problem.empty()) continue;
    text += (text.empty() ? "'" : "; '") + *name + "' cannot be opened: " + problem;
  }
  if (!text.empty()) return text;
  return "the header of '" + latName + "' or '" + lonName + "' cannot be read as " +
         WithArticle(form.title) + " header";
}

std::string DifferenceText(const HeaderDifference& d, const std::string& latName,
                           const std::string& lonName) {
  // Counts travel as doubles in the difference but are shown as whole numbers; other fields are
  // narrowed to float, so that DecimalText writes them in single precision.
  const auto value = [&d](double v) {
    return d.count ? std::to_string(static_cast<std::int64_t>(v))
                   : DecimalText(static_cast<float>(v));
  };
  return std::string(d.field) + " is " + value(d.lat) + " in '" + latName + "' but " +
         value(d.lon) + " in '" + lonName + "'";
}

}  // namespace

// An empty result means no problem. Blanks alone do not count as empty here; ParseWindowAs refuses
// them later because they make one limit instead of four.
std::string EmptyWindowProblem(const std::string& text) {
  return text.empty() ? "an empty window" : "";
}

// Reads the limits as 32-bit reals, the precision in which WindowFor and the float32 grids of
// CoveringWindow compare them with the nodes.
WindowLimits ParseWindow(std::string_view text) { return ParseWindowAs<WindowLimits>(text); }

// Reads the limits as doubles, for lattices whose nodes are compared in double precision;
// SetWindowFor always uses this one.
WindowDegrees ParseWindowDegrees(std::string_view text) {
  return ParseWindowAs<WindowDegrees>(text);
}

namespace {

// The text must be longer than the ending, so a name that is nothing but an extension is not
// stripped to an empty basename. An empty ending, as a single-file form has for its second file,
// never matches. Case counts.
bool EndsWith(const std::string& text, std::string_view ending) {
  return !ending.empty() && text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Whether the files of a form are there for `basename`: a pair by either of its files, a form
// told by its content by a file of that content.
bool FormPresent(const InputFormRow& form, const std::string& basename) {
  const std::string lat = basename + std::string(form.extensions.lat);
  // Existence is tested first, so the detector is called only for a file that is there.
  if (form.detect != nullptr) return Exists(lat) && form.detect(lat);
  return Exists(lat) ||
         (!form.extensions.lon.empty() && Exists(basename + std::string(form.extensions.lon)));
}

std::string ExtensionsText(const InputFormRow& form) {
  std::string text(form.extensions.lat);
  if (!form.extensions.lon.empty()) {
    text.push_back('/');
    text.append(form.extensions.lon);
  }
  return text;
}

}  // namespace

NamedPair OpenPairNamed(Channels& channels, const std::string& pair, const std::string& from) {
  const UnitTable& units = channels.units();
  return OpenPairNamed(channels[units.inLat], channels[units.inLon], pair, from);
}

// The form is settled by the first source that decides: the extension typed, then --from, then
// which files exist under the basename. Only then are the file names built and the headers read.
NamedPair OpenPairNamed(Channel& lat, Channel& lon, const std::string& pair,
                        const std::string& from) {
  const std::span<const InputFormRow> forms = CommandLineForms();
  std::string basename = pair;
  const InputFormRow* form = nullptr;
  // The loop does not stop at a match: if endings of several forms fit, the last form in the table
  // wins, and the basename is cut from the original text each time.
  for (const InputFormRow& f : forms) {
    for (const std::string_view extension : {f.extensions.lat, f.extensions.lon}) {
      if (EndsWith(pair, extension)) {
        basename = pair.substr(0, pair.size() - extension.size());
        form = &f;
      }
    }
  }
  // A --from may agree with a typed extension but not contradict it. Where no extension was typed,
  // the form it names spares the search among the files.
  if (!from.empty()) {
    const InputFormRow* asked = FormNamed(forms, from);
    if (form != nullptr && form != asked) {
      throw UsageError("--from: " + from + " does not match the extension of '" + pair + "'");
    }
    form = asked;
  }
  // The check is made on the name without its extension, since that is what the file names are
  // built from.
  if (CheckBasename(basename, false) != BasenameProblem::kNone) {
    throw UsageError("PAIR: '" + pair + "' names a folder, not a pair");
  }
  // Neither an extension nor --from settled the form, so the files decide: exactly one form must
  // be present. None or several are errors, because a guess could read a different grid from the
  // one meant.
  if (form == nullptr) {
    std::vector<const InputFormRow*> present;
    for (const InputFormRow& f : forms) {
      if (FormPresent(f, basename)) present.push_back(&f);
    }
    if (present.size() > 1) {
      std::string named = WithArticle(present[0]->title);
      std::string which = "--from ";
      which.append(present[0]->word);
      for (std::size_t i = 1; i < present.size(); ++i) {
        // Two forms are joined as "A and B", three as "A, B and C": the last index takes " and ",
        // the earlier ones a comma.
        named.append(i + 1 == present.size() ? " and " : ", ");
        named.append(WithArticle(present[i]->title));
        which.append(" or --from ");
        which.append(present[i]->word);
      }
      throw UsageError("--from: both " + named + " pair are named '" + basename +
                       "'; say which with " + which);
    }
    if (present.empty()) {
      std::string neither;
      for (std::size_t i = 0; i < forms.size(); ++i) {
        neither.append(i == 0 ? "neither " : " nor ");
        neither.append(ExtensionsText(forms[i]));
      }
      throw UsageError("PAIR: no pair named '" + basename + "' (" + neither + " files are there)");
    }
    form = present.front();
  }
  const std::string latName = basename + std::string(form->extensions.lat);
  // A form without a second extension keeps its whole pair in one file; the empty name marks that
  // for the opener and the messages.
  const std::string lonName =
      form->extensions.lon.empty() ? std::string() : basename + std::string(form->extensions.lon);
  InputOpening opening = form->open(lat, lon, {latName, lonName});
  const std::string names =
      lonName.empty() ? "'" + latName + "'" : "'" + latName + "' and '" + lonName + "'";
  switch (opening.status) {
    case PairOpening::kOpened:
      // The basename returned has no extension, so that OutputNamesFor can compare it with the
      // output's basename.
      return {std::move(opening.pair), basename};
    case PairOpening::kCannotOpen:
      throw UsageError("PAIR: " + CannotOpenText(latName, lonName, *form));
    case PairOpening::kHeaderIncorrect:
      break;
  }
  // Two headers that disagree get an exception type of their own, so a caller can tell this case
  // from the other header faults.
  if (opening.pair.headerDifference) {
    throw HeadersDisagree(
        "PAIR: the headers of '" + latName + "' and '" + lonName +
        "' disagree: " + DifferenceText(*opening.pair.headerDifference, latName, lonName));
  }
  throw UsageError("PAIR: the header information in '" + latName + "' and '" + lonName +
                   "' is incorrect: " + opening.pair.headerProblem);
}

namespace {

// What a window's clipping says: "south 46 N to 47 N".
void AddClip(std::string& note, const char* which, const std::string& typed,
             const std::string& edge) {
  // The first clip writes the opening phrase and later ones add to the list, as in "; --window
  // clipped to the grid: south 46 N to 47 N, west 5 E to 6 E". SetWindowFor looks for this exact
  // phrase, so the two literals must change together.
  note += note.empty() ? "; --window clipped to the grid: " : ", ";
  note += std::string(which) + " " + typed + " to " + edge;
}

// A limit as typed (a longitude is not turned), in the precision it was read in.
std::string WithLetterTyped(double value, bool latitude) {
  // Zero has no hemisphere, and testing it first also covers a negative zero such as "0S" gives.
  if (value == 0) return "0";
  return NodeDecimalText(std::fabs(value)) +
         (latitude ? (value > 0 ? " N" : " S") : (value > 0 ? " E" : " W"));
}
// The float overload keeps the text short: 46.1 read as a float and widened to double would be
// 46.0999985 and print with those digits.
std::string WithLetterTyped(float value, bool latitude) {
  if (value == 0) return "0";
  return DecimalText(std::fabs(value)) +
         (latitude ? (value > 0 ? " N" : " S") : (value > 0 ? " E" : " W"));
}

UsageError SharesNoNode(const std::string& shown, const std::string& grid) {
  return UsageError("--window: " + shown + " shares no node with the grid, which covers " + grid);
}

}  // namespace

// Limits are placed, clipped to the grid, then checked by axis, and the checked axes are joined
// into a window. Latitudes come first, so a window wrong both ways is reported for its latitudes.
CommandWindow WindowFor(const GridGeometry& geometry, const OutputKindRow& kind,
                        const std::optional<WindowLimits>& limits) {
  // Without limits the grid's own edges stand in for them and pass through the same checks, so a
  // whole grid that does not fit the layout is refused too.
  WindowLimits typed =
      limits.value_or(WindowLimits{geometry.ymin, geometry.ymax, geometry.xmin, geometry.xmax});
  const std::string shown = LimitsText(typed.south, typed.north, typed.west, typed.east);
  const std::string grid = EdgesText(geometry.ymin, geometry.ymax, geometry.xmin, geometry.xmax);
  // Limits past the grid's edges are clipped to them (the dialogue refuses them instead).
  std::string note;
  // Kept from before the longitudes are placed and the limits clipped, so the messages repeat what
  // the user typed.
  const WindowLimits asTyped = typed;
  const LongitudeLimits placed =
      LongitudesOverGrid(geometry.xmin, geometry.xmax, {typed.west, typed.east});
  typed.west = static_cast<float>(placed.west);
  typed.east = static_cast<float>(placed.east);
  // Limits out of order are left unclipped and go to the checks below as they stand. Clipping them
  // first would change the numbers the order is judged by.
  if (typed.south <= typed.north && typed.west <= typed.east) {
    // This must come before the clipping: on a grid from 45 to 50, a window from 51 to 52 would
    // have only its north moved, to 50, and would then look like limits in the wrong order.
    if (typed.north < geometry.ymin || typed.south > geometry.ymax || typed.east < geometry.xmin ||
        typed.west > geometry.xmax) {
      throw SharesNoNode(shown, grid);
    }
    // `limit` refers to a field of `typed`, so assigning to it moves the real limit even though
    // the table is const. The `past` flags are worked out while the table is filled, before any
    // limit moves.
    const struct {
      const char* which;
      float& limit;
      float given;
      float edge;
      bool past;
      bool latitude;
    } clips[] = {
        {"south", typed.south, asTyped.south, geometry.ymin, typed.south < geometry.ymin, true},
        {"north", typed.north, asTyped.north, geometry.ymax, typed.north > geometry.ymax, true},
        {"west", typed.west, asTyped.west, geometry.xmin, typed.west < geometry.xmin, false},
        {"east", typed.east, asTyped.east, geometry.xmax, typed.east > geometry.xmax, false}};
    for (const auto& c : clips) {
      if (!c.past) continue;
      AddClip(note, c.which, WithLetterTyped(c.given, c.latitude), DegreesText(c.edge, c.latitude));
      c.limit = c.edge;
    }
  }
  const LimitCheck lat = CheckLatitudeLimits(geometry, kind, {typed.south, typed.north});
  if (lat.problem != LimitProblem::kNone) {
    std::string message = "--window: the latitudes of " + shown + " " +
                          std::string(ProblemText(lat.problem, asTyped.south == asTyped.north));
    // Only this problem has a number worth adding: the rows found and the most the layout holds.
    if (lat.problem == LimitProblem::kTooManyRows) {
      message += " for the " + std::string(kind.title) + " layout (" + std::to_string(lat.count) +
                 ", at most " + std::to_string(kind.maxCount) + ")";
    }
    throw UsageError(message + "; the grid covers " + grid);
  }
  const LimitCheck lon = CheckLongitudeLimits(geometry, kind, {typed.west, typed.east});
  if (lon.problem != LimitProblem::kNone) {
    std::string message = "--window: the longitudes of " + shown + " " +
                          std::string(ProblemText(lon.problem, asTyped.west == asTyped.east));
    // Each branch adds the figure that its problem was judged by: the least width in degrees, or
    // the columns found with the layout's bound.
    if (lon.problem == LimitProblem::kTooNarrow) {
      message += " (" + WithArticle(kind.title) + " window is at least " + DegreesCount(lon.width) +
                 " wide)";
    } else if (lon.problem == LimitProblem::kTooFewColumns) {
      message += " for the " + std::string(kind.title) + " layout (" + std::to_string(lon.count) +
                 ", at least " + std::to_string(kind.minColumns) + ")";
    } else if (lon.problem == LimitProblem::kTooManyColumns) {
      message += " for the " + std::string(kind.title) + " layout (" + std::to_string(lon.count) +
                 ", at most " + std::to_string(kind.maxCount) + ")";
    }
    throw UsageError(message + "; the grid covers " + grid);
  }
  const ExtractionWindow window = WindowFromEdges(geometry, lat.window, lon.window);
  // A reader that interpolates between nodes finds no cell in a single row or column.
  const std::int32_t columns = window.lastColumn - window.firstColumn + 1;
  // First and last are both inside the window, hence the one added: rows 3 to 5 are three rows.
  const std::int32_t rows = window.lastRow - window.firstRow + 1;
  if (columns < kind.minNodes || rows < kind.minNodes) {
    // The blame goes to --window only when one was given; otherwise the pair's grid is itself too
    // small for the output.
    throw UsageError(std::string(limits ? "--window: the window " + shown : "PAIR: the grid") +
                     " gives " + std::to_string(columns) + " x " + std::to_string(rows) +
                     " nodes (columns x rows); " + std::string(kind.title) +
                     " grids need at least " + std::to_string(kind.minNodes) + " x " +
                     std::to_string(kind.minNodes) + ", since PROJ interpolates between them");
  }
  return {window, EdgesText(window.south, window.north, window.west, window.east), note};
}

namespace {

// The window of the nodes that cover the limits, in the grid's own precision.
CommandWindow CoveringWindow(const WindowGrid& grid, const std::string& text,
                             const OutputKindRow* kind) {
  // `kind` may be null, when there is no output to satisfy; a single node each way is then enough.
  const std::int32_t minNodes = kind != nullptr ? kind->minNodes : 1;
  const SubGrid& g = grid.lattice;
  // Lattice nodes are numbered from 0 at the south and west edges, so the last row is Node(rows -
  // 1).
  const AxisLattice rows{g.south, g.latSpacing, g.rows, grid.float32};
  const AxisLattice columns{g.west, g.lonSpacing, g.columns, grid.float32};
  const auto edgesOf = [&](double south, double north, double west, double east) {
    return grid.float32 ? EdgesText(static_cast<float>(south), static_cast<float>(north),
                                    static_cast<float>(west), static_cast<float>(east))
                        : NodeEdgesText(south, north, west, east);
  };
  const std::string gridText =
      edgesOf(rows.Node(0), rows.Node(g.rows - 1), columns.Node(0), columns.Node(g.columns - 1));
  // The grid's outermost nodes are the limits until a text replaces them, so a missing window
  // takes the same path as one that covers the whole grid.
  WindowDegrees typed{rows.Node(0), rows.Node(g.rows - 1), columns.Node(0),
                      columns.Node(g.columns - 1)};
  if (!text.empty()) {
    if (grid.float32) {
      // A pair's nodes are compared with the limits as 32-bit reals read them.
      const WindowLimits l = ParseWindow(text);
      typed = {l.south, l.north, l.west, l.east};
    } else {
      typed = ParseWindowDegrees(text);
    }
  }
  const auto typedText = [&](double v, bool latitude) {
    return grid.float32 ? WithLetterTyped(static_cast<float>(v), latitude)
                        : WithLetterTyped(v, latitude);
  };
  const std::string shown = typedText(typed.south, true) + ".." + typedText(typed.north, true) +
                            ", " + typedText(typed.west, false) + ".." +
                            typedText(typed.east, false);
  // Equal limits pass, unlike in WindowFor: a window from 46 to 46 can cover one row of nodes.
  // Only a south above the north is an error, so ProblemText is not told of equality.
  if (typed.south > typed.north) {
    throw UsageError("--window: the latitudes of " + shown + " " +
                     std::string(ProblemText(LimitProblem::kOrder)) + "; the grid covers " +
                     gridText);
  }
  const LongitudeLimits placed =
      LongitudesOverGrid(columns.Node(0), columns.Node(g.columns - 1), {typed.west, typed.east});
  // The order of the longitudes is judged after placing, not on the numbers typed, since placing
  // can change them.
  if (placed.west > placed.east) {
    throw UsageError("--window: the longitudes of " + shown + " " +
                     std::string(ProblemText(LimitProblem::kOrder)) + "; the grid covers " +
                     gridText);
  }
  const std::optional<CoveredNodes> lat = CoveringNodes(rows, typed.south, typed.north);
  const std::optional<CoveredNodes> lon = CoveringNodes(columns, placed.west, placed.east);
  // A missing range on either axis means that no node is covered at all.
  if (!lat || !lon) throw SharesNoNode(shown, gridText);
  CommandWindow w;
  // CoveringNodes counts from 0 and the window's rows and columns from 1: nodes 0 to 9 become rows
  // 1 to 10.
  w.window.firstRow = static_cast<std::int32_t>(lat->first + 1);
  w.window.lastRow = static_cast<std::int32_t>(lat->last + 1);
  w.window.firstColumn = static_cast<std::int32_t>(lon->first + 1);
  w.window.lastColumn = static_cast<std::int32_t>(lon->last + 1);
  // The window's edges are the positions of the covered nodes, not the limits typed, which may lie
  // between nodes. The text is made from these doubles, before they are narrowed for the window.
  const double south = rows.Node(lat->first), north = rows.Node(lat->last);
  const double west = columns.Node(lon->first), east = columns.Node(lon->last);
  w.window.south = static_cast<float>(south);
  w.window.north = static_cast<float>(north);
  w.window.west = static_cast<float>(west);
  w.window.east = static_cast<float>(east);
  w.edges = edgesOf(south, north, west, east);
  const auto nodeText = [&](double v, bool latitude) {
    return grid.float32 ? DegreesText(static_cast<float>(v), latitude)
                        : NodeDegreesText(v, latitude);
  };
  if (lat->lowClipped)
    AddClip(w.note, "south", typedText(typed.south, true), nodeText(south, true));
  if (lat->highClipped)
    AddClip(w.note, "north", typedText(typed.north, true), nodeText(north, true));
  if (lon->lowClipped) AddClip(w.note, "west", typedText(typed.west, false), nodeText(west, false));
  if (lon->highClipped)
    AddClip(w.note, "east", typedText(typed.east, false), nodeText(east, false));
  // Counted in 64 bits, with both ends inside the range.
  const std::int64_t columnCount = lon->last - lon->first + 1;
  const std::int64_t rowCount = lat->last - lat->first + 1;
  // Equal limits on a node take its single row or column, and that is said.
  if (rowCount == 1 && g.rows > 1) w.note += "; a single row of nodes, at " + nodeText(south, true);
  // A grid that has just one column gets no such note, since the limits did not cause it.
  if (columnCount == 1 && g.columns > 1) {
    w.note += "; a single column of nodes, at " + nodeText(west, false);
  }
  // `kind` can be read in this message because a minimum above 1 comes only from a kind.
  if (columnCount < minNodes || rowCount < minNodes) {
    throw UsageError(
        std::string(text.empty() ? "PAIR: the grid" : "--window: the window " + shown) + " gives " +
        std::to_string(columnCount) + " x " + std::to_string(rowCount) +
        " nodes (columns x rows); " + std::string(kind->title) + " grids need at least " +
        std::to_string(minNodes) + " x " + std::to_string(minNodes) +
        ", since PROJ interpolates between them");
  }
  return w;
}

}  // namespace

CommandWindow CommandWindowFor(const WindowGrid& grid, WindowUse use, const OutputKindRow* kind,
                               const std::string& text) {
  const GridGeometry& g = grid.geometry;
  // The rule is asked first. Only uses that do not work by covering nodes reach the cases below,
  // which go by the edges in the grid's geometry.
  if (RuleOf(use, kind) == WindowRule::kCoveringNodes) {
    return CoveringWindow(grid, text, kind);
  }
  // The report covers the whole grid; info shows the whole grid without --window.
  if ((kind != nullptr && kind->describesInput) || (kind == nullptr && text.empty())) {
    const ExtractionWindow whole = WholeGridWindow(g);
    return {whole, EdgesText(whole.south, whole.north, whole.west, whole.east), ""};
  }
  std::optional<WindowLimits> limits;
  if (!text.empty()) limits = ParseWindow(text);
  // Without a kind the limits are checked against the graphics output's layout. An empty text
  // leaves `limits` unset, which WindowFor takes as the whole grid.
  return WindowFor(g, kind != nullptr ? *kind : CommandLineOutput(OutputKind::kGraphics), limits);
}

// Each sub-grid is matched with the window by itself, and those that share a node with it become
// parts. The edges returned are the outermost nodes over all parts.
SetWindow SetWindowFor(std::span<const SubGrid> subGrids, const std::string& text) {
  // In the same order as `subGrids`; an entry without a value marks a top-level sub-grid.
  const std::vector<std::optional<std::size_t>> parents = ParentsOf(subGrids);
  SetWindow w;
  // The outermost nodes of the sub-grids taken, and of the top-level ones whether each limit
  // was clipped (a child always stops short of its parent's edges).
  double south = 0, north = 0, west = 0, east = 0;
  // A side stays clipped only if every top-level part was clipped there. With sub-grids covering 0
  // to 10 E and 10 to 20 E and a window from 5 to 15 E, the first is clipped only in the east and
  // the second only in the west, so neither side is reported.
  bool clipped[4] = {true, true, true, true};
  // Guards the flags above: if no top-level sub-grid was taken they would still hold their initial
  // true and report four clips that did not happen.
  bool anyTop = false;
  const bool windowed = !text.empty();
  const WindowDegrees typed = windowed ? ParseWindowDegrees(text) : WindowDegrees{};
  std::string shown;
  if (windowed) {
    shown = WithLetterTyped(typed.south, true) + ".." + WithLetterTyped(typed.north, true) + ", " +
            WithLetterTyped(typed.west, false) + ".." + WithLetterTyped(typed.east, false);
    if (typed.south > typed.north) {
      throw UsageError("--window: the latitudes of " + shown + " " +
                       std::string(ProblemText(LimitProblem::kOrder)));
    }
  }
  std::string setText;
  for (std::size_t k = 0; k < subGrids.size(); ++k) {
    const SubGrid& g = subGrids[k];
    const AxisLattice rows{g.south, g.latSpacing, g.rows, false};
    const AxisLattice columns{g.west, g.lonSpacing, g.columns, false};
    // Without a window each sub-grid is taken whole, from node 0 to the last, with nothing
    // clipped.
    CoveredNodes lat{0, g.rows - 1, false, false};
    CoveredNodes lon{0, g.columns - 1, false, false};
    if (windowed) {
      // The longitudes are placed anew for each sub-grid, because each has its own west and east
      // edges.
      const LongitudeLimits placed = LongitudesOverGrid(
          columns.Node(0), columns.Node(g.columns - 1), {typed.west, typed.east});
      const std::optional<CoveredNodes> coveredLat = CoveringNodes(rows, typed.south, typed.north);
      // Longitudes that end up out of order over one sub-grid only leave that sub-grid out;
      // CoveringWindow, with a single grid, throws instead.
      const std::optional<CoveredNodes> coveredLon =
          placed.west <= placed.east ? CoveringNodes(columns, placed.west, placed.east)
                                     : std::nullopt;
      // Collected before the skip below, so the message for a window that meets nothing can still
      // list all the top-level extents.
      if (!parents[k]) {
        setText += (setText.empty() ? "" : "; ") +
                   NodeEdgesText(rows.Node(0), rows.Node(g.rows - 1), columns.Node(0),
                                 columns.Node(g.columns - 1));
      }
      if (!coveredLat || !coveredLon) continue;
      lat = *coveredLat;
      lon = *coveredLon;
    }
    // The part keeps the sub-grid's index in the span and its nodes counted from 1.
    SubGridPart part{k, {lat.first + 1, lat.last + 1, lon.first + 1, lon.last + 1, g.columns}};
    const double s = rows.Node(lat.first), n = rows.Node(lat.last);
    const double we = columns.Node(lon.first), e = columns.Node(lon.last);
    const bool first = w.parts.empty();
    // The first part sets the edges outright. Taking the minimum with the initial 0 would give a
    // set that starts at 46 N a south edge of 0.
    south = first ? s : std::min(south, s);
    north = first ? n : std::max(north, n);
    west = first ? we : std::min(west, we);
    east = first ? e : std::max(east, e);
    if (!parents[k]) {
      anyTop = true;
      const bool each[4] = {lat.lowClipped, lat.highClipped, lon.lowClipped, lon.highClipped};
      for (int i = 0; i < 4; ++i) clipped[i] = clipped[i] && each[i];
    }
    w.parts.push_back(part);
  }
  if (w.parts.empty()) {
    throw UsageError("--window: " + shown + " shares no node with any sub-grid of the set, whose " +
                     "top-level sub-grids cover " + setText);
  }
  w.edges = NodeEdgesText(south, north, west, east);
  if (windowed && anyTop) {
    // These arrays and `clipped` share one order, south, north, west, east, so `i < 2` picks the
    // latitudes.
    const char* sides[4] = {"south", "north", "west", "east"};
    const double limits[4] = {typed.south, typed.north, typed.west, typed.east};
    const double edges[4] = {south, north, west, east};
    for (int i = 0; i < 4; ++i) {
      if (clipped[i]) {
        AddClip(w.note, sides[i], WithLetterTyped(limits[i], i < 2),
                NodeDegreesText(edges[i], i < 2));
      }
    }
    // AddClip speaks of a grid; here the opening phrase is swapped for one that speaks of the set,
    // and the list of clips after it is kept.
    const std::string grid = "; --window clipped to the grid: ";
    if (w.note.rfind(grid, 0) == 0)
      w.note = "; --window clipped to the set: " + w.note.substr(grid.size());
  }
  return w;
}

// The basename is cleaned and checked first, the layout's extensions are put on, and the result is
// compared with the input before any name is handed back.
OutputFileNames OutputNamesFor(const OutputKindRow& kind, ShiftUnits units,
                               const std::string& given, const NamedPair& input) {
  const PairExtensions& extensions = ExtensionsIn(kind, units);
  const std::string basename = OutputBasename(given, extensions);
  // An empty second name means that the output is a single file.
  OutputFileNames names{
      basename + std::string(extensions.lat),
      extensions.lon.empty() ? std::string() : basename + std::string(extensions.lon)};
  if (OutputNamesRefused(kind, input.pair.form->form, basename == input.basename, names.lat,
                         names.lon, input.pair.latName, input.pair.lonName)) {
    throw UsageError("-o: '" + given + "' would replace the input pair '" + input.pair.latName +
                     "', '" + input.pair.lonName + "'");
  }
  return names;
}

// At most one ending is removed, the first that fits. Unlike EndsWith it accepts a name equal to
// the extension, so ".tif" becomes empty, which OutputBasename then refuses.
std::string WithoutOwnExtension(const std::string& given, PairExtensions extensions) {
  for (const std::string_view extension : {extensions.lat, extensions.lon}) {
    if (!extension.empty() && given.size() >= extension.size() &&
        given.compare(given.size() - extension.size(), extension.size(), extension) == 0) {
      return given.substr(0, given.size() - extension.size());
    }
  }
  return given;
}

namespace {

// "." and "..", alone or as the last part of a path, name a folder (an output named after one
// would be a hidden file such as "..tif").
bool NamesAFolder(const std::string& given) {
  const std::string last = std::filesystem::path(given).filename().string();
  // The empty test stands before back(), which is undefined on an empty string.
  return given.empty() || given.back() == '/' || last == "." || last == "..";
}

}  // namespace

std::string OutputBasename(const std::string& given, PairExtensions extensions) {
  if (NamesAFolder(given) || CheckBasename(given, false) != BasenameProblem::kNone) {
    throw UsageError("-o: '" + given + "' names a folder, not a basename");
  }
  const std::string basename = WithoutOwnExtension(given, extensions);
  // Checked again because removing the extension can leave nothing, or a path that ends in a
  // slash, as "out/.tif" does.
  if (basename.empty() || CheckBasename(basename, false) != BasenameProblem::kNone) {
    throw UsageError("-o: '" + given + "' names no basename");
  }
  return basename;
}

// The extension is compared in lower case but the name is returned as typed: "map.PNG" stays
// "map.PNG" and is a PNG, "map" becomes "map.png", and "map.v2" is refused because ".v2" counts as
// an extension.
PictureName PictureNameFor(const std::string& given, const std::string& option) {
  const std::string extension = std::filesystem::path(given).extension().string();
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Comes before the test for a missing extension, which would turn "plots/" into the hidden file
  // "plots/.png".
  if (NamesAFolder(given)) {
    throw UsageError(option + ": '" + given + "' names a folder, not a picture file");
  }
  if (extension.empty()) return {given + ".png", PlotFormat::kPng};
  if (lower == ".png") return {given, PlotFormat::kPng};
  if (lower == ".svg") return {given, PlotFormat::kSvg};
  throw UsageError(option + ": '" + given + "' ends in '" + extension +
                   "'; a picture is written as FILE.png or FILE.svg");
}

// Gathers the plot's content from the pair and window, then goes through the overload below;
// nothing is drawn.
void RequirePlotWidth(int width, const InputPair& pair, const ExtractionWindow& window,
                      ShiftUnits units, std::string_view edges, std::string_view title) {
  RequirePlotWidth(width, PlotContentOf(pair, window, units, edges, title));
}

void RequirePlotWidth(int width, const PlotContent& content) {
  RequirePictureWidth(width, SmallestPlotWidth(content));
}

// The width is compared only with the smallest one; it is not held to the largest here. With a
// smallest width of 300, a width of 200 is refused and 300 passes.
void RequirePictureWidth(int width, int smallest) {
  // Then no width would do: the fault is not the width's.
  if (smallest > kLargestPlotWidth) {
    throw UsageError("PAIR: this window cannot be laid out as a picture at any width up to " +
                     std::to_string(kLargestPlotWidth) + " pixels");
  }
  if (width < smallest) {
    throw UsageError("--width: " + std::to_string(width) +
                     " pixels are too few for this picture; the smallest is " +
                     std::to_string(smallest));
  }
}

}  // namespace kestov::cli
