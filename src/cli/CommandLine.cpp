#include "cli/CommandLine.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/AtCommand.hpp"
#include "cli/CommandOutput.hpp"
#include "cli/DiffCommand.hpp"
#include "cli/ExportSettings.hpp"
#include "cli/GridFileCommands.hpp"
#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "cli/Tables.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "io/Version.hpp"
#include "output/OutputNames.hpp"
#include "output/ReportOpening.hpp"
#include "output/WindowWriters.hpp"
#include "picture/PlotPair.hpp"
#include "stats/ShiftStatistics.hpp"
#include "textrec/FieldReaders.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/ChooseWindow.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// What the commands share: the pair, the window and the messages on stderr.
struct Common {
  std::string pair;
  std::string from;
  std::string window;
  std::string subgrid;
  bool quiet = false;
  unsigned threads = 0;  // convert --threads; 0: every processor the process may use
};

std::optional<WindowLimits> LimitsOf(const Common& common) {
  if (common.window.empty()) return std::nullopt;
  return ParseWindow(common.window);
}

// An NTv2 or GeoTIFF file named as PAIR: the request for its commands. --subgrid belongs to such
// a file, --from to a pair.
std::optional<GridFileRequest> GridFileRequestOf(const Common& common) {
  if (!NamesGridFile(common.pair)) {
    if (!common.subgrid.empty()) {
      throw UsageError("--subgrid: only an NTv2, GeoTIFF or GGXF file has sub-grids");
    }
    return std::nullopt;
  }
  if (!common.from.empty()) throw UsageError("--from: '" + common.pair + "' is a file, not a pair");
  return GridFileRequest{common.pair, common.subgrid, LimitsOf(common), common.quiet,
                         common.threads};
}

// The code of "EPSG:N" (the authority in either case), when N is one that a GeoTIFF key holds
// as an EPSG code: 1 to 32766 (32767 means user-defined, higher codes are private).
std::optional<int> EpsgCode(std::string_view text) {
  constexpr std::string_view prefix = "EPSG:";
  if (text.size() < prefix.size() ||
      !std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == std::toupper(static_cast<unsigned char>(b));
      })) {
    return std::nullopt;
  }
  const std::string_view digits = text.substr(prefix.size());
  int code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || error != std::errc() ||
      end != digits.data() + digits.size() || code < 1 || code > 32766) {
    return std::nullopt;
  }
  return code;
}

// Why a datum name cannot be an NTv2 name field (8 bytes of printable ASCII), or nothing.
const char* DatumProblem(std::string_view name) {
  if (name.size() > 8) return ": at most 8 bytes (an NTv2 name field holds 8)";
  for (const char c : name) {
    if (c < ' ' || c > '~') return ": printable ASCII characters only (an NTv2 name field)";
  }
  return nullptr;
}

ShiftUnits UnitsNamed(const std::string& name) {
  return name == "metres" ? ShiftUnits::kMetres : ShiftUnits::kArcSeconds;
}

}  // namespace

std::string PairText(std::string_view lat, std::string_view lon) {
  // "kerno.las/.los": the longitude file by its extension when the names differ only there.
  if (lon.empty()) return std::string(lat);
  if (lat.size() == lon.size() && lat.size() > 4 &&
      lat.substr(0, lat.size() - 4) == lon.substr(0, lon.size() - 4)) {
    return std::string(lat) + "/" + std::string(lon.substr(lon.size() - 4));
  }
  return std::string(lat) + ", " + std::string(lon);
}

std::string InputText(const NamedPair& input) {
  const GridGeometry& g = input.pair.geometry;
  return PairText(input.pair.latName, input.pair.lonName) + " (" +
         std::string(input.pair.form->title) + ", " + std::to_string(g.nc) + " x " +
         std::to_string(g.nr) + ")";
}

namespace {

// The edges as the text output prints them, longitudes within -180..180 with their letter.
nlohmann::json PrintedEdges(float south, float north, float west, float east) {
  return {{"south", DegreesText(south, true)},
          {"north", DegreesText(north, true)},
          {"west", DegreesText(west, false)},
          {"east", DegreesText(east, false)}};
}

nlohmann::json InfoJson(const NamedPair& input, const ExtractionWindow& w,
                        const ShiftStatistics& s) {
  const GridGeometry& g = input.pair.geometry;
  nlohmann::json j;
  j["schemaVersion"] = kInfoSchemaVersion;
  j["form"] = input.pair.form->word;
  // Names and header texts are bytes; JSON strings are UTF-8.
  j["files"] = {{"latitude", AsUtf8(input.pair.latName)},
                {"longitude", AsUtf8(input.pair.lonName)}};
  j["identification"] = AsUtf8(WithoutTrailingBlanks(View(input.pair.identification)));
  j["software"] = AsUtf8(WithoutTrailingBlanks(View(input.pair.software)));
  j["columns"] = g.nc;
  j["rows"] = g.nr;
  // The grid's outer nodes on its lattice, as the NTv2 and GeoTIFF exports place them.
  j["west"] = JsonNumber(LatticePosition(g.xmin, g.dx, 1));
  j["east"] = JsonNumber(LatticePosition(g.xmin, g.dx, g.nc));
  j["south"] = JsonNumber(LatticePosition(g.ymin, g.dy, 1));
  j["north"] = JsonNumber(LatticePosition(g.ymin, g.dy, g.nr));
  j["dx"] = ShortestJsonNumber(g.dx);
  j["dy"] = ShortestJsonNumber(g.dy);
  j["printed"] = PrintedEdges(g.ymin, g.ymax, g.xmin, g.xmax);
  j["longitudePositive"] = "west";
  j["window"] = WindowJson(w);
  j["window"]["printed"] = PrintedEdges(w.south, w.north, w.west, w.east);
  j["statistics"] = StatisticsJson(s);
  return j;
}

// "0.25 degrees", "1 degree".
std::string SpacingText(float spacing) {
  return DecimalText(spacing) + (spacing == 1.0f ? " degree" : " degrees");
}

void WriteInfoText(std::ostream& out, const NamedPair& input, const ExtractionWindow& w,
                   const ShiftStatistics& s) {
  const GridGeometry& g = input.pair.geometry;
  out << "Pair:            " << PairText(input.pair.latName, input.pair.lonName) << " ("
      << input.pair.form->title << ")\n"
      << "Identification:  " << WithoutTrailingBlanks(View(input.pair.identification)) << "\n"
      << "Software:        " << WithoutTrailingBlanks(View(input.pair.software)) << "\n"
      << "Columns x rows:  " << g.nc << " x " << g.nr << "\n"
      << "Latitudes:       " << DegreesText(g.ymin, true) << ".." << DegreesText(g.ymax, true)
      << ", spacing " << SpacingText(g.dy) << "\n"
      << "Longitudes:      " << DegreesText(g.xmin, false) << ".." << DegreesText(g.xmax, false)
      << ", spacing " << SpacingText(g.dx) << "\n";
  WriteStatisticsText(out, &w, s);
}

// Writes the information report of the whole pair, exactly as output kind I writes it.
void WriteReport(Channels& channels, const NamedPair& input, const std::string& name,
                 const ShiftStatistics& whole) {
  TextOutputFile& report = channels[channels.units().outLat].CreateTextOutput(name);
  WriteReportOpening(report, input.pair.geometry, *input.pair.form, input.pair.latName,
                     input.pair.lonName, input.pair.identification, input.pair.software);
  WriteShiftStatisticsTable(report, whole);
}

ShiftStatistics Statistics(const NamedPair& input, const ExtractionWindow& w,
                           RowProgress* progress) {
  return GatherShiftStatistics(input.pair.rows(), input.pair.geometry, w, progress);
}

// A name that cannot take a file: empty, or naming a folder.
void RefuseFolderName(const std::string& option, const std::string& name, const char* what) {
  if (name.empty() || CheckBasename(name, false) != BasenameProblem::kNone) {
    throw UsageError(option + ": '" + name + "' names a folder, not " + what);
  }
}

int Info(const Common& common, const std::string& reportName, bool json, std::ostream& out,
         std::ostream& err) {
  // Every option is checked before a file is opened.
  const std::optional<WindowLimits> limits = LimitsOf(common);
  if (!reportName.empty()) RefuseFolderName("--report", reportName, "a file");
  if (const auto grid = GridFileRequestOf(common)) {
    return GridFileInfo(*grid, reportName, json, out, err);
  }
  const UnitTable units;
  Channels channels(units);
  const NamedPair input = OpenPairNamed(channels, common.pair, common.from);
  const GridGeometry& g = input.pair.geometry;
  const ExtractionWindow window = InfoWindow(g, limits);
  if (!reportName.empty()) {
    RefuseReplacingInput("--report", reportName, input.pair.latName, input.pair.lonName, "pair");
  }
  ProgressBar bar(InfoRows(g, window, !reportName.empty()), ShowsProgress(common.quiet));
  const ShiftStatistics statistics = Statistics(input, window, &bar);
  if (!reportName.empty()) {
    WriteReport(channels, input, reportName,
                ReportStatistics(input.pair.rows(), g, window, statistics, &bar));
  }
  bar.Erase();
  if (json) {
    out << InfoJson(input, window, statistics).dump(2) << "\n";
  } else {
    WriteInfoText(out, input, window, statistics);
  }
  FlushStandardOutput(out);
  CloseAll(channels);
  if (!common.quiet) {
    err << InputText(input) << ": "
        << EdgesText(window.south, window.north, window.west, window.east) << ", "
        << NodesText(window);
    if (!reportName.empty()) err << "; report " << reportName;
    err << "\n";
  }
  return 0;
}

// The options of convert that only some outputs take, and what is said to a user who gives one
// to an output whose row does not take it.
struct OptionRule {
  OutputOption option;
  bool given;
  const char* refusal;
};

void CheckConvertOptions(const OutputKindRow& kind, const Common& common,
                         const std::string& basename, const std::string& unitsName,
                         const ExportOptions& options) {
  const OptionRule rules[] = {
      {kUnitsOption, !unitsName.empty(), "--units: only a graphics output has units"},
      {kWindowOption, !common.window.empty(), "--window: a report covers the whole grid"},
      {kDatumsOption, !options.sourceDatum.empty() || !options.targetDatum.empty(),
       options.sourceDatum.empty() ? "--target-datum: only an NTv2 output names its datums"
                                   : "--source-datum: only an NTv2 output names its datums"},
      {kCrsOption, options.sourceCrs != 0,
       "--source-crs: only a GeoTIFF or GGXF output names its CRS"},
  };
  for (const OptionRule& rule : rules) {
    if (rule.given && (kind.options & rule.option) == 0) throw UsageError(rule.refusal);
  }
  for (const auto& [option, datum] : {std::pair{"--source-datum", &options.sourceDatum},
                                      std::pair{"--target-datum", &options.targetDatum}}) {
    if (const char* problem = DatumProblem(*datum)) throw UsageError(option + std::string(problem));
  }
  LimitsOf(common);
  OutputBasename(basename, ExtensionsIn(kind, UnitsNamed(unitsName)));
}

int Convert(const Common& common, const std::string& to, const std::string& basename,
            const std::string& unitsName, const ExportOptions& options, std::ostream& err) {
  const OutputKindRow& kind = *OutputNamed(CommandLineOutputs(), to);
  const ShiftUnits shiftUnits = UnitsNamed(unitsName);
  CheckConvertOptions(kind, common, basename, unitsName, options);
  ExportOptions exports = options;
  CheckExportOptions(kind, exports, std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  if (const auto grid = GridFileRequestOf(common)) {
    if ((kind.options & kTiffTextOption) != 0) CompleteGridFileExportOptions(exports, grid->file);
    return GridFileConvert(*grid, kind, OutputBasename(basename, ExtensionsIn(kind, shiftUnits)),
                           shiftUnits, exports, err);
  }
  const UnitTable units;
  Channels channels(units);
  const NamedPair input = OpenPairNamed(channels, common.pair, common.from);
  const GridGeometry& g = input.pair.geometry;
  RequireColumns(kind, g);
  const ExtractionWindow window = ConvertWindow(g, kind, LimitsOf(common));
  const OutputFileNames names = OutputNamesFor(kind, shiftUnits, basename, input);
  if ((kind.options & kTiffTextOption) != 0) CompleteExportOptions(exports, input, names.lat);

  WriteConvertOutput(
      kind, input.pair.rows(), channels,
      {g, window, shiftUnits, names.lat, names.lon, &exports, common.threads}, common.quiet,
      [&](const ShiftStatistics& whole) { WriteReport(channels, input, names.lat, whole); });
  CloseAll(channels);
  if (!common.quiet) {
    err << ConvertSummary(InputText(input), PairText(names.lat, names.lon), kind, shiftUnits,
                          window)
        << "\n";
  }
  return 0;
}

// The widths --width takes, pixels, before the picture's own smallest width is known.
constexpr int kMinPlotWidth = 1;
constexpr int kMaxPlotWidth = kLargestPlotWidth;

// The smallest width depends on the picture and is said once the pair is read; before that
// no lower bound is named, since a width of a few pixels is refused with the picture's own.
std::string PlotWidthExpected() {
  return "a positive whole number of pixels, at most " + std::to_string(kMaxPlotWidth) +
         ", is expected";
}

int Plot(const Common& common, const std::string& outputName, const std::string& unitsName,
         int width, std::ostream& err) {
  if (width < kMinPlotWidth || width > kMaxPlotWidth) {
    throw UsageError("--width: " + PlotWidthExpected());
  }
  const std::optional<WindowLimits> limits = LimitsOf(common);
  const PictureName picture = PictureNameFor(outputName);
  if (const auto grid = GridFileRequestOf(common)) {
    return GridFilePlot(*grid, picture.name, UnitsNamed(unitsName), width, err);
  }
  const UnitTable units;
  Channels channels(units);
  const NamedPair input = OpenPairNamed(channels, common.pair, common.from);
  const GridGeometry& g = input.pair.geometry;
  const ExtractionWindow window = PlotWindow(g, limits);
  const ShiftUnits shiftUnits = UnitsNamed(unitsName);
  const PlotRequest request{input.pair, window, shiftUnits, width, picture.format, picture.name};
  DrawPlot(channels, request, common.quiet);
  if (!common.quiet) {
    err << PlotSummary(InputText(input), picture.name, request.format, shiftUnits, window) << "\n";
  }
  return 0;
}

void AddCommon(CLI::App& command, Common& common) {
  command
      .add_option(
          "PAIR", common.pair,
          "basename of the pair, a path with its extension, or an NTv2, GeoTIFF or GGXF file")
      ->required();
  std::vector<std::string> forms;
  for (const InputFormRow& form : CommandLineForms()) forms.emplace_back(form.word);
  command.add_option("--from", common.from, "form of the pair when both forms are present")
      ->check(CLI::IsMember(forms));
  command
      .add_option("--window", common.window,
                  "S,N,W,E in decimal degrees, east-positive or with N/S/E/W letters")
      ->check(EmptyWindowProblem);
  command.add_option("--subgrid", common.subgrid,
                     "the sub-grid of an NTv2, GeoTIFF or GGXF file (by its name)");
  command.add_flag("--quiet", common.quiet, "no messages on stderr but errors");
}

// One line, whatever CLI11 would print: the option and the reason.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The parser's words for an option given more than once or without its value, said plainly:
// "--window: given 2 times; it takes one value", "--to: a value is needed (one of ascii,
// binary, ...)". Every other parse error as the parser words it.
std::string ParseErrorText(const CLI::ParseError& error) {
  const std::string text = OneLine(error.what());
  const std::string_view twice = ": At Most 1 required but received ";
  if (const std::size_t at = text.find(twice); at != std::string::npos) {
    return text.substr(0, at) + ": given " + text.substr(at + twice.size()) +
           " times; it takes one value";
  }
  const std::string_view required = ": 1 required ";
  const std::size_t at = text.find(required);
  if (at == std::string::npos || !text.ends_with(" missing")) return text;
  std::string said = text.substr(0, at) + ": a value is needed";
  const std::size_t open = text.find('{', at);
  const std::size_t close = text.find('}', at);
  if (open != std::string::npos && close != std::string::npos && open < close) {
    std::string choices = text.substr(open + 1, close - open - 1);
    for (std::size_t comma = choices.find(','); comma != std::string::npos;
         comma = choices.find(',', comma + 2)) {
      choices.insert(comma + 1, " ");
    }
    said += " (one of " + choices + ")";
  }
  return said;
}

// Arguments that no option or command takes: an option that is close to a known one is named
// with it ("--windwo: did you mean --window?"), a word close to a command likewise.
std::string ExtrasText(const CLI::App& app, const CLI::ExtrasError& error) {
  const CLI::App* command = &app;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->parsed()) command = sub;
  }
  std::vector<std::string> options;
  for (const CLI::Option* option : command->get_options()) {
    for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
    for (const std::string& name : option->get_snames()) options.push_back("-" + name);
  }
  std::vector<std::string> commands;
  if (command == &app) {
    for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(sub->get_name());
  }
  for (const std::string& extra : command->remaining()) {
    const bool option = extra.size() > 1 && extra[0] == '-';
    const std::string typed = option ? extra.substr(0, extra.find('=')) : extra;
    const std::optional<std::string> nearest = NearestName(typed, option ? options : commands);
    if (nearest) return typed + ": did you mean " + *nearest + "?";
    if (option)
      return typed + ": not an option of kestov" +
             (command == &app ? "" : " " + command->get_name());
  }
  return OneLine(error.what());
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
  std::istringstream none;
  return RunCommandLine(arguments, none, out, err);
}

int RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  CLI::App app{
      "KESTOV: datum-shift grid pairs (latitude and longitude shifts in seconds of arc).\n"
      "Without arguments kestov runs its interactive dialogue.",
      "kestov"};
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "print the version and exit");

  Common infoCommon;
  std::string reportName;
  bool json = false;
  CLI::App* info = app.add_subcommand("info", "print a pair's header facts and statistics");
  AddCommon(*info, infoCommon);
  info->add_option("--report", reportName, "also write the information report to FILE");
  info->add_flag("--json", json, "print one JSON object instead of text");

  Common convertCommon;
  std::string to;
  std::string outputBase;
  std::string unitsName;
  ExportOptions options;
  std::string sourceCrs;
  CLI::App* convert = app.add_subcommand("convert", "write a pair, a window of it or a report");
  AddCommon(*convert, convertCommon);
  std::vector<std::string> kinds;
  for (const OutputKindRow& kind : CommandLineOutputs()) kinds.emplace_back(kind.word);
  convert->add_option("--to", to, "output kind")->required()->check(CLI::IsMember(kinds));
  convert->add_option("-o", outputBase, "output basename (extensions are added)")->required();
  convert->add_option("--units", unitsName, "graphics units")
      ->check(CLI::IsMember({"seconds", "metres"}));
  convert->add_option("--source-datum", options.sourceDatum,
                      "NTv2 SYSTEM_F (at most 8 bytes of printable ASCII)");
  convert->add_option("--target-datum", options.targetDatum,
                      "NTv2 SYSTEM_T (at most 8 bytes of printable ASCII)");
  convert
      ->add_option(
          "--threads", convertCommon.threads,
          "threads that format, compress or write (default: every processor; the same bytes)")
      ->check(CLI::Validator(
          [](const std::string& value) -> std::string {
            unsigned count = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), count);
            const bool whole = error == std::errc() && end == value.data() + value.size();
            if (whole && count >= 1 && count <= 1024) return "";
            return "'" + value + "': a whole number of threads from 1 to 1024 is expected";
          },
          "a whole number of threads from 1 to 1024"));
  convert
      ->add_option(
          "--source-crs", sourceCrs,
          "GeoTIFF or GGXF geographic 2D CRS, EPSG:N (default: a user-defined one on GRS 80)")
      ->check([](const std::string& value) -> std::string {
        return EpsgCode(value) ? std::string() : "expected EPSG:N, N from 1 to 32766";
      });
  std::string targetCrs;
  convert
      ->add_option("--target-crs", targetCrs,
                   "GeoTIFF or GGXF target CRS, EPSG:N (a geographic 2D CRS, as --source-crs)")
      ->check([](const std::string& value) -> std::string {
        return EpsgCode(value) ? std::string() : "expected EPSG:N, N from 1 to 32766";
      });
  convert->add_option("--description", options.description,
                      "GeoTIFF ImageDescription, GGXF summary (default: the pair's identification "
                      "or the grid file's name, and what the grid does)");
  convert->add_option("--copyright", options.copyright,
                      "GeoTIFF Copyright tag, GGXF license (none by default: give the grid's owner "
                      "and licence, which grid collections ask for)");
  convert->add_option("--area-of-use", options.areaOfUse,
                      "GeoTIFF area_of_use, GGXF extent_description (none by default), e.g. "
                      "\"Australia - onshore\"");
  convert->add_option("--title", options.title,
                      "GGXF title (default: a GGXF input's, else one naming the input)");
  convert->add_option("--product-version", options.productVersion,
                      "GGXF product_version (default: a GGXF input's, else 1.0)");

  Common plotCommon;
  std::string plotName;
  std::string plotUnits;
  int plotWidth = 1400;
  CLI::App* plot = app.add_subcommand("plot", "draw the pair as a picture (PNG or SVG)");
  AddCommon(*plot, plotCommon);
  plot->add_option("-o", plotName, "FILE.png or FILE.svg")->required();
  plot->add_option("--units", plotUnits, "seconds or metres")
      ->check(CLI::IsMember({"seconds", "metres"}));
  plot->add_option("--width", plotWidth, "picture width in pixels (default 1400)")
      ->check([](const std::string& value) -> std::string {
        int pixels = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), pixels);
        const bool whole = error == std::errc() && end == value.data() + value.size();
        if (whole && pixels >= kMinPlotWidth && pixels <= kMaxPlotWidth) return "";
        return "'" + value + "': " + PlotWidthExpected();
      });

  DiffOptions diffOptions;
  CLI::App* diff = AddDiffCommand(app, diffOptions);

  AtOptions atOptions;
  CLI::App* at = AddAtCommand(app, atOptions);

  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* asked = &app;
    for (CLI::App* command : {info, convert, plot, diff, at}) {
      if (command->parsed()) asked = command;
    }
    out << asked->help();
    FlushStandardOutput(out);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help();
    FlushStandardOutput(out);
    return 0;
  } catch (const CLI::ExtrasError& e) {
    err << "kestov: " << ExtrasText(app, e) << "\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    err << "kestov: " << ParseErrorText(e) << "\n";
    return 2;
  }
  if (version) {
    out << "kestov " << kVersionText << "\n";
    FlushStandardOutput(out);
    return 0;
  }
  try {
    if (info->parsed()) return Info(infoCommon, reportName, json, out, err);
    if (convert->parsed()) {
      if (!sourceCrs.empty()) options.sourceCrs = *EpsgCode(sourceCrs);
      if (!targetCrs.empty()) options.targetCrs = *EpsgCode(targetCrs);
      return Convert(convertCommon, to, outputBase, unitsName, options, err);
    }
    if (plot->parsed()) return Plot(plotCommon, plotName, plotUnits, plotWidth, err);
    if (diff->parsed()) return RunDiff(diffOptions, out, err);
    if (at->parsed()) return RunAt(atOptions, in, out, err);
  } catch (const UsageError& e) {
    err << "kestov: " << e.what() << "\n";
    return 2;
  }
  err << "kestov: a command is needed (info, convert, plot, diff or at); see kestov --help\n";
  return 2;
}

}  // namespace kestov::cli
