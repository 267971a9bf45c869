// The opening part of the information report: the files read and their form, the header's
// identification fields, the grid's size, and its latitude and longitude extent and spacing.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "run/FixedText.hpp"
#include "textrec/Records.hpp"

namespace kestov {

// Writes the eleven opening records to the report. `inputKind` is 1 (binary) or -1 (ASCII
// transfer) and picks the input file extensions shown; longitudes are shown west-positive, the
// east edge first. A failed write ends the run.
void WriteReportOpening(RecordSink& report, const GridGeometry& geometry, std::int32_t inputKind,
                        const Basename& basename, const Identification& identification,
                        const Software& software);

}  // namespace kestov
