// The graphics grid file ("DSAA" text grid): five header lines, then one line per grid row,
// south to north, each value an F12.6 field with nothing between the fields.
#pragma once

#include <cstdint>
#include <span>

#include "textrec/Records.hpp"

namespace kestov {

// The five header lines: "DSAA"; columns and rows (2I12); west and east edge (2F12.4); south
// and north edge (2F12.4); the smallest and largest value of this file (2F12.4). Edges in
// degrees, longitudes east-positive.
void WriteGraphicsHeader(RecordSink& file, std::int32_t columns, std::int32_t rows, float west,
                         float east, float south, float north, float zmin, float zmax);

// One row as one line of 12 x values.size() characters, whatever the number of values.
void WriteGraphicsRow(RecordSink& file, std::span<const float> values);

}  // namespace kestov
