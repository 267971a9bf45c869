/*
 * Turns the argument list into one of kestov's commands and runs it. RunCommandLine declares every
 * row of kCommands as a CLI11 subcommand, lets Parse fill one shared CommandOptions, and calls the
 * run function of the row whose subcommand was parsed. The work of info, convert and plot is done
 * here, in a common order: options that need no file are checked, the grids are opened, the
 * sub-grid and window are chosen, and only then is anything written. A request is refused by
 * throwing UsageError, which RunCommandLine turns into one line and exit status 2. Results go to
 * files or to the output stream, notes and summaries to the error stream.
 */
#include "cli/CommandLine.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/AtCommand.hpp"
#include "cli/CheckCommand.hpp"
#include "cli/CommandOutput.hpp"
#include "cli/CommandTable.hpp"
#include "cli/DiffCommand.hpp"
#include "cli/ExportSettings.hpp"
#include "cli/Footprint.hpp"
#include "cli/GridSets.hpp"
#include "cli/InfoFacts.hpp"
#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "cli/Tables.hpp"
#include "cli/VectorsCommand.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "io/Version.hpp"
#include "output/ExportImages.hpp"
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

// Nothing means that no window was asked for. Some callers drop the result and call this only to
// have the text parsed before a file is opened.
std::optional<WindowLimits> LimitsOf(const Common& common) {
  if (common.window.empty()) return std::nullopt;
  return ParseWindow(common.window);
}

// Why a datum name cannot be an NTv2 name field (8 bytes of printable ASCII), or nothing.
const char* DatumProblem(std::string_view name) {
  // The texts returned begin with a colon because the caller puts the option's name in front. An
  // empty name passes, which is how an option that was not given gets through.
  if (name.size() > 8) return ": at most 8 bytes (an NTv2 name field holds 8)";
  // A byte above 127 is refused whether char is signed or not: it is either negative, and so below
  // the blank, or above '~'.
  for (const char c : name) {
    if (c < ' ' || c > '~') return ": printable ASCII characters only (an NTv2 name field)";
  }
  return nullptr;
}

// Any other text means seconds of arc, including the empty one of an option that was not given.
ShiftUnits UnitsNamed(const std::string& name) {
  return name == "metres" ? ShiftUnits::kMetres : ShiftUnits::kArcSeconds;
}

}  // namespace

std::string PairText(std::string_view lat, std::string_view lon) {
  // "kerno.las/.los": the longitude file by its extension when the names differ only there.
  if (lon.empty()) return std::string(lat);
  // The last 4 bytes are taken as the extension, and the length must exceed 4 so that a name is
  // left in front of it. For "kerno.las" and "kerno.los" the first 5 bytes agree, so only ".los"
  // is added; names that differ earlier are written out in full.
  if (lat.size() == lon.size() && lat.size() > 4 &&
      lat.substr(0, lat.size() - 4) == lon.substr(0, lon.size() - 4)) {
    return std::string(lat) + "/" + std::string(lon.substr(lon.size() - 4));
  }
  return std::string(lat) + ", " + std::string(lon);
}

namespace {

// The edges as the text output prints them, longitudes within -180..180 with their letter.
nlohmann::json PrintedEdges(float south, float north, float west, float east) {
  // The flag tells DegreesText which letters to use: true for a latitude, false for a longitude.
  return {{"south", DegreesText(south, true)},
          {"north", DegreesText(north, true)},
          {"west", DegreesText(west, false)},
          {"east", DegreesText(east, false)}};
}

// Describes a pair as one complete JSON object. Info prints it as it is, whereas the sub-grids of
// a grid file are wrapped in an object of the file.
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
  // Nodes on the lattice are counted from 1: position 1 is the first column and g.nc the last. The
  // edges come from the start and the spacing, not from the header's own maximum, which appears
  // only under "printed".
  j["east"] = JsonNumber(LatticePosition(g.xmin, g.dx, g.nc));
  j["south"] = JsonNumber(LatticePosition(g.ymin, g.dy, 1));
  j["north"] = JsonNumber(LatticePosition(g.ymin, g.dy, g.nr));
  j["dx"] = ShortestJsonNumber(g.dx);
  j["dy"] = ShortestJsonNumber(g.dy);
  j["printed"] = PrintedEdges(g.ymin, g.ymax, g.xmin, g.xmax);
  j["longitudePositive"] = "west";
  j["window"] = WindowJson(w);
  // Must follow the assignment of the window, which would otherwise replace the object and lose
  // this entry.
  j["window"]["printed"] = PrintedEdges(w.south, w.north, w.west, w.east);
  j["statistics"] = StatisticsJson(s);
  return j;
}

// "0.25 degrees", "1 degree".
std::string SpacingText(float spacing) {
  // The comparison is exact, so only a spacing of precisely 1 gets the singular.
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

// A name that cannot take a file: empty, or naming a folder.
void RefuseFolderName(const std::string& option, const std::string& name, const char* what) {
  // The empty name is tested first, so CheckBasename is asked only about a name that has some
  // text.
  if (name.empty() || CheckBasename(name, false) != BasenameProblem::kNone) {
    throw UsageError(option + ": '" + name + "' names a folder, not " + what);
  }
}

// An edge at 0 shown as 0: an NTv2 edge of 0 (positive west) is -0 east-positive.
double Edge(double v) { return v == 0 ? 0.0 : v; }

// One sub-grid of a grid file in info's JSON and text.
nlohmann::json SubGridJson(GridFileForm form, const SubGridFacts& grid,
                           const ExtractionWindow* window, const ShiftStatistics& statistics,
                           const AccuracyStatistics& accuracies) {
  // The JSON gives positions in degrees whatever unit the file uses; the text output shows both.
  const LatticeExtent d = ExtentInDegrees(grid);
  nlohmann::json j;
  // Names in the file and the file's own name are bytes; JSON strings are UTF-8.
  j["name"] = AsUtf8(grid.name);
  j["parent"] = grid.parent.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(grid.parent));
  j["columns"] = grid.columns;
  j["rows"] = grid.rows;
  j["west"] = JsonNumber(d.west);
  j["east"] = JsonNumber(d.east);
  j["south"] = JsonNumber(d.south);
  j["north"] = JsonNumber(d.north);
  j["dx"] = JsonNumber(d.lonStep);
  j["dy"] = JsonNumber(d.latStep);
  j["accuracies"] = grid.hasAccuracy;
  // The key is present only when the sub-grid has accuracies, and null then says that the file
  // states no unit. A reader can so tell "no accuracies" from "unit unknown".
  if (grid.hasAccuracy) {
    j["accuracyUnit"] = grid.accuracyUnit.empty() ? nlohmann::json(nullptr)
                                                  : nlohmann::json(AsUtf8(grid.accuracyUnit));
  }
  AddSubGridHeaderJson(j, form, grid);
  if (window != nullptr) j["window"] = WindowJson(*window);
  j["statistics"] = StatisticsJson(statistics);
  if (grid.hasAccuracy) j["accuracyStatistics"] = AccuracyStatisticsJson(accuracies);
  return j;
}

void WriteSubGridText(std::ostream& text, GridFileForm form, const SubGridFacts& grid,
                      const ExtractionWindow* window, std::string_view edges,
                      const ShiftStatistics& statistics, const AccuracyStatistics& accuracies,
                      const std::string& valuesNote) {
  // Affects only the first half of the two position lines, which shows the file's own numbers; the
  // second half is in degrees in either case.
  const bool seconds = grid.unit == AngleUnit::kArcSeconds;
  const char* unit = seconds ? " seconds of arc" : " degrees";
  const LatticeExtent& e = grid.extent;
  // The file's own unit, then degrees with hemisphere letters, as --window takes them: each in
  // the shortest form that names the same node when typed back.
  const LatticeExtent d = ExtentInDegrees(grid);
  text << "\nSub-grid:        " << grid.name
       << " (parent: " << (grid.parent.empty() ? std::string("none") : grid.parent) << ")\n"
       << "Columns x rows:  " << grid.columns << " x " << grid.rows << " ("
       << grid.columns * grid.rows << " nodes)\n"
       << "Latitudes:       " << NodeDecimalText(Edge(e.south)) << " .. "
       << NodeDecimalText(Edge(e.north)) << unit << " (north-positive), spacing "
       << NodeDecimalText(e.latStep) << "; " << NodeDegreesText(d.south, true) << ".."
       << NodeDegreesText(d.north, true) << ", spacing " << NodeDecimalText(d.latStep)
       << " degrees\n"
       << "Longitudes:      " << NodeDecimalText(Edge(e.west)) << " .. "
       << NodeDecimalText(Edge(e.east)) << unit << " (east-positive), spacing "
       << NodeDecimalText(e.lonStep) << "; " << NodeDegreesText(d.west, false) << ".."
       << NodeDegreesText(d.east, false) << ", spacing " << NodeDecimalText(d.lonStep)
       << " degrees\n";
  WriteSubGridHeaderText(text, form, grid);
  if (grid.hasAccuracy) {
    text << "Accuracies:      "
         << (grid.accuracyUnit.empty() ? std::string("in a unit the file does not state")
                                       : "in " + QuotedBytes(grid.accuracyUnit))
         << "\n";
  }
  if (!valuesNote.empty()) text << "Values:          " << valuesNote << "\n";
  WriteStatisticsText(text, window, statistics, edges);
  if (grid.hasAccuracy) WriteAccuracyStatisticsText(text, accuracies, grid.accuracyUnit);
}

// The facts of a GGXF file's header that say what the file is, as the file holds them.
void WriteGgxfHeaderText(std::ostream& text, const GgxfHeader& header) {
  // The labels are padded to the column in which the other lines of the text output begin their
  // values. The header is pointed to, not copied, and a fact the file leaves empty gets no line.
  const std::pair<const char*, const std::string*> lines[] = {
      {"Title:           ", &header.title},
      {"Summary:         ", &header.summary},
      {"Product version: ", &header.productVersion},
      {"Uncertainties:   ", &header.uncertaintyUnit}};
  for (const auto& [label, value] : lines) {
    if (!value->empty()) text << label << QuotedBytes(*value, 200) << "\n";
  }
}

// The CRSs a GeoTIFF states, by name and EPSG code where they have them.
std::string CrsText(const StatedCrs& crs) {
  // A code of 0 stands for none. With a name and the code 4326 the result is the quoted name and "
  // (EPSG:4326)", with the code alone "EPSG:4326", and with neither a phrase saying so.
  const std::string code = crs.epsgCode != 0 ? "EPSG:" + std::to_string(crs.epsgCode) : "";
  if (crs.name.empty()) return code.empty() ? "a user-defined CRS without a name" : code;
  return QuotedBytes(crs.name, 200) + (code.empty() ? "" : " (" + code + ")");
}

void WriteCrsText(std::ostream& text, const GridFileFacts& facts) {
  if (facts.sourceCrs) text << "Source CRS:      " << CrsText(*facts.sourceCrs) << "\n";
  if (facts.targetCrs) text << "Target CRS:      " << CrsText(*facts.targetCrs) << "\n";
}

nlohmann::json CrsJson(const StatedCrs& crs) {
  return {{"name", crs.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(crs.name))},
          {"epsgCode", crs.epsgCode != 0 ? nlohmann::json(crs.epsgCode) : nlohmann::json(nullptr)}};
}

// Gathers everything about the chosen sub-grids before it prints: the standard output is first
// written after the last node has been read, so a read that fails midway leaves no half-finished
// text or JSON there. The report is the exception, as it goes to its own file inside the loop.
int Info(const Common& common, const std::string& reportName, bool json,
         const std::string& footprint, std::ostream& out, std::ostream& err) {
  // Every option is checked before a file is opened.
  const std::optional<WindowLimits> limits = LimitsOf(common);
  const bool report = !reportName.empty();
  if (report) RefuseFolderName("--report", reportName, "a file");
  if (!footprint.empty()) RefuseFolderName("--footprint", footprint, "a file");
  const UnitTable units;
  Channels channels(units);
  const GridSet set = OpenGridSet(channels[units.inLat], channels[units.inLon], common.pair,
                                  common.from, common.subgrid, "PAIR", common.text);
  SayNote(set, err);
  // A window or a report is of one sub-grid; otherwise every sub-grid (or the one asked for).
  const std::vector<std::size_t> chosen = SelectSubGrids(set, common.subgrid,
                                                         limits   ? "--window"
                                                         : report ? "--report"
                                                                  : "--subgrid",
                                                         !limits && !report);
  // Geometry and window of each chosen sub-grid are settled in a first pass, because the progress
  // bar needs the total of rows and a window that is refused should be refused before the long
  // reading starts.
  struct Listed {
    std::size_t index;
    GridGeometry geometry;
    ExtractionWindow window;
    CommandWindow taken;
  };
  std::vector<Listed> listed;
  std::int64_t rows = 0;
  for (std::size_t index : chosen) {
    const GridGeometry g = TervalGeometry(set, index);
    const CommandWindow taken =
        CommandWindowFor({set.subGrids()[index], g, set.IsPair()},
                         set.IsPair() ? WindowUse::kPairStatistics : WindowUse::kGridFileStatistics,
                         nullptr, common.window);
    listed.push_back({index, g, taken.window, taken});
    // Takes the report into account, since a report may need rows outside the window.
    rows += InfoRows(g, taken.window, report);
  }
  // Neither the report nor the footprint may overwrite what is being read, and both are refused
  // before either is opened. A pair has two input files to compare with, a grid file one.
  if (report) {
    if (set.IsPair()) {
      RefuseReplacingInput("--report", reportName, set.named.pair.latName, set.named.pair.lonName,
                           "pair");
    } else {
      RefuseReplacingInput("--report", reportName, set.name, "", "file");
    }
  }
  if (!footprint.empty()) {
    if (set.IsPair()) {
      RefuseReplacingInput("--footprint", footprint, set.named.pair.latName, set.named.pair.lonName,
                           "pair");
    } else {
      RefuseReplacingInput("--footprint", footprint, set.name, "", "file");
    }
  }
  ProgressBar bar(rows, ShowsProgress(common.quiet));
  nlohmann::json array = nlohmann::json::array();
  std::ostringstream text;
  if (!set.IsPair()) {
    text << "File:            " << set.name << " (" << FormText(set) << ")\n";
    if (set.file->facts().ggxf) WriteGgxfHeaderText(text, *set.file->facts().ggxf);
    if (set.file->facts().ntv2) WriteNtv2OverviewText(text, *set.file->facts().ntv2);
    WriteCrsText(text, set.file->facts());
  }
  double rounding = 0;
  for (const Listed& l : listed) {
    RowSource& source = set.grids->Rows(l.index);
    const ExtractionWindow& w = l.window;
    // The accuracies are read in the same pass, where the sub-grid holds them.
    AccuracyStatistics accuracies;
    // The test for a pair must come first: set.file is used only for grid files, and a pair is
    // described by set.named.
    const bool withAccuracies = !set.IsPair() && set.file->facts().subGrids[l.index].hasAccuracy;
    const ShiftStatistics statistics =
        withAccuracies ? GatherShiftStatistics(source, l.geometry, w, &bar, accuracies)
                       : GatherShiftStatistics(source, l.geometry, w, &bar);
    // With a report, one sub-grid was chosen, so this runs once and the file is not written a
    // second time.
    if (report) {
      WriteReport(channels, set, l.index, l.geometry, reportName,
                  ReportStatistics(source, l.geometry, w, statistics, &bar));
      // The report covers the whole grid even when --window limits the statistics printed, so the
      // rounding of positions is measured over all rows and columns.
      const ExtractionWindow whole = WholeGridWindow(l.geometry);
      rounding =
          std::max(rounding, NarrowingShift(set.subGrids()[l.index], l.geometry, whole.firstRow,
                                            whole.lastRow, whole.firstColumn, whole.lastColumn));
    }
    if (set.IsPair()) {
      if (json) {
        array.push_back(InfoJson(set.named, w, statistics));
      } else {
        WriteInfoText(text, set.named, w, statistics);
      }
    } else {
      const GridFileFacts& facts = set.file->facts();
      const SubGridFacts& grid = facts.subGrids[l.index];
      // The JSON and the text of a grid file are both built, and one of them is printed below. The
      // window is passed only when --window was given, so output for a whole sub-grid has no
      // window entry.
      array.push_back(SubGridJson(facts.form, grid, limits ? &w : nullptr, statistics, accuracies));
      WriteSubGridText(text, facts.form, grid, limits ? &w : nullptr, l.taken.edges, statistics,
                       accuracies, set.file->file().ValuesNote());
    }
  }
  bar.Erase();
  // A pair is one grid, so the array holds a single object, printed without the array around it. A
  // grid file gets an outer object with the facts of the file and the array under "subGrids".
  if (json && set.IsPair()) {
    out << array[0].dump(2) << "\n";
  } else if (json) {
    nlohmann::json j;
    j["schemaVersion"] = kInfoSchemaVersion;
    j["form"] = GridFileFormWord(set.file->facts().form);
    j["file"] = AsUtf8(set.name);
    j["longitudePositive"] = "west";
    if (const auto& ntv2 = set.file->facts().ntv2) j["ntv2"] = Ntv2OverviewJson(*ntv2);
    if (const auto& ggxf = set.file->facts().ggxf) j["ggxf"] = GgxfHeaderJson(*ggxf);
    if (const auto& crs = set.file->facts().sourceCrs) j["sourceCrs"] = CrsJson(*crs);
    if (const auto& crs = set.file->facts().targetCrs) j["targetCrs"] = CrsJson(*crs);
    j["subGrids"] = std::move(array);
    // What the form says of its values once they are read (the older forms, text grids).
    if (const std::string note = set.file->file().ValuesNote(); !note.empty()) {
      j["valuesNote"] = note;
    }
    out << j.dump(2) << "\n";
  } else {
    out << text.str();
  }
  // The output is flushed and the channels closed before the footprint is written and the summary
  // is said, so the summary comes only after those steps have been passed.
  FlushStandardOutput(out);
  CloseAll(channels);
  if (!footprint.empty()) {
    std::vector<SubGrid> grids;
    for (const Listed& l : listed) grids.push_back(set.subGrids()[l.index]);
    // Only the file's name goes into the footprint, not the folder it was read from.
    WriteFootprint(footprint, grids, std::filesystem::path(set.name).filename().string());
  }
  if (!common.quiet) {
    // Uses the first entry, so the choice of sub-grids must never be empty. When several were
    // chosen, the summary of a grid file names the file alone; with a window there is just one,
    // and it is named.
    const ExtractionWindow& w = listed[0].window;
    if (set.IsPair()) {
      err << InputText(set, 0) << ": " << listed[0].taken.edges << ", " << NodesText(w);
    } else {
      err << set.name << " (" << FormText(set) << ")";
      if (limits) {
        err << ": sub-grid '" << set.subGrids()[listed[0].index].name << "', "
            << listed[0].taken.edges << ", " << NodesText(w);
      }
    }
    err << listed[0].taken.note;
    if (report) err << "; report " << reportName << NarrowingNote(rounding);
    if (!footprint.empty()) err << "; footprint " << footprint;
    err << "\n";
  }
  return 0;
}

// The options of convert that only some outputs take, and what is said to a user who gives one
// to an output whose row does not take it.
struct OptionRule {
  // One bit of the mask in OutputKindRow::options.
  OutputOption option;
  bool given;
  // A complete message, with the option's name in front, as it is thrown unchanged.
  const char* refusal;
};

// Throws for the first thing wrong and returns nothing. It runs before the input is opened and
// looks first at whether the output takes an option at all, then at the option's value: a datum
// that is too long, given for an output without datums, is refused for the latter reason.
void CheckConvertOptions(const OutputKindRow& kind, const Common& common,
                         const std::string& basename, const std::string& unitsName,
                         const ExportOptions& options, const std::string& accuracyUnit) {
  // Every rule is listed whether or not its option was given. The two datum options share a rule,
  // whose message names --source-datum when that was given and otherwise --target-datum.
  const OptionRule rules[] = {
      {kUnitsOption, !unitsName.empty(), "--units: only a graphics output has units"},
      {kAccuracyUnitOption, !accuracyUnit.empty(),
       "--accuracy-unit: only a GeoTIFF output states the unit of its accuracies"},
      {kWindowOption, !common.window.empty(), "--window: a report covers the whole grid"},
      {kDatumsOption, !options.sourceDatum.empty() || !options.targetDatum.empty(),
       options.sourceDatum.empty() ? "--target-datum: only an NTv2 output names its datums"
                                   : "--source-datum: only an NTv2 output names its datums"},
      {kCrsOption, options.sourceCrs != 0,
       "--source-crs: only a GeoTIFF, GGXF or NTv2 output names its CRS"},
  };
  for (const OptionRule& rule : rules) {
    if (rule.given && (kind.options & rule.option) == 0) throw UsageError(rule.refusal);
  }
  // Both are looked at each time; one that was not given is empty and passes.
  for (const auto& [option, datum] : {std::pair{"--source-datum", &options.sourceDatum},
                                      std::pair{"--target-datum", &options.targetDatum}}) {
    if (const char* problem = DatumProblem(*datum)) throw UsageError(option + std::string(problem));
  }
  // This call and the next are made for the refusals they throw; their results are worked out
  // again once the input is open.
  LimitsOf(common);
  OutputBasename(basename, ExtensionsIn(kind, UnitsNamed(unitsName)));
}

// The output files of -o BASENAME (its own extension dropped), refused where they would
// replace the input.
OutputFileNames OutputNamesOf(const OutputKindRow& kind, ShiftUnits units, const std::string& given,
                              const GridSet& set) {
  // A pair is compared with its two files in OutputNamesFor. The rest of this function is for grid
  // files, which have one name.
  if (set.IsPair()) return OutputNamesFor(kind, units, given, set.named);
  const PairExtensions& extensions = ExtensionsIn(kind, units);
  const std::string basename = OutputBasename(given, extensions);
  // An empty longitude extension marks an output of a single file, and the second name is then
  // empty as well. It must not be tested against the input below.
  const OutputFileNames names{
      basename + std::string(extensions.lat),
      extensions.lon.empty() ? std::string() : basename + std::string(extensions.lon)};
  // Compared after the extension is added, since only then can the names match: -o kerno with the
  // extension .gsb would replace the input kerno.gsb, though the two texts typed differ.
  if (DenotesInputFile(names.lat, set.name, "") ||
      (!names.lon.empty() && DenotesInputFile(names.lon, set.name, ""))) {
    throw UsageError("-o: '" + basename + "' would replace the input file '" + set.name + "'");
  }
  return names;
}

// The unit of the accuracies an export states: the one --accuracy-unit gives ("unknown":
// none), else the input's own. Returns the note, said once the export is written, of an export
// that could state the unit but knows none: how to state it.
std::string SettleAccuracyUnit(const OutputKindRow& kind, const ExportImages& images,
                               const std::string& given, ExportOptions& exports) {
  // The first image that holds accuracies supplies the unit. If there is none, no unit is taken
  // from the input and no note is returned.
  const auto held = std::find_if(images.images.begin(), images.images.end(),
                                 [](const ExportImage& i) { return i.grid.hasAccuracy; });
  if (!given.empty()) {
    exports.accuracyUnit = given == "unknown" ? "" : given;
  } else if (held != images.images.end()) {
    exports.accuracyUnit = held->grid.accuracyUnit;
  }
  // The note is for one case only: accuracies are written, no unit was found, the user said
  // nothing, and this output could state one. Someone who typed "unknown" has already answered and
  // is not told again.
  if (held == images.images.end() || !exports.accuracyUnit.empty() || !given.empty() ||
      (kind.options & kAccuracyUnitOption) == 0) {
    return "";
  }
  return "kestov: note: the unit of the accuracies is not known, and the " +
         std::string(kind.title) +
         " states none; state it with --accuracy-unit arc-second or metre\n";
}

// A sub-grid's facts with the dates --created and --updated give, where given.
SubGridFacts DatedFacts(SubGridFacts grid, const ExportOptions& exports) {
  // The facts are taken by value, so the dates change this copy and not those of the opened file.
  // An option left empty keeps the file's own date.
  if (!exports.ntv2Created.empty()) grid.created = exports.ntv2Created;
  if (!exports.ntv2Updated.empty()) grid.updated = exports.ntv2Updated;
  return grid;
}

// Has two ways to write. A whole grid file going to an output that takes images keeps every
// sub-grid; anything else is reduced to one sub-grid and a window, then written as a single image
// or through WriteConvertOutput. Options and output names are checked before either begins.
int Convert(const Common& common, const std::string& to, const std::string& basename,
            const std::string& unitsName, const ExportOptions& options,
            const std::string& accuracyUnit, std::ostream& err) {
  // The result is used without a test, so the word must be in the table. DeclareConvert sees to
  // that by allowing only the words of the same table for --to.
  const OutputKindRow& kind = *OutputNamed(CommandLineOutputs(), to);
  const ShiftUnits shiftUnits = UnitsNamed(unitsName);
  CheckConvertOptions(kind, common, basename, unitsName, options, accuracyUnit);
  // A copy, because dates, texts and the accuracy unit are filled in below while the caller's
  // options stay as typed.
  ExportOptions exports = options;
  // std::getenv gives a null pointer when the variable is not set, and that is passed on as it is.
  CheckExportOptions(kind, exports, std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  const std::optional<WindowLimits> limits = LimitsOf(common);
  const UnitTable units;
  Channels channels(units);
  const GridSet set = OpenGridSet(channels[units.inLat], channels[units.inLon], common.pair,
                                  common.from, common.subgrid, "PAIR", common.text);
  SayNote(set, err);
  // Needs the open set, since the names are compared with the input's. It still comes before any
  // output is opened.
  const OutputFileNames names = OutputNamesOf(kind, shiftUnits, basename, set);
  const bool tiffText = (kind.options & kTiffTextOption) != 0;
  // The defaults for a grid file depend on its name alone and can be set now. Those for a pair are
  // set further down, when the output name and the sub-grid are settled.
  if (tiffText && !set.IsPair()) CompleteGridFileExportOptions(exports, set.name);
  ExportImages images;
  images.inputName = set.name;
  if (!set.IsPair()) {
    images.overview = set.file->facts().ntv2;
    images.crsCode = set.file->facts().crsCode;
    images.ggxf = set.file->facts().ggxf;
    images.sourceCrs = SourceCrsOf(set.file->facts());
    images.targetCrs = TargetCrsOf(set.file->facts());
    if (!common.quiet)
      err << EllipsoidWarnings(exports, images.sourceCrs, images.targetCrs, set.name);
  }
  const GridGeometry noGeometry;
  const ExtractionWindow noWindow;
  const ShiftStatistics noStatistics;

  // The exports of a whole grid file: every sub-grid with its parent, in the input's order, in
  // its own 64-bit positions.
  if (kind.writesImages && !set.IsPair() && common.subgrid.empty() && !limits) {
    // One name cannot serve several sub-grids. A file with a single sub-grid may be renamed here
    // without --subgrid.
    if (!exports.subGridName.empty() && set.subGrids().size() > 1) {
      throw UsageError("--subgrid-name: '" + set.name + "' holds " +
                       std::to_string(set.subGrids().size()) +
                       " sub-grids, written with their own names; --subgrid-name names the one "
                       "sub-grid written (choose it with --subgrid)");
    }
    std::int64_t rows = 0;
    for (std::size_t k = 0; k < set.subGrids().size(); ++k) {
      const SubGridFacts grid = DatedFacts(StoredFacts(set, k), exports);
      rows += grid.rows;
      // Rows and columns count from 0 and the last ones are included: a sub-grid of 5 rows is
      // passed as 0 to 4. The final true marks it as whole.
      images.images.push_back(
          {&set.grids->Rows(k), grid, 0, grid.rows - 1, 0, grid.columns - 1, true});
    }
    // Has to stand between filling the images, which it searches for accuracies, and writing them,
    // because the request points to the exports whose unit it sets.
    const std::string unitNote = SettleAccuracyUnit(kind, images, accuracyUnit, exports);
    ProgressBar bar(rows, ShowsProgress(common.quiet));
    WriteImages(kind, channels,
                {noGeometry, noWindow, noStatistics, shiftUnits, names.lat, "", &exports,
                 common.threads, nullptr, &images},
                &bar);
    bar.Erase();
    // Closing comes before the summary, so "->" and the output name are not printed for files
    // still open.
    CloseAll(channels);
    if (!common.quiet) {
      err << set.name << " (" << FormText(set) << ") -> " << names.lat << " (" << kind.title
          << "), every sub-grid whole" << ValuesClause(set) << "\n"
          << unitNote;
    }
    return 0;
  }

  // Past this point there is exactly one sub-grid. The text passed last tells the user what needs
  // the choice if the file holds several and none was named.
  const std::size_t index = SelectSubGrid(set, common.subgrid, "--to " + std::string(kind.word));
  const GridGeometry g = TervalGeometry(set, index);
  RequireColumns(kind, g);
  const CommandWindow taken = CommandWindowFor({set.subGrids()[index], g, set.IsPair()},
                                               WindowUse::kOutput, &kind, common.window);
  const ExtractionWindow& window = taken.window;
  if (tiffText && set.IsPair()) CompleteExportOptions(exports, set.named, names.lat);
  std::string note;
  std::string unitNote;
  // The window counts rows and columns from 1, an image from 0, so each bound is lowered by 1:
  // rows 3 to 7 of the window are 2 to 6 of the image.
  if (kind.writesImages) {
    // A window of one sub-grid (or of a pair) in its own positions: nothing narrowed beyond the
    // choice of its rows and columns.
    images.images.push_back({&set.grids->Rows(index), DatedFacts(StoredFacts(set, index), exports),
                             window.firstRow - 1, window.lastRow - 1, window.firstColumn - 1,
                             window.lastColumn - 1, false});
    unitNote = SettleAccuracyUnit(kind, images, accuracyUnit, exports);
    // Both end rows belong to the window, hence the 1: rows 3 to 7 are 7 - 3 + 1 = 5 steps of the
    // bar.
    ProgressBar bar(std::int64_t{window.lastRow} - window.firstRow + 1,
                    ShowsProgress(common.quiet));
    WriteImages(kind, channels,
                {g, window, noStatistics, shiftUnits, names.lat, "", &exports, common.threads,
                 nullptr, &images},
                &bar);
    bar.Erase();
  } else {
    WriteConvertOutput(kind, set.grids->Rows(index), channels,
                       {g, window, shiftUnits, names.lat, names.lon, &exports, common.threads},
                       common.quiet, [&](const ShiftStatistics& whole) {
                         // Used by an output that is a report: WriteConvertOutput hands over the
                         // statistics, and the report is written here, where the set and the
                         // channels are at hand.
                         WriteReport(channels, set, index, g, names.lat, whole);
                       });
    // Only this branch writes positions taken from the TERVAL geometry, so only here is the
    // difference from the input's own positions worked out and mentioned.
    note = NarrowingNote(NarrowingShift(set.subGrids()[index], g, window.firstRow, window.lastRow,
                                        window.firstColumn, window.lastColumn));
  }
  CloseAll(channels);
  if (!common.quiet) {
    err << ConvertSummary(InputText(set, index), PairText(names.lat, names.lon), kind, shiftUnits,
                          window, taken.edges)
        << taken.note << note << ValuesClause(set) << "\n"
        << unitNote;
  }
  return 0;
}

// The widths --width takes, pixels, before the picture's own smallest width is known.
constexpr int kMinPlotWidth = 1;
constexpr int kMaxPlotWidth = kLargestPlotWidth;

// The smallest width depends on the picture and is said once the pair is read; before that
// no lower bound is named, since a width of a few pixels is refused with the picture's own.
std::string PlotWidthExpected() {
  // Shared by the check on the option and the one in Plot, so that the two refusals read the same.
  return "a positive whole number of pixels, at most " + std::to_string(kMaxPlotWidth) +
         ", is expected";
}

int Plot(const Common& common, const std::string& outputName, const std::string& unitsName,
         int width, bool vectors, const std::optional<std::string>& title, std::ostream& err) {
  // The same limits as the option's own check in DeclarePlot; here they also hold for a width that
  // did not come through the parser.
  if (width < kMinPlotWidth || width > kMaxPlotWidth) {
    throw UsageError("--width: " + PlotWidthExpected());
  }
  if (vectors) CheckVectorsOptions(unitsName);
  // A title that was not given passes and leads to the default one. A title that was given must
  // have something other than blanks in it, as an empty one would look like a missing one in the
  // request below.
  if (title && (title->find_first_not_of(' ') == std::string::npos || !IsPrintableUtf8(*title))) {
    throw UsageError("--title: " + QuotedBytes(*title) + " is not a title: printable UTF-8 text " +
                     "is expected");
  }
  LimitsOf(common);  // the window is checked before any file is opened
  const PictureName picture = PictureNameFor(outputName);
  const UnitTable units;
  Channels channels(units);
  const GridSet set = OpenGridSet(channels[units.inLat], channels[units.inLon], common.pair,
                                  common.from, common.subgrid, "PAIR", common.text);
  SayNote(set, err);
  // The picture of vectors has its own way from here on. Units and sub-grid choice below are for
  // the panels of shifts.
  if (vectors) {
    PlotVectorsOf(common, set, channels, picture, width, title, err);
    return 0;
  }
  const ShiftUnits shiftUnits = UnitsNamed(unitsName);
  if (PlotsWholeSet(set, common.subgrid)) {
    // The whole set: every sub-grid the window reaches, each child over its parent.
    const SetWindow taken = SetWindowFor(set.subGrids(), common.window);
    const std::string titled = title ? *title : WholeSetTitle(set);
    const SetPlotRequest request{*set.grids, taken.parts, titled,         taken.edges,
                                 shiftUnits, width,       picture.format, picture.name};
    DrawSetPlot(channels, request, set.name, common.quiet);
    if (!common.quiet) {
      err << SetPlotSummary(set.name + " (" + FormText(set) + ")", picture.name, picture.format,
                            shiftUnits, taken.edges, taken.parts.size(), set.subGrids().size())
          << taken.note << "\n";
    }
    return 0;
  }
  // One sub-grid is drawn from here on. PairView gives it the shape of a pair, so DrawPlot needs
  // no second path for grid files.
  const std::size_t index = SelectSubGrid(set, common.subgrid, "plot");
  const InputPair pair = PairView(set, index);
  const GridGeometry& g = pair.geometry;
  const CommandWindow taken = CommandWindowFor({set.subGrids()[index], g, set.IsPair()},
                                               WindowUse::kPicture, nullptr, common.window);
  const ExtractionWindow& window = taken.window;
  // A grid file's nodes are titled in their own 64-bit positions, a pair's in its header's.
  const PlotRequest request{pair,
                            window,
                            shiftUnits,
                            width,
                            picture.format,
                            picture.name,
                            set.IsPair() ? std::string_view() : std::string_view(taken.edges),
                            title ? std::string_view(*title) : std::string_view()};
  // The request holds views of the edges and the title; both outlive this call, as they belong to
  // this function or its caller.
  DrawPlot(channels, request, common.quiet);
  if (!common.quiet) {
    err << PlotSummary(InputText(set, index), picture.name, request.format, shiftUnits, window,
                       taken.edges)
        << taken.note << "\n";
  }
  return 0;
}

// The arguments that info, convert and plot have in common. CLI11 keeps references to the fields
// of `common` and writes to them while parsing, so the object must stay in place until then.
void AddCommon(CLI::App& command, Common& common) {
  command
      .add_option(
          "PAIR", common.pair,
          "basename of the pair, a path with its extension, or an NTv2, GeoTIFF or GGXF file")
      ->required();
  AddFromOptions(command, common.from, common.text);
  // LimitsOf reads an empty text as no window at all, so a window given but empty can be told from
  // an absent one only here, where the check runs on a value that was typed.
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
  // Line ends become blanks first and trailing blanks go afterwards, so a line end at the close of
  // the text vanishes too.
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
  // Works on the parser's wording, not on the type of the error. Should that wording change, the
  // searches find nothing and the text is passed on as it came.
  const std::string text = OneLine(error.what());
  const std::string_view twice = ": At Most 1 required but received ";
  if (const std::size_t at = text.find(twice); at != std::string::npos) {
    // "--window: At Most 1 required but received 2" is cut at the phrase: "--window" before it and
    // "2" after it go into the new sentence.
    return text.substr(0, at) + ": given " + text.substr(at + twice.size()) +
           " times; it takes one value";
  }
  const std::string_view required = ": 1 required ";
  const std::size_t at = text.find(required);
  if (at == std::string::npos || !text.ends_with(" missing")) return text;
  std::string said = text.substr(0, at) + ": a value is needed";
  const std::size_t open = text.find('{', at);
  const std::size_t close = text.find('}', at);
  // Without a pair of braces in the right order, the option has no fixed choices and the sentence
  // ends at "a value is needed".
  if (open != std::string::npos && close != std::string::npos && open < close) {
    std::string choices = text.substr(open + 1, close - open - 1);
    // Puts a blank after each comma. The next search starts 2 further on, past the comma and the
    // new blank: in "ascii,binary" the comma is at 5, the blank goes in at 6 and the search
    // resumes at 7.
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
  // With an empty filter CLI11 returns all subcommands, not just the parsed ones, so each is
  // asked. At most one can have been parsed, and its options are then the ones to compare with.
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->parsed()) command = sub;
  }
  std::vector<std::string> options;
  for (const CLI::Option* option : command->get_options()) {
    for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
    for (const std::string& name : option->get_snames()) options.push_back("-" + name);
  }
  std::vector<std::string> commands;
  // Command names are offered only while no command has been recognised; after one, a stray word
  // is not a mistyped command.
  if (command == &app) {
    for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(sub->get_name());
  }
  for (const std::string& extra : command->remaining()) {
    // A lone "-" is no option, as it often stands for the standard input.
    const bool option = extra.size() > 1 && extra[0] == '-';
    // The value is cut off before comparing: "--windwo=50,51,5,6" is looked up as "--windwo".
    const std::string typed = option ? extra.substr(0, extra.find('=')) : extra;
    const std::optional<std::string> nearest = NearestName(typed, option ? options : commands);
    if (nearest) return typed + ": did you mean " + *nearest + "?";
    if (option)
      return typed + ": not an option of kestov" +
             (command == &app ? "" : " " + command->get_name());
  }
  // Reached when the leftovers are plain words with no near match; the parser's own message then
  // has to do.
  return OneLine(error.what());
}

void DeclareInfo(CLI::App& info, CommandOptions& options) {
  InfoOptions& o = options.info;
  AddCommon(info, o.common);
  info.add_option("--report", o.report, "also write the information report to FILE");
  info.add_flag("--json", o.json, "print one JSON object instead of text");
  info.add_option("--footprint", o.footprint,
                  "also write the sub-grids' footprint to FILE.geojson");
}

int RunInfo(const CommandOptions& options, std::istream&, std::ostream& out, std::ostream& err) {
  const InfoOptions& o = options.info;
  return Info(o.common, o.report, o.json, o.footprint, out, err);
}

void DeclareConvert(CLI::App& convert, CommandOptions& options) {
  ConvertOptions& o = options.convert;
  AddCommon(convert, o.common);
  // The words come from the table in which Convert looks up the kind, so a new row there is
  // accepted here without a change.
  std::vector<std::string> kinds;
  for (const OutputKindRow& kind : CommandLineOutputs()) kinds.emplace_back(kind.word);
  convert.add_option("--to", o.to, "output kind")->required()->check(CLI::IsMember(kinds));
  convert.add_option("-o", o.output, "output basename (extensions are added)")->required();
  convert.add_option("--units", o.units, "graphics units")
      ->check(CLI::IsMember({"seconds", "metres"}));
  // The length and characters of the two datums are not checked while parsing but in
  // CheckConvertOptions, after it is known whether the output takes them.
  convert.add_option("--source-datum", o.exports.sourceDatum,
                     "NTv2 SYSTEM_F (at most 8 bytes of printable ASCII)");
  convert.add_option("--target-datum", o.exports.targetDatum,
                     "NTv2 SYSTEM_T (at most 8 bytes of printable ASCII)");
  convert
      .add_option(
          "--threads", o.common.threads,
          "threads that format, compress or write (default: every processor; the same bytes)")
      ->check(CLI::Validator(
          [](const std::string& value) -> std::string {
            // std::from_chars takes no leading blank or plus sign, and for an unsigned number no
            // minus. Comparing `end` with the end of the text refuses "8x", and a number too large
            // for the type sets the error; "0" and "1025" parse but fail the range.
            unsigned count = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), count);
            const bool whole = error == std::errc() && end == value.data() + value.size();
            if (whole && count >= 1 && count <= 1024) return "";
            return "'" + value + "': a whole number of threads from 1 to 1024 is expected";
          },
          "a whole number of threads from 1 to 1024"));
  AddCrsAndDateOptions(convert, o.sourceCrs, o.targetCrs, o.exports,
                       "a user-defined one on the ellipsoid the input states, else GRS 80");
  convert.add_option("--description", o.exports.description,
                     "GeoTIFF ImageDescription, GGXF summary (default: the pair's identification "
                     "or the grid file's name, and what the grid does)");
  convert.add_option("--copyright", o.exports.copyright,
                     "GeoTIFF Copyright tag, GGXF license (none by default: give the grid's owner "
                     "and licence, which grid collections ask for)");
  convert.add_option("--area-of-use", o.exports.areaOfUse,
                     "GeoTIFF area_of_use, GGXF extent_description (none by default), e.g. "
                     "\"Australia - onshore\"");
  // "unknown" is a choice of its own: SettleAccuracyUnit then states no unit even if the input has
  // one, and leaves out its note.
  convert
      .add_option("--accuracy-unit", o.accuracyUnit,
                  "GeoTIFF: the unit of the accuracies (default: the input's own, where it states "
                  "one)")
      ->check(CLI::IsMember({"arc-second", "metre", "unknown"}));
  convert.add_option("--subgrid-name", o.exports.subGridName,
                     "NTv2 SUB_NAME of the one sub-grid written (default: the input's, else "
                     "KESTOV)");
  convert.add_option("--identification", o.exports.identification,
                     "the identification of a TERVAL pair's headers, at most 56 characters of "
                     "printable ASCII (default: TERVAL EXTRACTED REGION)");
  convert.add_option("--title", o.exports.title,
                     "GGXF title (default: a GGXF input's, else one naming the input)");
  convert.add_option("--product-version", o.exports.productVersion,
                     "GGXF product_version (default: a GGXF input's, else 1.0)");
}

int RunConvert(const CommandOptions& options, std::istream&, std::ostream&, std::ostream& err) {
  const ConvertOptions& o = options.convert;
  // The options arrive as const, so the two CRS texts are applied to a copy.
  ExportOptions exports = o.exports;
  ApplyCrsOptions(o.sourceCrs, o.targetCrs, exports);
  return Convert(o.common, o.to, o.output, o.units, exports, o.accuracyUnit, err);
}

void DeclarePlot(CLI::App& plot, CommandOptions& options) {
  PlotOptions& o = options.plot;
  AddCommon(plot, o.common);
  plot.add_option("-o", o.output, "FILE.png or FILE.svg")->required();
  plot.add_option("--units", o.units, "seconds or metres")
      ->check(CLI::IsMember({"seconds", "metres"}));
  plot.add_option("--width", o.width, "picture width in pixels (default 1400)")
      ->check([](const std::string& value) -> std::string {
        // Signed, so "-5" parses as a whole number and is then refused by the lower limit, with
        // the same words as "abc".
        int pixels = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), pixels);
        const bool whole = error == std::errc() && end == value.data() + value.size();
        if (whole && pixels >= kMinPlotWidth && pixels <= kMaxPlotWidth) return "";
        return "'" + value + "': " + PlotWidthExpected();
      });
  plot.add_flag("--vectors", o.vectors,
                "one panel of the shift on the ground: its magnitude in metres, arrows of its "
                "direction (a file of several sub-grids drawn whole)");
  plot.add_option("--title", o.title, "the picture's title (default: the grid's identifications)");
}

int RunPlot(const CommandOptions& options, std::istream&, std::ostream&, std::ostream& err) {
  const PlotOptions& o = options.plot;
  return Plot(o.common, o.output, o.units, o.width, o.vectors, o.title, err);
}

// This and the pairs of functions below only adapt a command with its own source to the two
// signatures the table needs. Of the run functions, at alone passes on the input stream; the rest
// leave it untouched.
void DeclareDiff(CLI::App& diff, CommandOptions& options) {
  DeclareDiffOptions(diff, options.diff);
}

int RunDiffCommand(const CommandOptions& options, std::istream&, std::ostream& out,
                   std::ostream& err) {
  return RunDiff(options.diff, out, err);
}

void DeclareAt(CLI::App& at, CommandOptions& options) { DeclareAtOptions(at, options.at); }

int RunAtCommand(const CommandOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  return RunAt(options.at, in, out, err);
}

void DeclareCheck(CLI::App& check, CommandOptions& options) {
  DeclareCheckOptions(check, options.check);
}

int RunCheckCommand(const CommandOptions& options, std::istream&, std::ostream& out,
                    std::ostream& err) {
  return RunCheck(options.check, out, err);
}

void DeclareAssemble(CLI::App& assemble, CommandOptions& options) {
  DeclareAssembleOptions(assemble, options.assemble);
}

int RunAssembleCommand(const CommandOptions& options, std::istream&, std::ostream& out,
                       std::ostream& err) {
  return RunAssemble(options.assemble, out, err);
}

// The one list of commands: declaring, running, and the list of names in the message for a missing
// command all loop over it, so a new command needs a row and its two functions. The order of the
// rows is the order in which the names are listed.
constexpr CommandRow kCommands[] = {
    {"info", "print a pair's header facts and statistics", &DeclareInfo, &RunInfo},
    {"convert", "write a pair, a window of it or a report", &DeclareConvert, &RunConvert},
    {"plot", "draw the pair as a picture (PNG or SVG)", &DeclarePlot, &RunPlot},
    {"diff", "compare two grids at the nodes of the first", &DeclareDiff, &RunDiffCommand},
    {"at", "apply the grid to points, forward or inverse", &DeclareAt, &RunAtCommand},
    {"check", "validate grids before they are published or applied", &DeclareCheck,
     &RunCheckCommand},
    {"assemble", "write one NTv2 or GeoTIFF file of named sub-grids from several inputs",
     &DeclareAssemble, &RunAssembleCommand},
};

// "info, convert, plot or diff".
std::string CommandNames() {
  std::string names;
  const std::size_t n = std::size(kCommands);
  for (std::size_t k = 0; k < n; ++k) {
    // The last name is preceded by " or " and the others by a comma; the first has nothing in
    // front.
    if (k > 0) names += k + 1 == n ? " or " : ", ";
    names += kCommands[k].name;
  }
  return names;
}

// Parses the arguments; a request for help, answered, or a parse error, said, gives the exit
// status the run ends with.
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& arguments,
                         std::ostream& out, std::ostream& err) {
  // CLI11 takes its arguments from the back of the vector, so this overload of parse expects them
  // in reverse order.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Help belongs to the command it was asked of: "kestov plot --help" prints the options of
    // plot, and "kestov --help" those of the program.
    const CLI::App* asked = &app;
    for (const CLI::App* command : app.get_subcommands({})) {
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
    // The help requests and this error derive from CLI::ParseError, so their handlers have to
    // stand before the general one, which would otherwise take them and print a request for help
    // as a failure.
    err << "kestov: " << ExtrasText(app, e) << "\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    err << "kestov: " << ParseErrorText(e) << "\n";
    return 2;
  }
  // Nothing to report: the caller goes on with the options now filled.
  return std::nullopt;
}

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
  // An empty stream, so a command that reads points from its input finds the end at once instead
  // of waiting for a keyboard.
  std::istringstream none;
  return RunCommandLine(arguments, none, out, err);
}

int RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  // Every message of the command line, refusals and failures alike, begins so; the dialogue's
  // prefix is back once the command ends (a test may run both in one process).
  struct Prefix {
    Prefix() { SetMessagePrefix("kestov: "); }
    // Done in a destructor so that the prefix is restored on every return below and also when an
    // exception leaves the function.
    ~Prefix() { SetMessagePrefix("KESTOV: "); }
  } prefix;
  CLI::App app{
      "KESTOV: datum-shift grid pairs (latitude and longitude shifts in seconds of arc).\n"
      "Without arguments kestov runs its interactive dialogue.",
      "kestov"};
  // Zero commands are allowed so that --version works alone; a command that is simply missing is
  // reported at the end of this function in its own words.
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "print the version and exit");
  // The declare functions bind CLI11 to fields of this object, so it has to exist before the loop
  // and outlast the parse and the run.
  CommandOptions options;
  for (const CommandRow& row : kCommands) {
    row.declare(*app.add_subcommand(std::string(row.name), std::string(row.description)), options);
  }
  if (const std::optional<int> status = Parse(app, arguments, out, err)) return *status;
  // Looked at before the commands, so --version given together with one prints the version and
  // runs nothing.
  if (version) {
    out << "kestov " << kVersionText << "\n";
    FlushStandardOutput(out);
    return 0;
  }
  try {
    for (const CommandRow& row : kCommands) {
      // The name in the row is the one the subcommand was declared with, so the lookup finds it.
      if (app.get_subcommand(std::string(row.name))->parsed())
        return row.run(options, in, out, err);
    }
  } catch (const UsageError& e) {
    // Only a refused request is caught here; any other exception goes on to the caller.
    err << "kestov: " << e.what() << "\n";
    return 2;
  }
  err << "kestov: a command is needed (" << CommandNames() << "); see kestov --help\n";
  return 2;
}

}  // namespace kestov::cli
