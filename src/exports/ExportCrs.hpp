// The CRSs an export names, looked up in PROJ's database: a grid of latitude and longitude
// offsets lies on a geographic 2D CRS, and GDAL and PROJ take the file's CRS keys at their word.
#pragma once

#include <optional>
#include <string>

namespace kestov {

struct CrsLookUp {
  bool geographic2D = false;  // the code names a geographic 2D CRS
  std::string name;           // its name in the database ("WGS 84 / UTM zone 54S")
  // Without geographic2D: why it cannot be used, naming what was found ("EPSG:32754 is a
  // projected CRS: WGS 84 / UTM zone 54S"; "EPSG:99999 is not a CRS in PROJ's database").
  std::string problem;
};

// Looks up EPSG:`code` (1 to 32766) in PROJ's database; PROJ's own messages are silenced.
CrsLookUp LookUpEpsgCrs(int code);

// The name of the ellipsoid of PROJ's database (EPSG) whose semi-major and semi-minor axes are
// `major` and `minor` (metres, within a centimetre, as grid headers round them); empty when
// none is, or when the database cannot be read.
std::string EllipsoidOfAxes(double major, double minor);

}  // namespace kestov
