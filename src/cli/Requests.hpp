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
#include "window/ExtractionWindow.hpp"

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

// "S,N,W,E": four decimal degrees, each with a sign or followed by a hemisphere letter (N or S
// for the latitudes, E or W for the longitudes): "30.5N,40.5N,90.75W,80.25W".
WindowLimits ParseWindow(std::string_view text);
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

// The window of the output kind: the limits checked, moved out and clipped as the dialogue does
// (all of the grid when `limits` is empty).
ExtractionWindow WindowFor(const GridGeometry& geometry, const OutputKindRow& kind,
                           const std::optional<WindowLimits>& limits);

// The windows of the commands, for a pair and for a grid file alike. info's and plot's are
// rounded out to whole degrees and clipped, as for graphics; info without --window shows the
// whole grid. convert's is its kind's, except that a report covers the whole grid.
ExtractionWindow InfoWindow(const GridGeometry& geometry,
                            const std::optional<WindowLimits>& limits);
ExtractionWindow PlotWindow(const GridGeometry& geometry,
                            const std::optional<WindowLimits>& limits);
ExtractionWindow ConvertWindow(const GridGeometry& geometry, const OutputKindRow& kind,
                               const std::optional<WindowLimits>& limits);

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
                      ShiftUnits units);

}  // namespace kestov::cli
