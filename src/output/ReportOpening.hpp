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

// Writes the eleven opening records to the report: the input files as named (`latName`,
// `lonName`) and their form, the header texts, the counts, and the extents and spacings, with
// longitudes shown west-positive, the east edge first. A failed write ends the run.
void WriteReportOpening(RecordSink& report, const GridGeometry& geometry, const InputFormRow& form,
                        std::string_view latName, std::string_view lonName,
                        const Identification& identification, const Software& software);

}  // namespace kestov
