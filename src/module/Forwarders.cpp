// The program's side of the module: the module is loaded at the first call of one of its entry
// points, found beside the program (or, installed, in the library folder beside the program's
// folder), checked, and each call is passed on through its table.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "exports/ExportWriters.hpp"
#include "exports/GgxfWriter.hpp"
#include "gridfiles/GeoTiffReader.hpp"
#include "gridfiles/GgxfReader.hpp"
#include "io/Fatal.hpp"
#include "module/LibraryModule.hpp"
#include "module/ModuleFile.hpp"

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

[[noreturn]] void RefuseModule(const fs::path& place, std::string_view why) {
  FatalIoError("loading the module", FileLabel(place.string()), why);
}

// A table from another build: its header differs from this build's.
std::string OtherBuild(const LibraryTableHeader& header) {
  char text[160];
  std::snprintf(text, sizeof text,
                "it comes from another build of KESTOV (its table is version %016llx of %llu "
                "bytes, this program's %016llx of %llu)",
                static_cast<unsigned long long>(header.version),
                static_cast<unsigned long long>(header.size),
                static_cast<unsigned long long>(kLibraryTableHeader.version),
                static_cast<unsigned long long>(kLibraryTableHeader.size));
  return text;
}

// A module that is missing, cut short, from another build or cannot be loaded ends the run,
// naming it; nothing in its table is called then.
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
  if (const std::string problem = ModuleFileProblem(place.string()); !problem.empty()) {
    RefuseModule(place, problem);
  }
  void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    RefuseModule(place, why != nullptr ? why : "");
  }
  using Table = const LibraryEntryPoints* (*)();
  const auto table = reinterpret_cast<Table>(dlsym(module, kLibraryEntryPointsFunction));
  if (table == nullptr) {
    RefuseModule(place, std::string("it has no ") + kLibraryEntryPointsFunction);
  }
  const LibraryEntryPoints* points = table();
  if (points == nullptr) RefuseModule(place, "it hands out no table");
  if (points->header.version != kLibraryTableHeader.version ||
      points->header.size != kLibraryTableHeader.size) {
    RefuseModule(place, OtherBuild(points->header));
  }
  return points;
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

std::string EllipsoidOfAxes(double major, double minor) {
  return Module().ellipsoidOfAxes(major, minor);
}

OpenedGridFile OpenGgxfFile(std::unique_ptr<ByteSource> bytes) {
  return Module().openGgxfFile(std::move(bytes));
}

std::unique_ptr<WindowWriter> CreateGgxfWriter(Channels& channels, const WindowOutput& output) {
  return Module().createGgxfWriter(channels, output);
}

PlotLayout ComputePlotLayout(const PlotContent& content, int width) {
  return Module().computePlotLayout(content, width);
}

int SmallestPlotWidth(const PlotContent& content) { return Module().smallestPlotWidth(content); }

void DrawPlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
              const PlotColouring& colouring, PlotFormat format, std::string_view name) {
  Module().drawPlot(output, layout, panels, colouring, format, name);
}

MeasureText PlotTextMeasure() { return Module().plotTextMeasure(); }

void DrawVectorPlot(Channel& output, const VectorLayout& layout, const PanelPixels (&panels)[2],
                    PlotFormat format, std::string_view name) {
  Module().drawVectorPlot(output, layout, panels, format, name);
}

}  // namespace kestov
