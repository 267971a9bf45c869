// The command line's one way in: an input named on the command line opened as a grid set (a
// TERVAL pair as a set of one grid, an NTv2 or GeoTIFF file as the set of its sub-grids), the
// one choice of the sub-grids a command works on, and what the commands say of a set: its
// name in summaries, the 32-bit view a TERVAL output takes, the report's opening.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/Requests.hpp"
#include "gridfiles/GridFileRows.hpp"
#include "gridfiles/GridInput.hpp"
#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "stats/ShiftStatistics.hpp"

namespace CLI {
class App;
}

namespace kestov::cli {

// How a text input of node values is laid out (--from text): --columns and
// --longitude-positive as given, empty when not.
struct TextInputOptions {
  std::string columns;
  std::string longitudePositive;  // "east" or "west"
};

// The words --from takes: the pair forms' and "text".
std::vector<std::string> FromWords();

// Declares --from (its help naming what it chooses), --columns and --longitude-positive.
void AddFromOptions(CLI::App& command, std::string& from, TextInputOptions& text);

// An opened input. A pair's files stay on the two channels it was opened on; a grid file is
// held by its set.
struct GridSet {
  std::string name;                   // as given on the command line
  NamedPair named;                    // a pair: its form, files and header texts; else empty
  std::shared_ptr<GridFileSet> file;  // a grid file's set; null for a pair
  std::shared_ptr<GridInput> grids;   // the set, whatever its form
  // Said on stderr by the command (whatever --quiet): a name whose extension is that of
  // another form than the file's first bytes.
  std::string note;
  bool IsPair() const { return file == nullptr; }
  std::span<const SubGrid> subGrids() const { return grids->subGrids(); }
};

// True when `name` names an existing file that is not one of a pair by its extension: its first
// bytes then decide what it is (a file that is neither form is refused when it is opened).
bool NamesGridFile(const std::string& name);

// Refuses (UsageError) --columns or --longitude-positive without --from text, and --from text
// without both or with --columns that are not a layout of node values.
void CheckTextInputOptions(const std::string& from, const TextInputOptions& text);

// Where one --from serves several inputs (assemble, check): true when `from` is "text" and
// `name` is a file that is neither one of a pair by its extension nor a grid file by its first
// bytes (NTv2, TIFF), so that it is read as node values from text.
bool ReadsAsText(const std::string& name, const std::string& from);

// Opens the input `name`: a grid file by its first bytes, otherwise the pair named by it (a
// basename or a path with the extension of a form) in the form `from` gives (empty: the form
// whose files are present), on `lat` and `lon`. Refusals (UsageError) name the argument
// `which` ("PAIR", or "A" and "B" of diff); a --from or a `subgrid` that
// the input cannot take is refused before anything is opened. A grid file that cannot be opened
// or read, or whose headers are refused, ends the run (exit status 1) naming the file.
// `from` "text": `name` is a file of node values laid out as `text` says (both of its options
// needed, refused otherwise); a line that is refused ends the run naming the file and the line.
GridSet OpenGridSet(Channel& lat, Channel& lon, const std::string& name, const std::string& from,
                    const std::string& subgrid, const char* which = "PAIR",
                    const TextInputOptions& text = {});

// One of several inputs under one --from (assemble's, diff's A and B): node values from text
// where ReadsAsText says so (laid out as `text` says), a pair in the form --from gives where it
// names a pair form, and otherwise a grid file by its first bytes or a pair of either form;
// opened as OpenGridSet opens it, refusals naming `which`.
GridSet OpenOneOfSeveral(Channel& lat, Channel& lon, const std::string& name,
                         const std::string& from, const TextInputOptions& text, const char* which);

// Writes the set's note, if it has one, as one line on `err`.
void SayNote(const GridSet& set, std::ostream& err);

// "; <what the values are>" for a summary line, when the form says anything of its values
// (the older forms' rounding, a text grid's digits); empty otherwise.
std::string ValuesClause(const GridSet& set);

// The sub-grids a command works on. `subgrid` is --subgrid (empty when not given): the
// sub-grid of exactly that name, else the one whose name matches without regard to case when
// only one does. Without it: the only sub-grid, or every sub-grid when `whole` is true. A
// command that needs one sub-grid of several is refused naming `need` ("--window", "plot",
// "--to binary"); a name that matches none (or several without regard to case) is refused
// listing the names. The same refusals for every command.
std::vector<std::size_t> SelectSubGrids(const GridSet& set, const std::string& subgrid,
                                        const std::string& need, bool whole = false);
std::size_t SelectSubGrid(const GridSet& set, const std::string& subgrid, const std::string& need);
// Whether plot draws the whole set (several sub-grids and no --subgrid `subgrid`) rather than
// the one sub-grid SelectSubGrid gives.
bool PlotsWholeSet(const GridSet& set, const std::string& subgrid);
// The title of a picture of a whole grid file: "nested.gsb (NTv2, 3 sub-grids)".
std::string WholeSetTitle(const GridSet& set);

// Sub-grid `index` as a TERVAL header holds it (NarrowToTerval); refuses (UsageError) one whose
// counts or edges 32 bits do not hold.
GridGeometry TervalGeometry(const GridSet& set, std::size_t index);

// How summaries name the set and its sub-grid: "kerno.las/.los (binary, 61 x 41)",
// "n.gsb (NTv2 sub-grid 'CHILD1', 5 x 5)".
std::string InputText(const GridSet& set, std::size_t index);
// "NTv2, little-endian, 2 sub-grids"; for a pair its form's title.
std::string FormText(const GridSet& set);

// Sub-grid `index` as its header holds it, what the exports write from: a grid file's record in
// its own unit, a pair's 32-bit header widened exactly to degrees (far edges in 64 bits), no
// name of its own.
SubGridFacts StoredFacts(const GridSet& set, std::size_t index);

// The set's sub-grid `index` as the TERVAL procedures read an input pair (the picture): the
// 32-bit geometry, the texts of a title, and its rows.
InputPair PairView(const GridSet& set, std::size_t index);

// The information report of sub-grid `index`: its opening, then the statistics table.
void WriteReport(Channels& channels, const GridSet& set, std::size_t index, const GridGeometry& g,
                 const std::string& name, const ShiftStatistics& whole);

}  // namespace kestov::cli
