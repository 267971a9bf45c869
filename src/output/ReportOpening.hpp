// The opening part of the information report: the files read and their form, the header's
// identification fields, the grid's size, and its latitude and longitude extent and spacing.
#pragma once

#include <cstdint>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "input/GridGeometry.hpp"
#include "io/FixedText.hpp"
#include "textrec/Records.hpp"

namespace kestov {

// The extent records of the report of a grid file's sub-grid: its latitude and longitude edges
// and spacings, longitudes west-positive, the east edge first. A field that F8.0 (edges) or
// F9.5 (spacings) writes as its own 32-bit value stays that classic field; any other is the
// shortest text that reads back as that value (the outer nodes' own positions, never the whole
// degrees around them), and a line then says the signs of the two axes.
void WriteReportExtent(RecordSink& report, const GridGeometry& geometry);

// Writes the eleven opening records of a pair's report, as the dialogue has always written them
// (F8.0 edges, F9.5 spacings, whatever the edges are): the input files as named (`latName`,
// `lonName`) and their form, the header texts, the counts, and the extents and spacings, with
// longitudes shown west-positive, the east edge first. A failed write ends the run.
void WriteReportOpening(RecordSink& report, const GridGeometry& geometry, const InputFormRow& form,
                        std::string_view latName, std::string_view lonName,
                        const Identification& identification, const Software& software);

}  // namespace kestov
