/*
 * Settles which part of the input grid a run extracts, as edges in degrees together with 1-based
 * node indices. An output that only describes the input gets the full grid before anything is
 * written to the console. For other outputs the two limit dialogues supply edges that are already
 * checked, moved out and clipped, and a blank answer to the summary turns them into node indices.
 * Longitudes stay east-positive here and are negated only for display.
 */
#include "window/ChooseWindow.hpp"

#include "gridfiles/FormsAndKinds.hpp"
#include "io/Console.hpp"
#include "window/LimitEntry.hpp"

namespace kestov {

ExtractionWindow WindowFromEdges(const GridGeometry& geometry, AxisEdges latitudes,
                                 AxisEdges longitudes) {
  ExtractionWindow window;
  window.south = latitudes.low;
  window.north = latitudes.high;
  window.west = longitudes.low;
  window.east = longitudes.high;
  // The degree fields keep the edges as given, while the indices name the nearest nodes, so the
  // two need not coincide. With ymin 29 and dy 0.25, a south edge of 30 lies 4 spacings in and
  // selects row 5.
  window.firstRow = NearestNode(window.south, geometry.ymin, geometry.dy);
  window.lastRow = NearestNode(window.north, geometry.ymin, geometry.dy);
  window.firstColumn = NearestNode(window.west, geometry.xmin, geometry.dx);
  window.lastColumn = NearestNode(window.east, geometry.xmin, geometry.dx);
  return window;
}

ExtractionWindow WholeGridWindow(const GridGeometry& geometry) {
  ExtractionWindow window;
  window.south = geometry.ymin;
  window.north = geometry.ymax;
  window.west = geometry.xmin;
  window.east = geometry.xmax;
  window.firstRow = 1;
  window.lastRow = geometry.nr;
  window.firstColumn = 1;
  window.lastColumn = geometry.nc;
  return window;
}

ExtractionWindow ChooseWindow(Console& console, const GridGeometry& geometry,
                              const OutputKindRow& output) {
  if (output.describesInput) return WholeGridWindow(geometry);

  static const Layout buffered(
      "(\" The extracted TERVAL grids will be automatically\", \" buffered to the next\","
      " /, \" whole degree plus one by KESTOV.  Please enter\", \" the latitude and longitude\","
      " /, \" extremes for your area of interest.  Enter the\", \" values in decimal degrees.\","
      " /, \" If you enter blanks, the extremes from the input\", \" files will be used.\")");
  static const Layout rounded(
      "(\" The extracted TERVAL grids will be automatically\", \" rounded to the next\","
      " /, \" whole degree by KESTOV.  Please enter the\", \" latitude and longitude\","
      " /, \" extremes for your area of interest.  Enter the\", \" values in decimal degrees.\","
      " /, \" If you enter blanks, the extremes from the input\", \" files will be used.\")");
  static const Layout plainSummary(
      "(\" For the output grids;\","
      " /, \" the minimum and maximum latitudes \", \" (+N) are: \", 2F8.0,"
      " /, \" the minimum and maximum longitudes\", \" (+W) are: \", 2F8.0)");
  static const Layout bufferedSummary(
      "(\" For the output grids;\","
      " /, \" the (buffered) minimum and maximum latitudes \", \" (+N) are: \", 2F8.0,"
      " /, \" the (buffered) minimum and maximum longitudes\", \" (+W) are: \", 2F8.0)");
  static const Layout confirmation(
      "(/, \" If these values are OK, hit RETURN to continue.\", \"  Enter any other character\","
      " /, \" to re-enter the minimum and maximum latitudes\", \" and longitudes.\")");
  const bool graphics = !output.buffered;

  WriteFormFeed(console);
  console.Write(graphics ? rounded : buffered);
  for (;;) {
    const AxisEdges latitudes = EnterLatitudeLimits(console, geometry, output);
    const AxisEdges longitudes = EnterLongitudeLimits(console, geometry, output);
    WriteFormFeed(console);
    // Exact comparison works because clipping and blank answers copy the grid's own edge values.
    // When all four match, the summary does not call the edges buffered.
    const bool wholeGrid = longitudes.low == geometry.xmin && longitudes.high == geometry.xmax &&
                           latitudes.low == geometry.ymin && latitudes.high == geometry.ymax;
    // West-positive display reverses the pair: edges held as -92 and -79 are shown as 79, then 92.
    console.Write(graphics || wholeGrid ? plainSummary : bufferedSummary,
                  {latitudes.low, latitudes.high, -longitudes.high, -longitudes.low});
    console.Write(confirmation);
    // Any other answer asks for both pairs again from the start, without repeating the
    // explanation.
    if (console.ReadAnswer() == ' ') return WindowFromEdges(geometry, latitudes, longitudes);
  }
}

}  // namespace kestov
