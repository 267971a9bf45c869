// The program's side of the module: the module is loaded at the first call of one of its entry
// points, found beside the program (or, installed, in the library folder beside the program's
// folder), and each call is passed on through its table.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "exports/ExportWriters.hpp"
#include "gridfiles/GeoTiffReader.hpp"
#include "io/Fatal.hpp"
#include "module/LibraryModule.hpp"

#ifndef KESTOV_INSTALLED_MODULE
#define KESTOV_INSTALLED_MODULE "../lib/kestov"
#endif

namespace kestov {
namespace {

namespace fs = std::filesystem;

// Where the module may stand: beside the program, then where it is installed.
std::vector<fs::path> ModulePlaces() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path folder = error ? fs::path(".") : program.parent_path();
  return {folder / kLibraryModuleName, folder / KESTOV_INSTALLED_MODULE / kLibraryModuleName};
}

// A module that is missing or cannot be loaded ends the run, naming it.
const LibraryEntryPoints* LoadModule() {
  const std::vector<fs::path> places = ModulePlaces();
  fs::path place = places.front();
  for (const fs::path& candidate : places) {
    std::error_code error;
    if (fs::exists(candidate, error)) {
      place = candidate;
      break;
    }
  }
  void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    FatalIoError("loading the module", FileLabel(place.string()), why != nullptr ? why : "");
  }
  using Table = const LibraryEntryPoints* (*)();
  const auto table = reinterpret_cast<Table>(dlsym(module, kLibraryEntryPointsFunction));
  if (table == nullptr) {
    FatalIoError("loading the module", FileLabel(place.string()),
                 std::string("it has no ") + kLibraryEntryPointsFunction);
  }
  return table();
}

const LibraryEntryPoints& Module() {
  static const LibraryEntryPoints* const points = LoadModule();
  return *points;
}

}  // namespace

OpenedGridFile OpenGeoTiffFile(std::unique_ptr<ByteSource> bytes) {
  return Module().openGeoTiffFile(std::move(bytes));
}

std::unique_ptr<WindowWriter> CreateGeoTiffWriter(Channels& channels, const WindowOutput& output) {
  return Module().createGeoTiffWriter(channels, output);
}

CrsLookUp LookUpEpsgCrs(int code) { return Module().lookUpEpsgCrs(code); }

PlotLayout ComputePlotLayout(const PlotContent& content, int width) {
  return Module().computePlotLayout(content, width);
}

int SmallestPlotWidth(const PlotContent& content) { return Module().smallestPlotWidth(content); }

void DrawPlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
              const PlotColouring& colouring, PlotFormat format, std::string_view name) {
  Module().drawPlot(output, layout, panels, colouring, format, name);
}

}  // namespace kestov
