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

namespace kestov::cli {
namespace {

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One limit: a decimal number with a sign, or without one and followed by a hemisphere letter.
float ParseLimit(std::string_view typed, bool latitude, const char* which) {
  const std::string_view limit = Trim(typed);
  std::string_view text = limit;
  float sign = 1;
  if (!text.empty()) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const bool ofLatitude = letter == 'N' || letter == 'S';
    const bool ofLongitude = letter == 'E' || letter == 'W';
    // A letter only after a digit or a point: "nan" or "inf" are words, not hemispheres.
    const bool afterNumber =
        text.size() > 1 && (std::isdigit(static_cast<unsigned char>(text[text.size() - 2])) ||
                            text[text.size() - 2] == '.' || text[text.size() - 2] == ' ');
    if (afterNumber && (latitude ? ofLatitude : ofLongitude)) {
      sign = letter == 'S' || letter == 'W' ? -1.0f : 1.0f;
      text = Trim(text.substr(0, text.size() - 1));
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
  float value = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  if (begin != end && *begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    throw UsageError(std::string("--window: the ") + which + " '" + std::string(limit) +
                     "' is not a number of decimal degrees");
  }
  return sign * value;
}

std::string_view ProblemText(LimitProblem problem) {
  switch (problem) {
    case LimitProblem::kOutOfBounds:
      return "lie outside the grid";
    case LimitProblem::kOrder:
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

bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

// Why a file cannot be opened for reading; empty when it can.
std::string OpenProblem(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!std::filesystem::exists(status)) return "there is no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return "";
}

// Names the files of the pair that cannot be opened, each with its reason; when both open, it
// was a header that could not be read.
std::string CannotOpenText(const std::string& latName, const std::string& lonName,
                           const InputFormRow& form) {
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
  const auto value = [&d](double v) {
    return d.count ? std::to_string(static_cast<std::int64_t>(v))
                   : DecimalText(static_cast<float>(v));
  };
  return std::string(d.field) + " is " + value(d.lat) + " in '" + latName + "' but " +
         value(d.lon) + " in '" + lonName + "'";
}

}  // namespace

std::string EmptyWindowProblem(const std::string& text) {
  return text.empty() ? "an empty window" : "";
}

WindowLimits ParseWindow(std::string_view text) {
  if (text.empty()) throw UsageError("--window: " + EmptyWindowProblem(""));
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (parts.size() != 4) {
    throw UsageError("--window: four limits expected (south,north,west,east), " +
                     std::to_string(parts.size()) + " given");
  }
  return {ParseLimit(parts[0], true, "south limit"), ParseLimit(parts[1], true, "north limit"),
          ParseLimit(parts[2], false, "west limit"), ParseLimit(parts[3], false, "east limit")};
}

namespace {

bool EndsWith(const std::string& text, std::string_view ending) {
  return !ending.empty() && text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Whether the files of a form are there for `basename`: a pair by either of its files, a form
// told by its content by a file of that content.
bool FormPresent(const InputFormRow& form, const std::string& basename) {
  const std::string lat = basename + std::string(form.extensions.lat);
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

NamedPair OpenPairNamed(Channel& lat, Channel& lon, const std::string& pair,
                        const std::string& from) {
  const std::span<const InputFormRow> forms = CommandLineForms();
  std::string basename = pair;
  const InputFormRow* form = nullptr;
  for (const InputFormRow& f : forms) {
    for (const std::string_view extension : {f.extensions.lat, f.extensions.lon}) {
      if (EndsWith(pair, extension)) {
        basename = pair.substr(0, pair.size() - extension.size());
        form = &f;
      }
    }
  }
  if (!from.empty()) {
    const InputFormRow* asked = FormNamed(forms, from);
    if (form != nullptr && form != asked) {
      throw UsageError("--from: " + from + " does not match the extension of '" + pair + "'");
    }
    form = asked;
  }
  if (CheckBasename(basename, false) != BasenameProblem::kNone) {
    throw UsageError("PAIR: '" + pair + "' names a folder, not a pair");
  }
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
  const std::string lonName =
      form->extensions.lon.empty() ? std::string() : basename + std::string(form->extensions.lon);
  InputOpening opening = form->open(lat, lon, {latName, lonName});
  const std::string names =
      lonName.empty() ? "'" + latName + "'" : "'" + latName + "' and '" + lonName + "'";
  switch (opening.status) {
    case PairOpening::kOpened:
      return {std::move(opening.pair), basename};
    case PairOpening::kCannotOpen:
      throw UsageError("PAIR: " + CannotOpenText(latName, lonName, *form));
    case PairOpening::kHeaderIncorrect:
      break;
  }
  if (opening.pair.headerDifference) {
    throw HeadersDisagree(
        "PAIR: the headers of '" + latName + "' and '" + lonName +
        "' disagree: " + DifferenceText(*opening.pair.headerDifference, latName, lonName));
  }
  throw UsageError("PAIR: the header information in '" + latName + "' and '" + lonName +
                   "' is incorrect: " + opening.pair.headerProblem);
}

ExtractionWindow WindowFor(const GridGeometry& geometry, const OutputKindRow& kind,
                           const std::optional<WindowLimits>& limits) {
  const WindowLimits typed =
      limits.value_or(WindowLimits{geometry.ymin, geometry.ymax, geometry.xmin, geometry.xmax});
  const std::string shown = LimitsText(typed.south, typed.north, typed.west, typed.east);
  const std::string grid = EdgesText(geometry.ymin, geometry.ymax, geometry.xmin, geometry.xmax);
  const LimitCheck lat = CheckLatitudeLimits(geometry, kind, {typed.south, typed.north});
  if (lat.problem != LimitProblem::kNone) {
    std::string message =
        "--window: the latitudes of " + shown + " " + std::string(ProblemText(lat.problem));
    if (lat.problem == LimitProblem::kTooManyRows) {
      message += " for the " + std::string(kind.title) + " layout (" + std::to_string(lat.count) +
                 ", at most " + std::to_string(kind.maxCount) + ")";
    }
    throw UsageError(message + "; the grid covers " + grid);
  }
  const LimitCheck lon =
      CheckLongitudeLimits(geometry, kind, LongitudesOnGrid(geometry, {typed.west, typed.east}));
  if (lon.problem != LimitProblem::kNone) {
    std::string message =
        "--window: the longitudes of " + shown + " " + std::string(ProblemText(lon.problem));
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
  const std::int32_t rows = window.lastRow - window.firstRow + 1;
  if (columns < kind.minNodes || rows < kind.minNodes) {
    throw UsageError(std::string(limits ? "--window: the window " + shown : "PAIR: the grid") +
                     " gives " + std::to_string(columns) + " x " + std::to_string(rows) +
                     " nodes (columns x rows); " + std::string(kind.title) +
                     " grids need at least " + std::to_string(kind.minNodes) + " x " +
                     std::to_string(kind.minNodes) + ", since PROJ interpolates between them");
  }
  return window;
}

ExtractionWindow InfoWindow(const GridGeometry& geometry,
                            const std::optional<WindowLimits>& limits) {
  return limits ? PlotWindow(geometry, limits) : WholeGridWindow(geometry);
}

ExtractionWindow PlotWindow(const GridGeometry& geometry,
                            const std::optional<WindowLimits>& limits) {
  return WindowFor(geometry, CommandLineOutput(OutputKind::kGraphics), limits);
}

ExtractionWindow ConvertWindow(const GridGeometry& geometry, const OutputKindRow& kind,
                               const std::optional<WindowLimits>& limits) {
  return kind.describesInput ? WholeGridWindow(geometry) : WindowFor(geometry, kind, limits);
}

OutputFileNames OutputNamesFor(const OutputKindRow& kind, ShiftUnits units,
                               const std::string& given, const NamedPair& input) {
  const PairExtensions& extensions = ExtensionsIn(kind, units);
  const std::string basename = OutputBasename(given, extensions);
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
  return given.empty() || given.back() == '/' || last == "." || last == "..";
}

}  // namespace

std::string OutputBasename(const std::string& given, PairExtensions extensions) {
  if (NamesAFolder(given) || CheckBasename(given, false) != BasenameProblem::kNone) {
    throw UsageError("-o: '" + given + "' names a folder, not a basename");
  }
  const std::string basename = WithoutOwnExtension(given, extensions);
  if (basename.empty() || CheckBasename(basename, false) != BasenameProblem::kNone) {
    throw UsageError("-o: '" + given + "' names no basename");
  }
  return basename;
}

PictureName PictureNameFor(const std::string& given, const std::string& option) {
  const std::string extension = std::filesystem::path(given).extension().string();
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (NamesAFolder(given)) {
    throw UsageError(option + ": '" + given + "' names a folder, not a picture file");
  }
  if (extension.empty()) return {given + ".png", PlotFormat::kPng};
  if (lower == ".png") return {given, PlotFormat::kPng};
  if (lower == ".svg") return {given, PlotFormat::kSvg};
  throw UsageError(option + ": '" + given + "' ends in '" + extension +
                   "'; a picture is written as FILE.png or FILE.svg");
}

void RequirePlotWidth(int width, const InputPair& pair, const ExtractionWindow& window,
                      ShiftUnits units) {
  const int smallest = SmallestPlotWidth(PlotContentOf(pair, window, units));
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
