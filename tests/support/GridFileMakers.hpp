// Small NTv2 and PROJ GeoTIFF grid files made by the tests, with every convention the readers
// must take apart: byte orders, several sub-grids, signs, raster types, block layouts, units and
// accuracy samples. Node values are asymmetric in row, column and sub-grid, so that a reversed
// row, column, sign or sub-grid cannot pass.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestov::test {

// The shifts of a smooth field at a position (degrees), seconds of arc: (dlat, dlon
// east-positive). Linear, so that a child's nodes of it meet its parent's bilinear values.
std::pair<double, double> SmoothField(double lat, double lon);

// Node values of SmoothField as text lines "lat lon dlat dlon dlat_acc dlon_acc" (accuracies
// 0.01 and 0.02), from the north-east corner, so that the rows are not in the lattice's order;
// `bump` is added to the latitude shift of the node at (row, column) `bumped` (0-based from the
// south-west).
std::string SmoothNodeLines(double south, double west, double step, int rows, int columns,
                            double bump = 0, std::pair<int, int> bumped = {-1, -1});

// The shift at a node, seconds of arc with longitudes positive WEST; `which` 0 latitude,
// 1 longitude, 2 and 3 their accuracies. Rows from the south, columns from the west, 0-based.
float NodeValue(int subGrid, std::int64_t row, std::int64_t column, int which);

// One sub-grid in NTv2's own terms: seconds of arc, longitudes positive west.
struct Ntv2SubGrid {
  std::string name;
  std::string parent = "NONE";
  double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 0, longInc = 0;
  std::int64_t Rows() const;
  std::int64_t Columns() const;
};

// An NTv2 file of these sub-grids in this order, shifts from NodeValue (sub-grid k takes k).
std::string MakeNtv2(const std::vector<Ntv2SubGrid>& grids, bool bigEndian);
// A parent of 5 rows x 6 columns (60" spacing) and a child of 5 x 5 at 15" inside it.
std::vector<Ntv2SubGrid> ParentAndChild();

// The 8-byte value of record n (0-based) of an NTv2 file, replaced.
void PatchNtv2Integer(std::string& file, std::size_t record, std::int32_t value, bool bigEndian);
void PatchNtv2Real(std::string& file, std::size_t record, double value, bool bigEndian);
void PatchNtv2Text(std::string& file, std::size_t record, const std::string& text);

// One image of a PROJ GeoTIFF.
struct TiffImage {
  std::string gridName;        // grid_name, none when empty
  std::string parentGridName;  // parent_grid_name, none when empty
  std::uint32_t width = 6, height = 5;
  double west = 10, north = 50 + 4.0 / 60;  // the north-west node, degrees
  double dx = 1.0 / 60, dy = 1.0 / 60;
  bool pixelIsArea = false;       // tie point on the corner of the north-west pixel
  bool positiveWest = false;      // positive_value west (the values as NTv2 has them)
  bool degrees = false;           // UNITTYPE degree (values / 3600)
  bool radians = false;           // UNITTYPE radian (values / (648000 / pi)), before degrees
  bool accuracy = false;          // latitude_offset_accuracy, longitude_offset_accuracy
  bool swapSamples = false;       // longitude_offset first, found by DESCRIPTION
  bool describe = true;           // DESCRIPTION items (without them: samples 0 and 1)
  bool tiled = false;             // 16 x 16 tiles, else strips of 2 rows
  bool separate = true;           // PlanarConfiguration separate, else contiguous
  std::uint16_t compression = 1;  // 1 none, 8 DEFLATE, 5 LZW
  std::uint16_t predictor = 1;    // 1 none, 3 floating point
  std::string extraMetadata;      // more <Item> lines
  int subGrid = 0;                // NodeValue's sub-grid
  // Georeferencing tags: false leaves them out; a rotation writes a ModelTransformation instead.
  bool georeferenced = true;
  bool rotated = false;
  std::uint16_t bitsPerSample = 32;
  std::uint16_t sampleFormat = 3;
  std::uint16_t samples = 0;  // 0: as the layout needs
};

// The child of a default image, as the child of ParentAndChild lies in its parent: 5 x 5 nodes
// 15" apart from 10°1' E, 50°2' N, sub-grid 1 of NodeValue.
TiffImage ChildImage(std::string name, std::string parentName);

// A GeoTIFF of these images (one IFD each), written with libtiff and libgeotiff; a BigTIFF
// (64-bit offsets) when asked.
std::string MakeGeoTiff(const std::vector<TiffImage>& images, bool bigEndian = false,
                        bool bigTiff = false);

// The lattice of the one-grid older forms (NTv1, CTable2): 5 rows x 7 columns, 0.25 degrees
// apart in latitude and 0.5 in longitude, from 45 N and 80 W (degrees, east-positive).
struct OldLattice {
  double south = 45, west = -80, latStep = 0.25, lonStep = 0.5;
  std::int32_t rows = 5, columns = 7;
};

// The shift at a node of the older forms' fixtures, 64-bit seconds of arc with longitudes
// positive WEST, a few seconds in size (which 0 latitude, 1 longitude; rows from the south,
// columns from the west, 0-based); none of them is a 32-bit real.
double OldFormShift(std::int64_t row, std::int64_t column, int which);

// An NTv1 file of the lattice: big-endian, edges and increments in degrees (longitudes positive
// west), the labels PROJ looks for, rows south to north, each east to west, OldFormShift's
// 64-bit values.
std::string MakeNtv1(const OldLattice& lattice = {});
// A CTable2 file of the lattice: little-endian, edges and spacings in radians, rows south to
// north, each west to east, each node the longitude shift (positive west) then the latitude
// shift, OldFormShift in radians rounded to 32-bit reals (CTable2NodeRadians).
std::string MakeCTable2(const OldLattice& lattice = {});
float CTable2NodeRadians(std::int64_t row, std::int64_t column, int which);

}  // namespace kestov::test
