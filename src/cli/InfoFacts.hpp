// What info shows of a grid file's headers beyond its lattices, in text and in JSON: an NTv2
// file's overview (version, systems and their ellipsoids, named where PROJ's database holds
// their axes) and each sub-grid's dates, a GeoTIFF image's metadata items and descriptive tags,
// a GGXF file's header; and the statistics of a window's accuracies.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "gridfiles/ShiftGridFile.hpp"
#include "stats/ShiftStatistics.hpp"

namespace kestov::cli {

// The NTv2 overview's lines, each labelled with its record ("VERSION:", "SYSTEM_F:", ...), the
// ellipsoid named where one of PROJ's database has its axes (EllipsoidOfAxes).
void WriteNtv2OverviewText(std::ostream& text, const Ntv2Overview& overview);
// The "ntv2" object of info --json: version, systemFrom, systemTo, the labels of those records
// (systemFromLabel, systemToLabel), ellipsoidFrom, ellipsoidTo ({major, minor, name}: name null
// where none is known).
nlohmann::json Ntv2OverviewJson(const Ntv2Overview& overview);

// A sub-grid's own header lines: NTv2 CREATED and UPDATED; a GeoTIFF image's metadata items,
// its samples (DESCRIPTION, UNITTYPE and their other items) and its descriptive TIFF tags.
void WriteSubGridHeaderText(std::ostream& text, GridFileForm form, const SubGridFacts& grid);
// The same into the sub-grid's object of info --json: "created" and "updated" (NTv2),
// "geotiff" ({metadata, samples, tiffTags}).
void AddSubGridHeaderJson(nlohmann::json& j, GridFileForm form, const SubGridFacts& grid);

// The "ggxf" object of info --json: the header attributes the file holds (empty ones left out).
nlohmann::json GgxfHeaderJson(const GgxfHeader& header);

// The lines of the accuracies' statistics (in `unit`, the file's; none: not stated): minimum,
// maximum, mean and root mean square of each component, and the count of unknown values.
void WriteAccuracyStatisticsText(std::ostream& text, const AccuracyStatistics& statistics,
                                 const std::string& unit);
// The "accuracyStatistics" object of info --json: latitude and longitude, each {nodes,
// unknownNodes, minimum, maximum, mean, rms} (null where no value is known).
nlohmann::json AccuracyStatisticsJson(const AccuracyStatistics& statistics);

}  // namespace kestov::cli
