/*
 * Joins the dialogue's output rows with the export rows held here into one table, and looks up
 * single rows by form or kind. Both lookups search the spans that the two table functions return,
 * so a row added to a table needs no change in them.
 */
#include "cli/Tables.hpp"

#include <cstdlib>
#include <vector>

#include "exports/ExportWriters.hpp"
#include "exports/GgxfWriter.hpp"
#include "input/InputForms.hpp"
#include "output/OutputKinds.hpp"

namespace kestov::cli {
namespace {

// The columns of output/OutputKinds.cpp.
// clang-format off
constexpr OutputKindRow kExports[] = {
    {OutputKind::kNtv2, 0, "ntv2", "NTv2", "",
     {".gsb", ""}, {".gsb", ""}, std::nullopt,
     false, false, true, false, 1, 2, kUnlimitedCount,
     false, kWindowOption | kDatumsOption | kCrsOption, ValuesHeld::kEvery, &CreateNtv2Writer,
     true},
    {OutputKind::kGeoTiff, 0, "geotiff", "GeoTIFF", "",
     {".tif", ""}, {".tif", ""}, std::nullopt,
     false, false, true, false, 1, 2, kUnlimitedCount,
     false, kWindowOption | kCrsOption | kTiffTextOption | kAccuracyUnitOption, ValuesHeld::kEvery,
     &CreateGeoTiffWriter,
     true},
    {OutputKind::kGgxf, 0, "ggxf", "GGXF", "",
     {".ggxf", ""}, {".ggxf", ""}, std::nullopt,
     false, false, true, false, 1, 2, kUnlimitedCount,
     false, kWindowOption | kCrsOption | kTiffTextOption | kGgxfTextOption, ValuesHeld::kEvery,
     &CreateGgxfWriter,
     true},
};
// clang-format on

}  // namespace

std::span<const InputFormRow> CommandLineForms() { return PairForms(); }

std::span<const OutputKindRow> CommandLineOutputs() {
  // Built on the first call and kept until the program ends, because the returned span points into
  // this vector; a local one would leave callers with a dangling span.
  static const std::vector<OutputKindRow> rows = [] {
    std::vector<OutputKindRow> all(DialogueOutputs().begin(), DialogueOutputs().end());
    // Appending keeps the dialogue's rows at their own indices: after n of them, NTv2 is at n,
    // GeoTIFF at n + 1 and GGXF at n + 2.
    all.insert(all.end(), std::begin(kExports), std::end(kExports));
    return all;
  }();
  return rows;
}

const InputFormRow& CommandLineForm(InputForm form) {
  const InputFormRow* row = FormRow(CommandLineForms(), form);
  // Abort cannot be caught as a UsageError can, so a form without a row must be refused before
  // this call.
  if (row == nullptr) std::abort();
  return *row;
}

const OutputKindRow& CommandLineOutput(OutputKind kind) {
  const OutputKindRow* row = OutputRow(CommandLineOutputs(), kind);
  if (row == nullptr) std::abort();
  return *row;
}

}  // namespace kestov::cli
