// The CRSs an export names, looked up in PROJ's database: a grid of latitude and longitude
// offsets lies on a geographic 2D CRS, and GDAL and PROJ take the file's CRS keys at their word.
#pragma once

#include <optional>
#include <string>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

struct CrsLookUp {
  bool geographic2D = false;  // the code names a geographic 2D CRS
  std::string name;           // its name in the database ("WGS 84 / UTM zone 54S")
  // Without geographic2D: why it cannot be used, naming what was found ("EPSG:32754 is a
  // projected CRS: WGS 84 / UTM zone 54S"; "EPSG:99999 is not a CRS in PROJ's database").
  std::string problem;
  EllipsoidAxes axes;  // the semi-axes of its ellipsoid, metres (unknown for a CRS without one)
};

// Looks up EPSG:`code` (1 to 32766) in PROJ's database; PROJ's own messages are silenced.
CrsLookUp LookUpEpsgCrs(int code);

// The name of the ellipsoid of PROJ's database (EPSG) whose semi-major and semi-minor axes are
// `major` and `minor` (metres, within a centimetre, as grid headers round them); empty when
// none is, or when the database cannot be read.
std::string EllipsoidOfAxes(double major, double minor);

// The user-defined geographic CRS an export states where no EPSG code names one: on the
// ellipsoid of the axes the input states, or on GRS 80 where it states none.
struct UserDefinedCrs {
  bool grs80 = true;  // on GRS 80: the axes are unknown or within a centimetre of GRS 80's
  // "unknown geographic CRS on GRS 80", "unknown geographic CRS on Clarke 1880 (IGN)", or on an
  // ellipsoid PROJ does not know "unknown geographic CRS on an ellipsoid of 6378000 m by
  // 6357000 m".
  std::string name;
  std::string ellipsoidName;  // PROJ's name of the ellipsoid ("GRS 1980"); empty if it has none
  int ellipsoidCode = 0;      // its EPSG code, 0 when PROJ knows none of those axes
  EllipsoidAxes axes;         // GRS 80's where grs80
};
UserDefinedCrs UserDefinedCrsOn(const EllipsoidAxes& axes);

// For the exports within the module: the WKT2 of EPSG:`code`, or for 0 of the user-defined
// geographic CRS on the ellipsoid of the `stated` axes (UserDefinedCrsOn), latitude before
// longitude, which names no datum; on one line where `oneLine`, else indented over several;
// empty when PROJ cannot give it.
std::string CrsWkt(int code, const EllipsoidAxes& stated = {}, bool oneLine = false);

}  // namespace kestov
