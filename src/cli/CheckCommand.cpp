/*
 * Checks grid files one at a time and turns what is wrong with them into findings, printed as text
 * or gathered into one JSON object. RunCheck reads the survey marks, then CheckFile sends each
 * file down one of three paths (node values from text, a grid file, a pair), which meet in
 * CheckSet once the grids are open. A FileReport passes through all of them and its findings are
 * only added to, so what was found before a read broke off is still printed. During a check a
 * termination handler that throws stands in for the usual one, and nothing is printed until the
 * last file is done.
 */
#include "cli/CheckCommand.hpp"

#include <CLI/CLI.hpp>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "check/GridChecks.hpp"
#include "check/MarkChecks.hpp"
#include "check/Ntv2Checks.hpp"
#include "cli/AtCommand.hpp"
#include "cli/GridSets.hpp"
#include "cli/Requests.hpp"
#include "exports/ExportCrs.hpp"
#include "gridfiles/GridFileRows.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

struct FileReport {
  std::string file;
  std::string form;                   // its word, as info --json names it; empty when unknown
  // CheckSet fills this in the order of the input's sub-grids, so the zero-based index in a
  // finding selects its name. It stays empty when the grids could not be opened.
  std::vector<std::string> subGrids;  // names, to name the sub-grid of a finding
  std::vector<CheckFinding> findings;
};

// A read that fails while a file is checked ends that file's check, not the run: the one
// failure path is turned into this, caught below.
struct ReadStopped {
  std::string message;
};

// Installed by CheckFile as the termination handler. It may not return to the reader that failed,
// so it leaves by throwing, and the catch in CheckFile receives the text. The status and the text
// for the standard output are not used.
[[noreturn]] void StopChecking(int, std::string_view, std::string_view err) {
  std::string message(err);
  // Both prefixes are 8 bytes long, so one erase serves either. "kestov: no such row" followed by
  // a line end becomes "no such row", which then fits after the file name and code of a finding.
  if (message.rfind("KESTOV: ", 0) == 0 || message.rfind("kestov: ", 0) == 0) message.erase(0, 8);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  throw ReadStopped{message};
}

// The severity is left at the default of CheckFinding. CheckGridFile may replace the code
// afterwards.
CheckFinding Unreadable(std::string message) {
  CheckFinding f;
  f.code = "unreadable";
  f.message = std::move(message);
  return f;
}

// Each finding is compared with all those already in the report, including the ones this call has
// just added, and the first of a kind stays. The order of the calls therefore decides whose
// message is printed. Two findings without a sub-grid also compare equal, so of several file-wide
// findings with one code only the first would be kept.
void Add(FileReport& report, std::vector<CheckFinding> findings) {
  for (CheckFinding& f : findings) {
    // One finding of a code for a sub-grid: the records' own account comes first.
    bool said = false;
    for (const CheckFinding& g : report.findings)
      said = said || (g.code == f.code && g.subGrid == f.subGrid);
    if (!said) report.findings.push_back(std::move(f));
  }
}

// The checks of everything the file holds, once it is open.
// `marks`: those of --marks, read before any file.
void CheckSet(FileReport& report, GridInput& input, const CheckOptions& options,
              std::span<const SurveyMark> marks) {
  // The names go in before any check runs: if a node read stops the check halfway, the findings
  // already made can still be printed with their sub-grid's name.
  for (const SubGrid& g : input.subGrids()) report.subGrids.push_back(g.name);
  Add(report, CheckStructure(input.subGrids()));
  Add(report, CheckNodes(input, CheckSettings{options.seamTolerance}));
  // This tests the name given with --marks, not the list, which is also empty when a marks file
  // holds only comments.
  if (!options.marks.empty()) {
    // Every mark its own finding: they are not folded as the findings of one code are above.
    for (CheckFinding& f : CheckMarks(PointShifts(input), marks, options.marksTolerance)) {
      report.findings.push_back(std::move(f));
    }
  }
}

// What a GeoTIFF's images lack of what the grid collections ask for.
std::vector<CheckFinding> GeoTiffRemarks(const GridFileFacts& facts) {
  std::vector<CheckFinding> findings;
  for (std::size_t i = 0; i < facts.subGrids.size(); ++i) {
    const SubGridFacts& g = facts.subGrids[i];
    // Only sub-grids with image facts are looked at, so for a file of another form the result is
    // empty and the caller need not ask for the form first.
    if (!g.geotiff) continue;
    const GeoTiffImageFacts& image = *g.geotiff;
    const auto layout = [&](std::string text) {
      findings.push_back(MakeFinding(Severity::kWarning, "geotiff-layout", i, std::move(text)));
    };
    // The missing CRS and nothing else is an error here; the remarks below are warnings and fail a
    // file only under --strict.
    if (!image.crs) {
      findings.push_back(MakeFinding(Severity::kError, "geotiff", i,
                                     "no GeographicTypeGeoKey: the grid names no CRS"));
    }
    if (!image.tiled) layout("it is stored in strips, not tiles: not cloud-optimized");
    if (!image.pixelIsPoint) {
      layout("its nodes are given as PixelIsArea; the grid collections write PixelIsPoint");
    }
    if (!image.type) layout("no TYPE item (HORIZONTAL_OFFSET)");
    if (!image.descriptions) {
      layout(
          "no DESCRIPTION of its latitude_offset and longitude_offset samples (read as samples 1 "
          "and 2)");
    }
    if (!image.units) layout("no UNITTYPE of its offsets (read as arc-second)");
    if (!image.accuracyUnits) {
      findings.push_back(
          MakeFinding(Severity::kWarning, "accuracy", i,
                      "its accuracy samples have no UNITTYPE: their unit is unknown"));
    }
    // Children are found by comparing parent names with this grid's name. The stated count is
    // compared only when there is at least one child, and a negative nestedGrids stands for a
    // missing item: two children with -1 give "it has 2 nested grids, but its
    // number_of_nested_grids item is missing".
    int children = 0;
    for (const SubGridFacts& other : facts.subGrids) children += other.parent == g.name ? 1 : 0;
    if (children > 0 && image.nestedGrids != children) {
      layout("it has " + std::to_string(children) +
             " nested grids, but its number_of_nested_grids " +
             (image.nestedGrids < 0 ? std::string("item is missing")
                                    : "is " + std::to_string(image.nestedGrids)));
    }
  }
  return findings;
}

// The header attributes a GGXF file lacks of those the standard asks for.
std::vector<CheckFinding> GgxfRemarks(const GridFileFacts& facts) {
  std::vector<CheckFinding> findings;
  if (!facts.ggxf) return findings;
  // Each missing attribute becomes a finding with the same code and no sub-grid, so the caller
  // must append them directly; Add would keep just the first.
  for (const std::string& attribute : facts.ggxf->missing) {
    findings.push_back(
        MakeFinding(Severity::kWarning, "header", std::nullopt,
                    "the root group has no " + attribute + " attribute, which GGXF asks for"));
  }
  return findings;
}

// An NTv2 file's ellipsoid axes against the ellipsoids of PROJ's database.
std::vector<CheckFinding> EllipsoidRemarks(const GridFileFacts& facts) {
  std::vector<CheckFinding> findings;
  if (!facts.ntv2) return findings;
  const Ntv2Overview& o = *facts.ntv2;
  const struct {
    const char* which;
    double major, minor;
  } axes[] = {{"MAJOR_F and MINOR_F", o.majorFrom, o.minorFrom},
              {"MAJOR_T and MINOR_T", o.majorTo, o.minorTo}};
  // The two systems are judged separately, so a file can get two findings here, one for each pair
  // of axes. An empty result from EllipsoidOfAxes means that no ellipsoid matched.
  for (const auto& a : axes) {
    if (!EllipsoidOfAxes(a.major, a.minor).empty()) continue;
    CheckFinding f;
    f.severity = Severity::kWarning;
    f.code = "header";
    f.message = std::string(a.which) + ", " + ShortestText(a.major) + " and " +
                ShortestText(a.minor) + " m, are the axes of no ellipsoid in PROJ's database";
    findings.push_back(std::move(f));
  }
  return findings;
}

void CheckGridFile(FileReport& report, const CheckOptions& options,
                   std::span<const SurveyMark> marks) {
  // This source serves the detection of the form and the record checks. The reader further down is
  // given a second one, opened afresh, which it takes over.
  std::unique_ptr<ByteSource> bytes = OpenFileBytes(report.file);
  if (bytes == nullptr) {
    report.findings.push_back(Unreadable("the file cannot be opened"));
    return;
  }
  // A file may be shorter than the detection wants, so the read is limited to the smaller of the
  // two sizes. If the read fails, the detection is given no bytes at all rather than the zeros the
  // array starts with.
  std::array<std::uint8_t, kDetectionBytes> first{};
  const std::size_t held = static_cast<std::size_t>(
      std::min<std::int64_t>(bytes->Size(), static_cast<std::int64_t>(first.size())));
  const bool read = bytes->ReadAt(0, std::span<std::uint8_t>(first.data(), held));
  const DetectedForm detected =
      DetectGridFileForm(std::span<const std::uint8_t>(first.data(), read ? held : 0));
  if (!detected.known) {
    report.findings.push_back(Unreadable("it is no grid file KESTOV reads: " + detected.found));
    return;
  }
  report.form = std::string(GridFileFormWord(detected.form));
  // The record checks run before the reader opens the file. Their findings are then in the report
  // even when the reader refuses it, and they come first when Add folds later findings of the same
  // code.
  if (detected.form == GridFileForm::kNtv2) Add(report, CheckNtv2Records(*bytes));
  OpenedGridFile opened =
      OpenShiftGridFile(OpenFileBytes(report.file), {report.file, &OpenFileBytes});
  if (opened.file == nullptr) {
    // When the reader refuses the file, its reason is added only if no error stands in the report
    // yet. Warnings from the record checks do not count: a file with warnings alone still gets the
    // reader's reason, since otherwise it would pass with status 0 without having been read.
    bool errorSaid = false;
    for (const CheckFinding& f : report.findings) {
      errorSaid = errorSaid || f.severity == Severity::kError;
    }
    if (errorSaid) return;
    // A TIFF that is no grid PROJ reads is refused as such; another file as one not read.
    CheckFinding f = Unreadable(opened.error);
    if (detected.form == GridFileForm::kGeoTiff) f.code = "geotiff";
    report.findings.push_back(std::move(f));
    return;
  }
  GridFileSet set(std::move(opened.file), report.file);
  Add(report, GeoTiffRemarks(set.facts()));
  // These two lists bypass Add on purpose of their shape: all their findings have the code
  // "header" and no sub-grid, so Add would drop every one after the first, for instance the remark
  // on MAJOR_T after that on MAJOR_F.
  for (CheckFinding& f : EllipsoidRemarks(set.facts())) report.findings.push_back(std::move(f));
  for (CheckFinding& f : GgxfRemarks(set.facts())) report.findings.push_back(std::move(f));
  CheckSet(report, set, options, marks);
}

// Disagreeing headers and a refused name each become a finding instead of ending the run, so the
// files after this one are still checked. A failed read is not caught here but in CheckFile.
void CheckPair(FileReport& report, const CheckOptions& options, std::span<const SurveyMark> marks) {
  const UnitTable units;
  Channels channels(units);
  try {
    // --from text is of the other files; a pair's form is for the pairs.
    const bool pairForm = options.from != GridFileFormWord(GridFileForm::kText);
    NamedPair pair = OpenPairNamed(channels, report.file, pairForm ? options.from : "");
    report.form = std::string(pair.pair.form->word);
    CheckSet(report, *pair.pair.input, options, marks);
  } catch (const HeadersDisagree& e) {
    CheckFinding f;
    f.code = "pair-mismatch";
    f.message = e.what();
    report.findings.push_back(std::move(f));
  } catch (const UsageError& e) {
    report.findings.push_back(Unreadable(e.what()));
  }
}

// Node values from text (--from text): what the reader refuses is a finding naming the line.
void CheckTextFile(FileReport& report, const CheckOptions& options,
                   std::span<const SurveyMark> marks) {
  // The form is set before the file is opened, so a read that stops in OpenGridSet still leaves a
  // report that names it.
  report.form = std::string(GridFileFormWord(GridFileForm::kText));
  Channel lat, lon;
  GridSet set = OpenGridSet(lat, lon, report.file, options.from, "", "PAIR", options.text);
  CheckSet(report, *set.grids, options, marks);
}

// The order of the questions matters: text is asked for first, then a grid file, and whatever is
// neither is taken as the name of a pair.
FileReport CheckFile(const std::string& file, const CheckOptions& options,
                     std::span<const SurveyMark> marks) {
  FileReport report;
  report.file = file;
  // From here until the handler is put back, a failed read throws ReadStopped instead of ending
  // the run. The call must stay ahead of the first open, and the restoring call after the catch,
  // so that both a finished and a stopped check pass through it.
  const TerminationHandler previous = SetTerminationHandler(StopChecking);
  try {
    if (ReadsAsText(file, options.from)) {
      CheckTextFile(report, options, marks);
    } else if (NamesGridFile(file)) {
      CheckGridFile(report, options, marks);
    } else {
      CheckPair(report, options, marks);
    }
  } catch (const ReadStopped& stopped) {
    // The report keeps what was found before the read failed; this finding comes last.
    report.findings.push_back(Unreadable(stopped.message));
  }
  SetTerminationHandler(previous);
  return report;
}

// The bytes of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& name) {
  std::unique_ptr<ByteSource> bytes = OpenFileBytes(name);
  if (!bytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(bytes->Size()), '\0');
  if (!bytes->ReadAt(
          0, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()))) {
    return std::nullopt;
  }
  return text;
}

bool CountsAsError(const CheckFinding& f, bool strict) {
  return f.severity == Severity::kError || strict;
}

const char* SeverityWord(Severity s) { return s == Severity::kError ? "error" : "warning"; }

}  // namespace

std::string ReadSurveyMarks(std::string_view text, std::vector<SurveyMark>& marks) {
  // Marks are gathered here and handed over only when every line has been read, so a refusal
  // leaves the caller's list as it was.
  std::vector<SurveyMark> read;
  std::int64_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps over the line end. A last line without one sets start to the size plus 1, which ends
    // the loop: in a text of 3 bytes with a line end at 1, start runs 0, 2, 4.
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in a refusal is the one an
    // editor shows.
    ++number;
    line = line.substr(0, line.find('#'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    SurveyMark m;
    m.line = number;
    std::string_view rest, label;
    // The second call goes on from what the first left over, and what the second leaves is the
    // label. "50 -5 50.001 -5.002 A7" gives the points 50 -5 and 50.001 -5.002 and the label "A7".
    // The comment and trailing blanks are already cut, so neither gets into the label.
    if (!ReadPoint(line, m.lat, m.lon, rest) || !ReadPoint(rest, m.latOut, m.lonOut, label)) {
      return "line " + std::to_string(number) + ": " + QuotedBytes(line) +
             " is not LAT LON LAT_OUT LON_OUT in decimal degrees";
    }
    m.label = std::string(label);
    read.push_back(std::move(m));
  }
  marks = std::move(read);
  return {};
}

void DeclareCheckOptions(CLI::App& command, CheckOptions& options) {
  CLI::App* check = &command;
  check->add_option("FILE", options.files, "TERVAL pairs, NTv2 or GeoTIFF files")->required();
  check->add_flag("--json", options.json, "print one JSON object instead of text");
  check->add_flag("--strict", options.strict, "count warnings as errors");
  AddFromOptions(*check, options.from, options.text);
  check
      ->add_option("--seam-tolerance", options.seamTolerance,
                   "seconds of arc a child's border may differ from its parent (default 0.001)")
      ->check(CLI::PositiveNumber);
  CLI::Option* marks = check->add_option(
      "--marks", options.marks,
      "survey marks, lines LAT LON LAT_OUT LON_OUT: each moved through the grid and held against "
      "its published coordinates");
  // Without --marks this option is refused by the parser, as it would have no effect. A tolerance
  // of 0 is refused too.
  check
      ->add_option("--marks-tolerance", options.marksTolerance,
                   "metres a mark may lie from its published coordinates (default 0.001)")
      ->check(CLI::PositiveNumber)
      ->needs(marks);
  check->add_flag("--quiet", options.quiet, "no summary line on stderr");
  check->footer(
      "Codes of errors: unreadable, node-count, extent, not-finite, unknown-parent,\n"
      "duplicate-name, child-outside-parent, pair-mismatch, geotiff. Codes of warnings:\n"
      "child-off-lattice, siblings-overlap, seam, spike, implausible, header, accuracy,\n"
      "geotiff-layout, mark. The man page says what each means.");
}

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  // This and the marks are settled before any grid is opened: a wrong option or an unreadable
  // marks file throws UsageError, and no file is checked.
  CheckTextInputOptions(options.from, options.text);
  std::vector<SurveyMark> marks;
  if (!options.marks.empty()) {
    const std::optional<std::string> text = ReadWholeFile(options.marks);
    if (!text) throw UsageError("--marks: '" + options.marks + "' cannot be read");
    if (const std::string why = ReadSurveyMarks(*text, marks); !why.empty()) {
      throw UsageError("--marks: '" + options.marks + "', " + why);
    }
  }
  std::vector<FileReport> reports;
  for (const std::string& file : options.files) reports.push_back(CheckFile(file, options, marks));
  int filesWithErrors = 0;
  nlohmann::json files = nlohmann::json::array();
  for (const FileReport& report : reports) {
    int errors = 0, warnings = 0;
    nlohmann::json findings = nlohmann::json::array();
    for (const CheckFinding& f : report.findings) {
      (f.severity == Severity::kError ? errors : warnings) += 1;
      // The sub-grid's name is the one in the report where the index is in range, else the one the
      // finding carries. If both are empty, its number counted from 1 is used, so index 0 is shown
      // as "1".
      std::string name = f.subGridName;
      if (f.subGrid && *f.subGrid < report.subGrids.size()) name = report.subGrids[*f.subGrid];
      if (f.subGrid && name.empty()) name = std::to_string(*f.subGrid + 1);
      if (options.json) {
        findings.push_back({{"severity", SeverityWord(f.severity)},
                            {"code", f.code},
                            {"subgrid", f.subGrid ? nlohmann::json(AsUtf8(name)) : nullptr},
                            {"row", f.row ? nlohmann::json(*f.row) : nullptr},
                            {"column", f.column ? nlohmann::json(*f.column) : nullptr},
                            {"message", AsUtf8(f.message)}});
      } else {
        out << report.file << ": " << SeverityWord(f.severity) << " " << f.code;
        if (f.subGrid) out << " " << name;
        out << ": " << f.message << "\n";
      }
    }
    // --strict changes only whether the file fails, not the counts printed: a file with two
    // warnings still shows "0 errors, 2 warnings" but is counted in filesWithErrors and makes the
    // exit status 1.
    bool failed = false;
    for (const CheckFinding& f : report.findings)
      failed = failed || CountsAsError(f, options.strict);
    filesWithErrors += failed ? 1 : 0;
    if (options.json) {
      files.push_back(
          {{"file", AsUtf8(report.file)},
           {"form", report.form.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.form)},
           {"findings", findings},
           {"errors", errors},
           {"warnings", warnings}});
    } else {
      out << report.file << ": " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
          << (warnings == 1 ? " warning\n" : " warnings\n");
    }
  }
  if (options.json) out << nlohmann::json{{"files", files}}.dump(2) << "\n";
  // Flushed before the summary goes to the other stream, so that on a terminal the findings come
  // first.
  out.flush();
  if (!options.quiet) {
    err << "kestov check: " << reports.size() << (reports.size() == 1 ? " file, " : " files, ")
        << filesWithErrors << " with " << (options.strict ? "errors or warnings" : "errors")
        << "\n";
  }
  return filesWithErrors > 0 ? 1 : 0;
}

}  // namespace kestov::cli
