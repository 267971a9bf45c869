/*
 * Joins single sub-grids from several inputs into one grid file. The request goes through in
 * stages, each of which can refuse it with a UsageError: the texts of the command line are parsed
 * and checked against each other, then each input is opened and gives its rows and facts, then the
 * nesting rules run over the whole set. Only after that is the output written. The same sub-grids
 * are kept in two forms, one for the checks and the footprint and one for the writer, and both
 * point into the opened inputs, which must stay alive until the write is done.
 */
#include "cli/AssembleCommand.hpp"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <tuple>

#include "check/GridChecks.hpp"
#include "cli/CommandOutput.hpp"
#include "cli/ExportSettings.hpp"
#include "cli/Footprint.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "cli/Tables.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/FileNames.hpp"
#include "output/ExportImages.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

// The exports that write several sub-grids into one file: the rows of the table of outputs that
// write images (NTv2, GeoTIFF, and any such row added to the table, GGXF among them).
std::vector<const OutputKindRow*> AssemblyKinds() {
  std::vector<const OutputKindRow*> kinds;
  for (const OutputKindRow& kind : CommandLineOutputs()) {
    if (kind.writesImages) kinds.push_back(&kind);
  }
  return kinds;
}

std::string KindWords() {
  std::string words;
  for (const OutputKindRow* kind : AssemblyKinds()) {
    words += (words.empty() ? "" : ", ") + std::string(kind->word);
  }
  return words;
}

// The export of --to, else the one whose extension OUT ends in.
const OutputKindRow& AssemblyKind(const AssembleOptions& options) {
  // The first row that fits wins, in the order of the table. With --to given the extension is not
  // looked at; without it the match minds case, so OUT.GSB does not end in .gsb.
  for (const OutputKindRow* kind : AssemblyKinds()) {
    if (!options.to.empty() ? options.to == kind->word
                            : options.output.ends_with(kind->extensions.lat)) {
      return *kind;
    }
  }
  if (!options.to.empty()) {
    throw UsageError("--to: assemble writes " + KindWords() + ", not " + options.to);
  }
  std::string extensions;
  for (const OutputKindRow* kind : AssemblyKinds()) {
    extensions += (extensions.empty() ? "" : ", ") + std::string(kind->extensions.lat);
  }
  throw UsageError("-o: '" + options.output + "' ends in none of " + extensions +
                   "; say the form with --to " + KindWords());
}

// One input opened: its own channels for a pair's files, and its set.
struct OpenedInput {
  Channel lat, lon;
  GridSet set;
};

// The sub-grids of the inputs as one set, in the order given, each named as the command line
// names it, for the checks of the set.
class AssembledSet final : public GridInput {
 public:
  // Only a pointer to the row source is kept, so the source must outlive this set. The two vectors
  // grow together, and one index serves both.
  void Add(SubGrid grid, RowSource& rows) {
    grids_.push_back(std::move(grid));
    rows_.push_back(&rows);
  }
  std::span<const SubGrid> subGrids() const override { return grids_; }
  RowSource& Rows(std::size_t index) override { return *rows_[index]; }

 private:
  std::vector<SubGrid> grids_;
  std::vector<RowSource*> rows_;
};

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << value;
  return text.str();
}

}  // namespace

std::optional<AssemblyInput> ParseAssemblyInput(std::string_view text) {
  // Split at the first '=', so a name cannot hold one, while the input may.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  AssemblyInput input;
  input.name = std::string(text.substr(0, equals));
  std::string_view rest = text.substr(equals + 1);
  // The keys are taken from the end, so that an input's own name may hold a colon.
  const std::pair<std::string_view, std::string*> keys[] = {
      {":parent=", &input.parent}, {":created=", &input.created}, {":updated=", &input.updated}};
  // Each pass takes keys off the end, until one finds none. In
  // "city.txt:parent=NAT:updated=20270102" the first pass skips parent, as its value would run on
  // past a colon, and takes updated; the second takes parent and leaves "city.txt"; the third ends
  // the loop.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [key, value] : keys) {
      const std::size_t at = rest.rfind(key);
      if (at == std::string_view::npos) continue;
      const std::string_view given = rest.substr(at + key.size());
      if (given.find(':') != std::string_view::npos) continue;  // not the last part
      // A second :parent= meets the value that the first one set, and the text is refused.
      if (given.empty() || !value->empty()) return std::nullopt;
      *value = std::string(given);
      rest = rest.substr(0, at);
      found = true;
    }
  }
  input.input = std::string(rest);
  if (input.name.empty() || input.input.empty()) return std::nullopt;
  return input;
}

// CLI11 keeps references to these fields and writes them while it parses, so options must live
// until then.
void DeclareAssembleOptions(CLI::App& assemble, AssembleOptions& options) {
  assemble
      .add_option("INPUT", options.inputs,
                  "NAME=INPUT[:parent=PARENT][:created=YYYYMMDD][:updated=YYYYMMDD]: a pair, an "
                  "NTv2 or GeoTIFF file of one sub-grid, or node values from text, in the order "
                  "of the file")
      ->required();
  assemble.add_option("-o", options.output, "the file written (its extension: the form)")
      ->required();
  std::vector<std::string> words;
  for (const OutputKindRow* kind : AssemblyKinds()) words.emplace_back(kind->word);
  assemble.add_option("--to", options.to, "the form, where OUT's extension does not say it")
      ->check(CLI::IsMember(words));
  AddFromOptions(assemble, options.from, options.text);
  assemble.add_option("--description", options.exports.description,
                      "GeoTIFF ImageDescription (default: what the grid does)");
  assemble.add_option("--copyright", options.exports.copyright,
                      "GeoTIFF Copyright tag (none by default)");
  assemble.add_option("--area-of-use", options.exports.areaOfUse,
                      "GeoTIFF area_of_use (none by default)");
  AddCrsAndDateOptions(assemble, options.sourceCrs, options.targetCrs, options.exports,
                       "that of the first input that states one");
  assemble.add_option("--footprint", options.footprint,
                      "also write the sub-grids' footprint to FILE.geojson");
  assemble.add_flag("--quiet", options.quiet, "no warnings and no summary on stderr");
}

int RunAssemble(const AssembleOptions& options, std::ostream& out, std::ostream& err) {
  // Everything the command line says is checked before an input is opened.
  const OutputKindRow& kind = AssemblyKind(options);
  CheckTextInputOptions(options.from, options.text);
  std::vector<AssemblyInput> inputs;
  for (const std::string& text : options.inputs) {
    const std::optional<AssemblyInput> input = ParseAssemblyInput(text);
    if (!input) {
      throw UsageError("INPUT: '" + text +
                       "' is not NAME=INPUT, with any of :parent=PARENT, :created=DATE and "
                       ":updated=DATE after it");
    }
    for (const auto& [key, date] :
         {std::pair{"created", &input->created}, std::pair{"updated", &input->updated}}) {
      if (date->empty()) continue;
      if ((kind.options & kDatumsOption) == 0) {
        throw UsageError("INPUT: " + std::string(key) + "= of '" + text +
                         "': only an NTv2 output holds the date");
      }
      if (const std::string why = Ntv2DateProblem(*date); !why.empty()) {
        throw UsageError("INPUT: " + std::string(key) + "= of '" + text + "': " + why);
      }
    }
    if (const std::string why = SubGridNameProblem(input->name, kind); !why.empty()) {
      throw UsageError("INPUT: the name " + QuotedBytes(input->name) + " of '" + text +
                       "': " + why);
    }
    // An input at the top needs no parent. The input itself joins the list only after this scan,
    // so one that names itself as its parent is refused, like one whose parent comes later.
    bool parentSeen = input->parent.empty();
    for (const AssemblyInput& earlier : inputs) {
      if (earlier.name == input->name) {
        throw UsageError("INPUT: the name " + QuotedBytes(input->name) + " is given twice");
      }
      parentSeen = parentSeen || earlier.name == input->parent;
    }
    if (!parentSeen) {
      throw UsageError("INPUT: the parent " + QuotedBytes(input->parent) + " of " +
                       QuotedBytes(input->name) +
                       " is named by no earlier input (a parent comes before its children)");
    }
    inputs.push_back(*input);
  }
  // Both outputs are held against every input before anything is opened, since writing over an
  // input would destroy rows still to be read.
  for (const AssemblyInput& input : inputs) {
    RefuseReplacingInput("-o", options.output, input.input, "", "input");
  }
  for (const AssemblyInput& input : inputs) {
    if (!options.footprint.empty()) {
      RefuseReplacingInput("--footprint", options.footprint, input.input, "", "input");
    }
  }
  ExportOptions exports = options.exports;
  ApplyCrsOptions(options.sourceCrs, options.targetCrs, exports);
  CheckExportOptions(kind, exports, std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  if ((kind.options & kTiffTextOption) != 0) CompleteGridFileExportOptions(exports, options.output);

  // Every input opened, with --from text as ReadsAsText says.
  std::vector<std::unique_ptr<OpenedInput>> opened;
  // Declared after opened, so it is destroyed before the inputs whose row sources it points to;
  // the same goes for images. Each input sits in its own allocation, so growth of the vector
  // leaves those pointers valid.
  AssembledSet set;
  ExportImages images;
  std::int64_t rows = 0;
  for (const AssemblyInput& input : inputs) {
    auto& o = *opened.emplace_back(std::make_unique<OpenedInput>());
    o.set = OpenOneOfSeveral(o.lat, o.lon, input.input, options.from, options.text, "PAIR");
    // An input with no sub-grid at all is refused as well, so index 0 below exists.
    if (o.set.subGrids().size() != 1) {
      throw UsageError("INPUT: '" + input.input + "' holds " +
                       std::to_string(o.set.subGrids().size()) +
                       " sub-grids; assemble takes one sub-grid from each input");
    }
    // A copy is renamed, and the input's own set keeps its name. Name and parent go into facts
    // too, since the checks read the one and the writer the other.
    SubGrid grid = o.set.subGrids()[0];
    grid.name = input.name;
    grid.parent = input.parent;
    set.Add(grid, o.set.grids->Rows(0));
    SubGridFacts facts = StoredFacts(o.set, 0);
    facts.name = input.name;
    facts.parent = input.parent;
    // Its dates: its own on the command line, else --created and --updated, else its input's,
    // else (NTv2Export) the run's.
    for (const auto& [own, every, date] :
         {std::tuple{&input.created, &exports.ntv2Created, &facts.created},
          std::tuple{&input.updated, &exports.ntv2Updated, &facts.updated}}) {
      // With --updated 20270101 and :updated=20270102 on one input, that input gets 20270102 and
      // those without a date of their own get 20270101. If neither is given, facts keeps the date
      // that StoredFacts put there.
      if (!own->empty()) {
        *date = *own;
      } else if (!every->empty()) {
        *date = *every;
      }
    }
    // The CRSs an input states: held against those given, and stated by the output where none
    // is given (the first input's that states one).
    if (!o.set.IsPair()) {
      const std::optional<StatedCrs> source = SourceCrsOf(o.set.file->facts());
      const std::optional<StatedCrs> target = TargetCrsOf(o.set.file->facts());
      if (!options.quiet) err << EllipsoidWarnings(exports, source, target, input.input);
      // Source, target and overview are each taken from the first input that has one, so they can
      // come from different inputs.
      if (!images.sourceCrs) images.sourceCrs = source;
      if (!images.targetCrs) images.targetCrs = target;
      if (!images.overview) images.overview = o.set.file->facts().ntv2;
    }
    rows += facts.rows;
    // The whole of the sub-grid: the bounds are inclusive, so 3 rows give 0 to 2.
    images.images.push_back(
        {&o.set.grids->Rows(0), facts, 0, facts.rows - 1, 0, facts.columns - 1, true});
  }

  // The nesting rules of check: its errors refuse the file, its warnings are said.
  for (const CheckFinding& f : CheckStructure(set.subGrids())) {
    // A finding that names no sub-grid is shown under the first one's name.
    const std::string name = QuotedBytes(set.subGrids()[f.subGrid.value_or(0)].name);
    if (f.severity == Severity::kError) {
      // The first error ends the run, though warnings listed before it have already been printed.
      // Nothing has been written to the output yet.
      throw UsageError("INPUT: sub-grid " + name + " (" + f.code + "): " + f.message);
    }
    if (!options.quiet)
      err << "kestov assemble: warning " << f.code << " " << name << ": " << f.message << "\n";
  }
  // The jump along each child's border against its parent.
  for (std::size_t k = 0; k < set.subGrids().size(); ++k) {
    const std::optional<BorderJump> jump = ChildBorderJump(set, k);
    if (!jump) continue;
    const SubGrid& g = set.subGrids()[k];
    // This report is a result and goes to out, so --quiet does not hide it; that flag silences the
    // warnings and the summary on err.
    out << "border of " << QuotedBytes(g.name) << " against " << QuotedBytes(g.parent) << ": "
        << jump->nodes << " nodes, largest " << Fixed(jump->largest, 6) << "\" ("
        << Fixed(jump->largestMillimetres, 2) << " mm), RMS " << Fixed(jump->rms, 6) << "\" ("
        << Fixed(jump->rmsMillimetres, 2) << " mm)\n";
  }
  // Flushed before the long write, so that the report is out even if the write fails.
  out.flush();

  // The accuracies' unit where an input states it (the first that holds accuracies).
  for (const ExportImage& image : images.images) {
    if (!image.grid.hasAccuracy) continue;
    exports.accuracyUnit = image.grid.accuracyUnit;
    break;
  }
  const UnitTable units;
  Channels channels(units);
  // The request also has places for a single grid's geometry, window and statistics. They are left
  // at their defaults here; each image carries its own bounds.
  const GridGeometry noGeometry;
  const ExtractionWindow noWindow;
  const ShiftStatistics noStatistics;
  ProgressBar bar(rows, ShowsProgress(options.quiet));
  WriteImages(kind, channels,
              {noGeometry, noWindow, noStatistics, ShiftUnits::kArcSeconds, options.output, "",
               &exports, 0, nullptr, &images},
              &bar);
  // The bar goes before the summary is put on stderr, or the two would run into each other.
  bar.Erase();
  CloseAll(channels);
  // Comes after the channels are closed, so a write that throws leaves no new footprint behind.
  if (!options.footprint.empty()) WriteFootprint(options.footprint, set.subGrids(), "");
  if (!options.quiet) {
    err << "kestov assemble: " << inputs.size() << (inputs.size() == 1 ? " sub-grid" : " sub-grids")
        << " -> " << options.output << " (" << kind.title << ")";
    if (!options.footprint.empty()) err << ", footprint " << options.footprint;
    err << "\n";
  }
  // Refusals leave by exception, so the one return is success.
  return 0;
}

}  // namespace kestov::cli
