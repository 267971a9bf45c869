// The options of the GeoTIFF export, checked as a whole before any file is opened and completed
// with their defaults once the pair is open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Requests.hpp"
#include "output/WindowWriters.hpp"

namespace CLI {
class App;
}  // namespace CLI

namespace kestov::cli {

// Refuses (UsageError) a GeoTIFF text or --target-crs given for an output whose row does not
// take them (kTiffTextOption), a text that is not printable UTF-8, a CRS code that PROJ's
// database does not hold as a geographic 2D CRS, a date of --created or --updated, a
// --subgrid-name or an --identification for an output that does not hold it or that it does not
// fit, and a SOURCE_DATE_EPOCH (`sourceDateEpoch`, null when unset) that is not a whole number
// of seconds since 1970. For an output that takes them fills in the CRS names and the DateTime,
// and for an NTv2 output the date of CREATED and UPDATED: that of SOURCE_DATE_EPOCH when set,
// else `now` (seconds since 1970, UTC).
void CheckExportOptions(const OutputKindRow& output, ExportOptions& options,
                        const char* sourceDateEpoch, std::int64_t now);

// The description where none was given (the pair's identification and what the grid does) and
// the grid's name (the output file's name without its folder and extension).
void CompleteExportOptions(ExportOptions& options, const NamedPair& input,
                           std::string_view outputName);

// The description of a grid file's GeoTIFF export where none was given: the input file's name
// (without its folder) and what the grid does. Each sub-grid takes its own grid_name.
void CompleteGridFileExportOptions(ExportOptions& options, std::string_view inputName);

// What is said (lines of "kestov: warning: ...") where a CRS given (--source-crs,
// --target-crs) lies on an ellipsoid whose semi-axes differ by more than a millimetre from
// those the input (`inputName`) states for that side (`source`, `target`: SourceCrsOf,
// TargetCrsOf); empty where none does. The output states the given CRS all the same.
std::string EllipsoidWarnings(const ExportOptions& options, const std::optional<StatedCrs>& source,
                              const std::optional<StatedCrs>& target, std::string_view inputName);

// The TIFF form of a time in seconds since 1970, UTC: "YYYY:MM:DD HH:MM:SS"; empty when the
// year would not have four digits.
std::string TiffDateTime(std::int64_t seconds);

// Why `text` cannot be an NTv2 CREATED or UPDATED date as KESTOV writes them: "YYYYMMDD", the
// 8 digits of a day of the Gregorian calendar from the year 1000; empty when it can.
std::string Ntv2DateProblem(std::string_view text);

// Why `name` cannot name a sub-grid of `output`: printable ASCII without blanks, and at most the
// 8 bytes of a name field in an NTv2 file; empty when it can.
std::string SubGridNameProblem(std::string_view name, const OutputKindRow& output);

// Why `text` cannot be the identification of a TERVAL header: the 56 bytes of its field, of
// printable ASCII (the ASCII transfer form reads it as the first 56 characters of a line); empty
// when it can.
std::string IdentificationProblem(std::string_view text);

// The code of "EPSG:N" (the authority in either case), when N is one that a GeoTIFF key holds
// as an EPSG code: 1 to 32766 (32767 means user-defined, higher codes are private).
std::optional<int> EpsgCode(std::string_view text);
// The check of a value of --source-crs or --target-crs: empty, or why it is refused.
std::string CheckEpsgCode(const std::string& value);

// --source-crs and --target-crs (EPSG:N, checked as they are parsed; `sourceDefault` says
// what the output states without them), and NTv2's --created and --updated, as convert and
// assemble take them. ApplyCrsOptions puts the codes given into `exports`.
void AddCrsAndDateOptions(CLI::App& command, std::string& sourceCrs, std::string& targetCrs,
                          ExportOptions& exports, const std::string& sourceDefault);
void ApplyCrsOptions(const std::string& sourceCrs, const std::string& targetCrs,
                     ExportOptions& exports);

}  // namespace kestov::cli
