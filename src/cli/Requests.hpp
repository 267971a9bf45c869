// The command line's requests turned into the values the dialogue produces (input pair, output
// kind, names, window), through the same decisions. Every refusal is a UsageError: one line
// naming the option and the reason, exit status 2, nothing written.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "picture/PlotPair.hpp"
#include "picture/SubGridRaster.hpp"
#include "window/ExtractionWindow.hpp"
#include "window/WindowRule.hpp"

namespace kestov::cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The refusal of a pair whose two headers disagree (kestov check tells it from the others).
class HeadersDisagree : public UsageError {
 public:
  using UsageError::UsageError;
};

// A window as typed: south, north, west, east in decimal degrees, longitudes east-positive.
struct WindowLimits {
  float south = 0, north = 0, west = 0, east = 0;
  bool operator==(const WindowLimits&) const = default;
};

// The same limits in 64 bits, as a 64-bit lattice's nodes are compared with them.
struct WindowDegrees {
  double south = 0, north = 0, west = 0, east = 0;
};

// "S,N,W,E": four decimal degrees, each with a sign or followed by a hemisphere letter (N or S
// for the latitudes, E or W for the longitudes): "30.5N,40.5N,90.75W,80.25W".
// A number beyond 360 degrees is refused with the hint that it looks like seconds of arc.
WindowLimits ParseWindow(std::string_view text);
WindowDegrees ParseWindowDegrees(std::string_view text);
// The check of --window as it is given: "an empty window" for '', which is refused rather than
// taken as no window; empty for any other text (ParseWindow judges it).
std::string EmptyWindowProblem(const std::string& text);

struct NamedPair {
  InputPair pair;
  std::string basename;  // PAIR without its extension
};

// The input named by PAIR (a basename, or a path ending in one of the extensions of a form) in
// the form whose word --from gives (empty: the form whose files are present), opened and
// checked by its row's reader.
NamedPair OpenPairNamed(Channels& channels, const std::string& pair, const std::string& from);
// The same on two channels of the caller's.
NamedPair OpenPairNamed(Channel& lat, Channel& lon, const std::string& pair,
                        const std::string& from);

// A command's window: the rows and columns it takes (with their nodes' 32-bit positions), the
// edges of those nodes as the summary line prints them, and what was clipped.
struct CommandWindow {
  ExtractionWindow window;
  std::string edges;  // "47 N..48.5 N, 6 E..10 E": the outer nodes taken
  std::string note;   // "; --window clipped to the grid: south 46 N to 47 N", or empty
};

// The window of the output kind by the whole-degree rule (window/WindowRule.hpp): the limits
// clipped to the grid (refused only where they share no node with it), checked, moved out and
// clipped as the dialogue does (all of the grid when `limits` is empty).
CommandWindow WindowFor(const GridGeometry& geometry, const OutputKindRow& kind,
                        const std::optional<WindowLimits>& limits);

// The grid a window is taken on: the sub-grid's 64-bit lattice and its 32-bit TERVAL view.
struct WindowGrid {
  const SubGrid& lattice;
  const GridGeometry& geometry;
  bool float32 = false;  // a TERVAL pair: its nodes are its header's 32-bit positions
};

// The window of --window `text` (empty: the whole grid) for `use` on `grid`, by the rule of
// that use (window/WindowRule.hpp); `kind` is convert's output kind. A window of covering nodes
// of an output whose readers interpolate (kind->minNodes) needs that many nodes each way.
CommandWindow CommandWindowFor(const WindowGrid& grid, WindowUse use, const OutputKindRow* kind,
                               const std::string& text);

// The window of a picture of a whole set: of each sub-grid, in set order, the nodes that cover
// --window `text` (empty: all of them), a sub-grid that shares no node with it left out. Refused
// (UsageError) when no sub-grid shares a node with it, or when its limits are not in order.
struct SetWindow {
  std::vector<SubGridPart> parts;
  std::string edges;  // the outermost nodes taken, in their own shortest form
  std::string note;   // "; --window clipped to the set: ...", or empty
};
SetWindow SetWindowFor(std::span<const SubGrid> subGrids, const std::string& text);

// The output files of -o BASENAME; refuses a basename ending in "/" and names that would
// replace the input pair.
struct OutputFileNames {
  std::string lat;
  std::string lon;  // empty for an output of one file
};
OutputFileNames OutputNamesFor(const OutputKindRow& kind, ShiftUnits units,
                               const std::string& basename, const NamedPair& input);

// -o of convert takes a basename; one that ends in one of the output's own extensions is taken
// without it ("my.gsb" for NTv2 gives "my", "g.log" for graphics in seconds gives "g").
std::string WithoutOwnExtension(const std::string& given, PairExtensions extensions);
// The basename of -o `given` for an output of `extensions`, without its own extension; refuses
// (UsageError) a name of a folder and one that is nothing but the extension. Depends on no file.
std::string OutputBasename(const std::string& given, PairExtensions extensions);

// A picture's name (-o of plot, --plot of diff) ends in ".png" or ".svg" (either case), which
// chooses the format; a name without an extension gets ".png". Any other ending is refused,
// naming `option`.
struct PictureName {
  std::string name;
  PlotFormat format = PlotFormat::kPng;
};
PictureName PictureNameFor(const std::string& given, const std::string& option = "-o");

// Refuses a --width below the smallest at which the picture's labels fit, naming the smallest.
void RequirePlotWidth(int width, const InputPair& pair, const ExtractionWindow& window,
                      ShiftUnits units, std::string_view edges = {}, std::string_view title = {});
void RequirePlotWidth(int width, const PlotContent& content);
// The same for a picture whose smallest width is `smallest` (kLargestPlotWidth + 1: none).
void RequirePictureWidth(int width, int smallest);

}  // namespace kestov::cli
