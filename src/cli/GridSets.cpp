/*
 * Turns a name given on the command line into an opened GridSet and answers what the commands then
 * ask of it. OpenGridSet takes one of three ways: node values from text, one grid file told by its
 * first bytes, or a pair on two channels; OpenOneOfSeveral first drops the options an input cannot
 * take and then calls it. Functions such as InputText and StoredFacts branch on IsPair, because a
 * pair keeps its header in `named` and a grid file keeps its facts in `file`, while `grids` serves
 * both. They index sub-grids without a range check, so an index must be one that SelectSubGrids
 * could give for the same set. Mistakes of usage are thrown as UsageError; a file that cannot be
 * opened or read goes to FatalIoError.
 */
#include "cli/GridSets.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>

#include "cli/CommandLine.hpp"
#include "cli/Messages.hpp"
#include "cli/Tables.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/NodeText.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "output/ReportOpening.hpp"
#include "stats/ShiftStatistics.hpp"
#include "textrec/Layout.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

// The error_code overload does not throw when the status of a path cannot be had; such a path
// counts as absent.
bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

// True when `name` ends in one of the extensions of a pair form.
bool HasPairExtension(const std::string& name) {
  for (const InputFormRow& form : CommandLineForms()) {
    for (const std::string_view x : {form.extensions.lat, form.extensions.lon}) {
      // An empty extension belongs to a form without a second file and would match every name, so
      // it is passed over. The size must be strictly greater, so a name that is nothing but ".las"
      // is not taken for a file of a pair. The comparison is by exact bytes, case included.
      if (!x.empty() && name.size() > x.size() &&
          name.compare(name.size() - x.size(), x.size(), x) == 0) {
        return true;
      }
    }
  }
  return false;
}

// The pair named by `name` for an argument of diff (A, B): without --from, a basename that both
// forms share is refused naming the files to choose from; refusals name the argument.
NamedPair OpenArgumentPair(Channel& lat, Channel& lon, const std::string& name, const char* which,
                           const std::string& from) {
  // With --from or a full file name the form is already settled, so only a bare basename can be
  // ambiguous. One file of a form is enough to count that form as present, even when its partner
  // is missing.
  if (from.empty() && !HasPairExtension(name)) {
    std::vector<const InputFormRow*> present;
    for (const InputFormRow& form : CommandLineForms()) {
      const PairExtensions& e = form.extensions;
      if (Exists(name + std::string(e.lat)) ||
          (!e.lon.empty() && Exists(name + std::string(e.lon)))) {
        present.push_back(&form);
      }
    }
    if (present.size() > 1) {
      std::string named = WithArticle(present[0]->title);
      std::string files = name;
      files.append(present[0]->extensions.lat);
      for (std::size_t i = 1; i < present.size(); ++i) {
        // Two forms are joined as "X and Y", three as "X, Y and Z"; the last one is known by i + 1
        // reaching the count.
        named.append(i + 1 == present.size() ? " and " : ", ");
        named.append(WithArticle(present[i]->title));
        files.append(" or ");
        files.append(name);
        files.append(present[i]->extensions.lat);
      }
      throw UsageError(std::string(which) + ": both " + named + " pair are named '" + name +
                       "'; name one of its files (" + files + ")");
    }
  }
  try {
    return OpenPairNamed(lat, lon, name, from);
  } catch (const UsageError& e) {
    // OpenPairNamed words some refusals for an argument called PAIR. Only that prefix is
    // exchanged, so for argument B a message "PAIR: text" becomes "B: text"; other messages are
    // rethrown as they came.
    const std::string message = e.what();
    constexpr std::string_view prefix = "PAIR:";
    if (message.compare(0, prefix.size(), prefix) == 0) {
      throw UsageError(std::string(which) + ":" + message.substr(prefix.size()));
    }
    throw;
  }
}

// Lists the names in the order of the set, quoted and parted by commas, for the refusals of
// SelectSubGrids.
std::string NamesOf(const GridSet& set) {
  std::string names;
  for (const SubGrid& g : set.subGrids()) {
    if (!names.empty()) names += ", ";
    names += QuotedBytes(g.name);
  }
  return names;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for a negative char, hence the casts: bytes above 127 may be
    // negative where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The layout of a text input from its options, each checked before the file is opened.
NodeTextLayout TextLayout(const TextInputOptions& text) {
  NodeTextLayout layout;
  if (text.columns.empty()) {
    throw UsageError(
        "--columns: --from text needs the columns of its lines, e.g. lat,lon,dlat,dlon");
  }
  // ParseNodeColumns fills layout.columns and returns an empty string, or returns the reason it
  // refuses the list.
  if (const std::string why = ParseNodeColumns(text.columns, layout.columns); !why.empty()) {
    throw UsageError("--columns: " + why);
  }
  if (text.longitudePositive.empty()) {
    throw UsageError(
        "--longitude-positive: --from text needs the convention of its longitudes and their "
        "shifts: east or west");
  }
  // Any word but "east" counts as west here. The option's own check in AddFromOptions admits just
  // these two words, so a caller that fills TextInputOptions another way must keep to them.
  layout.eastPositive = text.longitudePositive == "east";
  return layout;
}

GridSet OpenTextSet(const std::string& name, const std::string& subgrid,
                    const TextInputOptions& text) {
  // The options and --subgrid are checked before the file is touched, so a mistake of usage is
  // reported even when the file does not exist either.
  const NodeTextLayout layout = TextLayout(text);
  if (!subgrid.empty()) {
    throw UsageError("--subgrid: only an NTv2 or GeoTIFF file has sub-grids");
  }
  std::unique_ptr<ByteSource> bytes = OpenFileBytes(name);
  // FatalIoError ends the run, which is why `bytes` can be dereferenced below without another
  // test.
  if (!bytes) FatalIoError("open", FileLabel(name), "it cannot be opened for reading");
  // ReadNodeText only borrows the source, unlike OpenShiftGridFile, which takes it over. `bytes`
  // is destroyed when this function returns, so the file it gives back must not read from it
  // later.
  OpenedGridFile opened = ReadNodeText(*bytes, layout);
  if (!opened.file) FatalIoError("read", FileLabel(name), opened.error);
  GridSet set;
  set.name = name;
  // Both pointers share one GridFileSet. `file` must be set as well as `grids`, since IsPair takes
  // a null `file` to mean a pair.
  set.file = std::make_shared<GridFileSet>(std::move(opened.file), name);
  set.grids = set.file;
  return set;
}

}  // namespace

// The pair words come from the table of forms, so a form added there is accepted by --from too;
// "text" is added by hand because it is no pair form.
std::vector<std::string> FromWords() {
  std::vector<std::string> words;
  for (const InputFormRow& form : CommandLineForms()) words.emplace_back(form.word);
  words.emplace_back(GridFileFormWord(GridFileForm::kText));
  return words;
}

// CLI11 keeps references to these strings and fills them while parsing, so `from` and `text` must
// outlive the parse. An option that is not given leaves its string empty, which is how the later
// checks tell that it is absent.
void AddFromOptions(CLI::App& command, std::string& from, TextInputOptions& text) {
  command
      .add_option("--from", from,
                  "form of the pair when both forms are present, or text: node values from text")
      ->check(CLI::IsMember(FromWords()));
  command.add_option("--columns", text.columns,
                     "--from text: its columns, lat,lon,dlat,dlon[,dlat_acc,dlon_acc] in any "
                     "order, - for one not read");
  command
      .add_option("--longitude-positive", text.longitudePositive,
                  "--from text: east or west, the convention of its longitudes and their shifts")
      ->check(CLI::IsMember({"east", "west"}));
}

namespace {

// True when the first bytes of `name` are those of a grid form (NTv2, TIFF).
bool HasGridFileBytes(const std::string& name) {
  std::unique_ptr<ByteSource> bytes = OpenFileBytes(name);
  if (!bytes) return false;
  std::array<std::uint8_t, kDetectionBytes> first{};
  // A file shorter than kDetectionBytes is read only as far as it goes, and the form is judged on
  // those bytes alone. A file that cannot be opened or read gives false, so under --from text it
  // passes for text and its failure is reported when it is opened as such.
  const auto held = static_cast<std::size_t>(
      std::min<std::int64_t>(bytes->Size(), static_cast<std::int64_t>(first.size())));
  if (!bytes->ReadAt(0, std::span<std::uint8_t>(first.data(), held))) return false;
  return DetectGridFileForm(std::span<const std::uint8_t>(first.data(), held)).known;
}

}  // namespace

void CheckTextInputOptions(const std::string& from, const TextInputOptions& text) {
  if (from == GridFileFormWord(GridFileForm::kText)) {
    // The layout is built for its refusals alone and thrown away; OpenTextSet builds it again when
    // it needs the result.
    TextLayout(text);
    return;
  }
  // When both options are given without --from text, the refusal names --columns, the first in
  // this list.
  for (const auto& [given, option] : {std::pair{&text.columns, "--columns"},
                                      std::pair{&text.longitudePositive, "--longitude-positive"}}) {
    if (!given->empty()) throw UsageError(std::string(option) + ": only --from text takes it");
  }
}

bool ReadsAsText(const std::string& name, const std::string& from) {
  // The tests run from cheap to costly: the word first, then the name and its status, and the file
  // is opened only when both hold.
  return from == GridFileFormWord(GridFileForm::kText) && NamesGridFile(name) &&
         !HasGridFileBytes(name);
}

bool NamesGridFile(const std::string& name) {
  // The extension is judged before the disk is asked, so a file with a pair's extension is handled
  // as part of a pair whatever its bytes are. A missing name or a directory also gives false and
  // is then treated as the name of a pair.
  if (HasPairExtension(name)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

GridSet OpenGridSet(Channel& lat, Channel& lon, const std::string& name, const std::string& from,
                    const std::string& subgrid, const char* which, const TextInputOptions& text) {
  CheckTextInputOptions(from, text);
  // Text comes before any look at the bytes: under --from text even an NTv2 file would be read as
  // lines here. Keeping such files out is the work of ReadsAsText, which OpenOneOfSeveral asks
  // first.
  if (from == GridFileFormWord(GridFileForm::kText)) return OpenTextSet(name, subgrid, text);
  GridSet set;
  set.name = name;
  if (NamesGridFile(name)) {
    // The word "text" has returned above, so a --from that is still set here names a pair form.
    if (!from.empty()) throw UsageError("--from: '" + name + "' is a file, not a pair");
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(name);
    if (!bytes) FatalIoError("open", FileLabel(name), "it cannot be opened for reading");
    OpenedGridFile opened = OpenShiftGridFile(std::move(bytes), {name, &OpenFileBytes});
    if (!opened.file) FatalIoError("read", FileLabel(name), opened.error);
    set.note = std::move(opened.note);
    set.file = std::make_shared<GridFileSet>(std::move(opened.file), name);
    set.grids = set.file;
    return set;
  }
  // Only a pair gets this far. For a grid file `subgrid` is not examined here; SelectSubGrids
  // looks it up once the names are known.
  if (!subgrid.empty()) {
    throw UsageError("--subgrid: only an NTv2 or GeoTIFF file has sub-grids");
  }
  // The string_view makes this a comparison of characters and not of pointers. PAIR needs no
  // rewording of its refusals, so it skips OpenArgumentPair and its check for a basename that
  // several forms share.
  set.named = std::string_view(which) == "PAIR" ? OpenPairNamed(lat, lon, name, from)
                                                : OpenArgumentPair(lat, lon, name, which, from);
  // `file` stays null, which makes this set a pair for IsPair.
  set.grids = set.named.pair.input;
  return set;
}

GridSet OpenOneOfSeveral(Channel& lat, Channel& lon, const std::string& name,
                         const std::string& from, const TextInputOptions& text, const char* which) {
  const bool asText = ReadsAsText(name, from);
  // A pair's form (--from binary|ascii) is for the pairs alone.
  const bool pairForm =
      !asText && from != GridFileFormWord(GridFileForm::kText) && !NamesGridFile(name);
  // What an input cannot take is blanked, or OpenGridSet would refuse it. With --from text, A a
  // file of lines and B an NTv2 file, A is opened with "text" and its options, B with neither.
  // With --from binary and a grid file, the word is dropped and the bytes decide.
  return OpenGridSet(lat, lon, name, asText || pairForm ? from : "", "", which,
                     asText ? text : TextInputOptions{});
}

void SayNote(const GridSet& set, std::ostream& err) {
  if (!set.note.empty())
    err << "kestov: note on " << FileLabel(set.name) << ": " << set.note << "\n";
}

std::string ValuesClause(const GridSet& set) {
  if (set.IsPair()) return "";
  const std::string note = set.file->file().ValuesNote();
  return note.empty() ? note : "; " + note;
}

std::vector<std::size_t> SelectSubGrids(const GridSet& set, const std::string& subgrid,
                                        const std::string& need, bool whole) {
  const std::span<const SubGrid> grids = set.subGrids();
  if (!subgrid.empty()) {
    if (set.IsPair()) throw UsageError("--subgrid: only an NTv2 or GeoTIFF file has sub-grids");
    for (std::size_t k = 0; k < grids.size(); ++k) {
      // An exact name wins at once, even beside names that differ only in case. With sub-grids
      // Child and CHILD, --subgrid CHILD gives the second, while child matches both below and is
      // refused.
      if (grids[k].name == subgrid) return {k};
    }
    std::vector<std::size_t> alike;
    for (std::size_t k = 0; k < grids.size(); ++k) {
      if (SameIgnoringCase(grids[k].name, subgrid)) alike.push_back(k);
    }
    // No match and several matches share the refusal that follows, which lists the names to choose
    // from.
    if (alike.size() == 1) return alike;
    throw UsageError("--subgrid: '" + set.name + "' has no sub-grid named " + QuotedBytes(subgrid) +
                     "; its sub-grids are " + NamesOf(set));
  }
  std::vector<std::size_t> every;
  for (std::size_t k = 0; k < grids.size(); ++k) every.push_back(k);
  // Without a name, several sub-grids are accepted only when `whole` is true. When it is false,
  // the result holds exactly one index.
  if (grids.size() == 1 || whole) return every;
  throw UsageError("--subgrid: '" + set.name + "' holds " + std::to_string(grids.size()) +
                   " sub-grids (" + NamesOf(set) + "); " + need +
                   " needs one of them: say which with --subgrid NAME");
}

std::size_t SelectSubGrid(const GridSet& set, const std::string& subgrid, const std::string& need) {
  // front() is valid because `whole` is left false: SelectSubGrids then returns one index or
  // throws.
  return SelectSubGrids(set, subgrid, need).front();
}

bool PlotsWholeSet(const GridSet& set, const std::string& subgrid) {
  return set.subGrids().size() > 1 && subgrid.empty();
}

std::string WholeSetTitle(const GridSet& set) {
  // Reads set.file, so it must not be called for a pair. The plural is fixed, as suits a set for
  // which PlotsWholeSet is true and which therefore has at least two sub-grids.
  return AsUtf8(std::filesystem::path(set.name).filename().string()) + " (" +
         std::string(GridFileFormTitle(set.file->facts().form)) + ", " +
         std::to_string(set.subGrids().size()) + " sub-grids)";
}

GridGeometry TervalGeometry(const GridSet& set, std::size_t index) {
  // A pair's geometry is its header's own.
  if (set.IsPair()) return set.named.pair.geometry;
  const SubGrid& grid = set.subGrids()[index];
  GridGeometry g;
  switch (NarrowToTerval(grid, g)) {
    case NarrowingProblem::kNone:
      break;
    case NarrowingProblem::kCounts:
      throw UsageError("PAIR: sub-grid " + QuotedBytes(grid.name) + " of '" + set.name +
                       "' has more rows or columns than a 32-bit count holds");
    case NarrowingProblem::kEdges:
      throw UsageError("PAIR: sub-grid " + QuotedBytes(grid.name) + " of '" + set.name +
                       "' has edges that 32-bit reals cannot hold");
  }
  // A lattice that holds in 64 bits may collapse in the 32 bits of a TERVAL header.
  const struct {
    const char* what;
    double exact;
    std::int32_t nodes;
    float first, last;
  } steps[] = {{"longitude", grid.lonSpacing, g.nc, g.xmin, g.xmax},
               {"latitude", grid.latSpacing, g.nr, g.ymin, g.ymax}};
  // The exact spacing is checked against the edges already narrowed to 32 bits. Near 100 degrees
  // neighbouring 32-bit reals lie about 0.0000076 apart, so columns 0.000001 degrees apart would
  // fall on the same value. Longitude is tested first and is the one named when both fail.
  for (const auto& s : steps) {
    if (const std::string why = CollapsedSpacing(s.exact, s.nodes, s.first, s.last, true);
        !why.empty()) {
      throw UsageError("PAIR: the " + std::string(s.what) + " spacing of sub-grid " +
                       QuotedBytes(grid.name) + " of '" + set.name + "', " + ShortestText(s.exact) +
                       " degrees, is " + why);
    }
  }
  return g;
}

std::string InputText(const GridSet& set, std::size_t index) {
  const SubGrid& grid = set.subGrids()[index];
  // Columns come before rows: 5 columns and 3 rows read "5 x 3".
  const std::string counts = std::to_string(grid.columns) + " x " + std::to_string(grid.rows);
  if (set.IsPair()) {
    const InputPair& pair = set.named.pair;
    return PairText(pair.latName, pair.lonName) + " (" + std::string(pair.form->title) + ", " +
           counts + ")";
  }
  const std::string form(GridFileFormTitle(set.file->facts().form));
  // A text input's one grid has no name.
  if (grid.name.empty()) return set.name + " (" + form + ", " + counts + ")";
  return set.name + " (" + form + " sub-grid " + QuotedBytes(grid.name) + ", " + counts + ")";
}

std::string FormText(const GridSet& set) {
  if (set.IsPair()) return std::string(set.named.pair.form->title);
  const GridFileFacts& facts = set.file->facts();
  std::string text = std::string(GridFileFormTitle(facts.form));
  // The byte order is said only where the facts hold an NTv2 overview; other forms go straight to
  // the count of sub-grids.
  if (facts.ntv2) {
    text += facts.ntv2->bigEndian ? ", big-endian" : ", little-endian";
  }
  const std::size_t n = facts.subGrids.size();
  return text + ", " + std::to_string(n) + " sub-grid" + (n == 1 ? "" : "s");
}

SubGridFacts StoredFacts(const GridSet& set, std::size_t index) {
  if (!set.IsPair()) return set.file->facts().subGrids[index];
  const GridGeometry& g = set.named.pair.geometry;
  SubGridFacts facts;
  facts.unit = AngleUnit::kDegrees;
  // Filled by position: first and last latitude, first and last longitude, then the two spacings,
  // latitude before longitude. Nodes are numbered from 1, so with ymin 40, dy 0.5 and 5 rows the
  // last latitude is 40 + 4 x 0.5 = 42. It is worked out from the step instead of taken from the
  // header's 32-bit ymax.
  facts.extent = {LatticePosition(g.ymin, g.dy, 1), LatticePosition(g.ymin, g.dy, g.nr),
                  LatticePosition(g.xmin, g.dx, 1), LatticePosition(g.xmin, g.dx, g.nc),
                  static_cast<double>(g.dy),        static_cast<double>(g.dx)};
  facts.rows = g.nr;
  facts.columns = g.nc;
  return facts;
}

InputPair PairView(const GridSet& set, std::size_t index) {
  if (set.IsPair()) return set.named.pair;
  InputPair pair;
  pair.latName = set.name;
  // This can throw UsageError, so a sub-grid that 32 bits do not hold is refused before a picture
  // is begun.
  pair.geometry = TervalGeometry(set, index);
  // The picture's title names the file and its sub-grid (a text input's has no name).
  const std::string& subName = set.subGrids()[index].name;
  pair.identification =
      MakeFixedText<56>(std::filesystem::path(set.name).filename().string() + " (" +
                        std::string(GridFileFormTitle(set.file->facts().form)) +
                        (subName.empty() ? std::string() : " sub-grid '" + subName + "'") + ")");
  pair.latIdentification = pair.identification;
  // The view shares ownership of the grids and stays usable after `set` is gone; `subGrid` says
  // which of them its rows come from.
  pair.input = set.grids;
  pair.subGrid = index;
  return pair;
}

void WriteReport(Channels& channels, const GridSet& set, std::size_t index, const GridGeometry& g,
                 const std::string& name, const ShiftStatistics& whole) {
  TextOutputFile& report = channels[channels.units().outLat].CreateTextOutput(name);
  if (set.IsPair()) {
    const InputPair& pair = set.named.pair;
    WriteReportOpening(report, g, *pair.form, pair.latName, pair.lonName, pair.identification,
                       pair.software);
  } else {
    // Both layouts are static, so each is built once, at the first report that needs it. The
    // values given to WriteRecords must follow the order of the A and I5 items: three texts and
    // two counts here, two texts and two counts in the unnamed one.
    static const Layout opening(
        "(/, \" File '\", A, \"' is \", A, \", sub-grid '\", A, \"'.\","
        " /, /, \" Number of columns =\", I5, \"    Number of rows =\", I5)");
    // A text input's one grid has no name to say.
    static const Layout unnamedOpening(
        "(/, \" File '\", A, \"' is \", A, \".\","
        " /, /, \" Number of columns =\", I5, \"    Number of rows =\", I5)");
    const std::string form(GridFileFormTitle(set.file->facts().form));
    const std::string& subName = set.subGrids()[index].name;
    if (subName.empty()) {
      WriteRecords(report, unnamedOpening,
                   {std::string_view(set.name), std::string_view(form), g.nc, g.nr});
    } else {
      WriteRecords(report, opening,
                   {std::string_view(set.name), std::string_view(form), std::string_view(subName),
                    g.nc, g.nr});
    }
    WriteReportExtent(report, g);
  }
  // The table is the same for every form; only the opening above it differs.
  WriteShiftStatisticsTable(report, whole);
}

}  // namespace kestov::cli
