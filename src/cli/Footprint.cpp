/*
 * Turns the edges and counts of each sub-grid into one GeoJSON feature and writes the collection
 * as text. FootprintGeoJson walks the sub-grids in the order given, and Geometry picks the shape
 * for each from its edges in degrees. WriteFootprint sends the finished text through a Channel of
 * its own.
 */
#include "cli/Footprint.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "io/Channels.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

// A closed ring, counter-clockwise as GeoJSON's exterior rings run.
nlohmann::json Ring(double west, double east, double south, double north) {
  // The first corner is repeated at the end because GeoJSON wants rings closed. The outer array is
  // the polygon's list of rings, so the result also serves as one member of a MultiPolygon.
  return nlohmann::json::array({nlohmann::json::array(
      {nlohmann::json::array({west, south}), nlohmann::json::array({east, south}),
       nlohmann::json::array({east, north}), nlohmann::json::array({west, north}),
       nlohmann::json::array({west, south})})});
}

nlohmann::json Geometry(const SubGrid& g) {
  // The west edge moved by whole turns into -180..180; an east edge beyond 180 then means the
  // grid crosses the antimeridian.
  const double turns = std::floor((g.west + 180.0) / 360.0);
  // Both edges move by the same turns, which keeps the width: 190..200 becomes -170..-160. An
  // extent of 170..190 stays put and is split into 170..180 and -180..-170.
  const double west = g.west - 360.0 * turns;
  const double east = g.east - 360.0 * turns;
  if (east <= 180.0)
    return {{"type", "Polygon"}, {"coordinates", Ring(west, east, g.south, g.north)}};
  return {{"type", "MultiPolygon"},
          {"coordinates", nlohmann::json::array({Ring(west, 180.0, g.south, g.north),
                                                 Ring(-180.0, east - 360.0, g.south, g.north)})}};
}

}  // namespace

std::string FootprintGeoJson(std::span<const SubGrid> subGrids, std::string_view unnamed) {
  nlohmann::json features = nlohmann::json::array();
  for (const SubGrid& g : subGrids) {
    const std::string name = g.name.empty() ? std::string(unnamed) : g.name;
    // Names pass through AsUtf8 because dump throws on a string that is not valid UTF-8.
    features.push_back({{"type", "Feature"},
                        {"properties",
                         {{"name", AsUtf8(name)},
                          {"parent", g.parent.empty() ? nlohmann::json(nullptr)
                                                      : nlohmann::json(AsUtf8(g.parent))},
                          {"lat_spacing", g.latSpacing},
                          {"lon_spacing", g.lonSpacing},
                          {"rows", g.rows},
                          {"columns", g.columns},
                          {"nodes", g.rows * g.columns}}},
                        {"geometry", Geometry(g)}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump(2) + "\n";
}

void WriteFootprint(const std::string& name, std::span<const SubGrid> subGrids,
                    std::string_view unnamed) {
  Channel channel;
  channel.CreateTextOutput(name).PutFormatted(FootprintGeoJson(subGrids, unnamed));
  channel.Close();
}

}  // namespace kestov::cli
