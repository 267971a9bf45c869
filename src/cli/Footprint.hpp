// The footprint of a grid set for a catalogue: a GeoJSON FeatureCollection with one feature per
// sub-grid, the rectangle of its outer nodes (a MultiPolygon of two where it crosses 180
// degrees, longitudes within -180..180), and its name, parent, spacings and node counts as
// properties.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "gridfiles/GridInput.hpp"

namespace kestov::cli {

// The GeoJSON text. A sub-grid without a name (a pair, a text input) is named `unnamed`.
std::string FootprintGeoJson(std::span<const SubGrid> subGrids, std::string_view unnamed);

// Writes it to `name` through the output path of every file (a failure ends the run).
void WriteFootprint(const std::string& name, std::span<const SubGrid> subGrids,
                    std::string_view unnamed);

}  // namespace kestov::cli
