// kestov info, convert and plot on an NTv2 or PROJ GeoTIFF file: its sub-grids listed, one
// chosen by --subgrid, and every output written from it through the same procedures as from a
// pair (the TERVAL layouts with their limits and 32-bit headers), or, for the NTv2 and GeoTIFF
// exports, in the input's own 64-bit positions with every sub-grid and its parent.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/Requests.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "output/WindowWriters.hpp"

namespace kestov::cli {

// Opens a grid file of any form it is by its first bytes; one that cannot be opened or read, or
// whose headers are refused, ends the run (exit status 1) with the one message naming the file
// and the field. A name whose extension says another form gets a one-line note on `err`.
std::unique_ptr<ShiftGridFile> OpenGridFile(const std::string& name, std::ostream& err);

// True when PAIR names an existing file that is not one of a pair by its extension: its first
// bytes then decide what it is (a file that is neither form is refused when it is opened).
bool NamesGridFile(const std::string& pair);

struct GridFileRequest {
  std::string file;
  std::string subgrid;  // --subgrid NAME, empty when not given
  std::optional<WindowLimits> limits;
  bool quiet = false;
  unsigned threads = 0;  // --threads N of convert; 0: every processor the process may use
};

int GridFileInfo(const GridFileRequest& request, const std::string& reportName, bool json,
                 std::ostream& out, std::ostream& err);
int GridFileConvert(const GridFileRequest& request, const OutputKindRow& kind,
                    const std::string& basename, ShiftUnits units, const ExportOptions& options,
                    std::ostream& err);
int GridFilePlot(const GridFileRequest& request, const std::string& outputName, ShiftUnits units,
                 int width, std::ostream& err);

}  // namespace kestov::cli
