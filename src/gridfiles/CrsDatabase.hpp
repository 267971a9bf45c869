// Geographic CRSs and ellipsoids looked up in PROJ's database (EPSG), for the CRSs that grid
// files state and that the exports write. It uses libproj, and so stands in the module; PROJ's
// own messages are silenced. Every look-up that fails (a code the database does not hold, a
// database that cannot be read, a WKT that PROJ does not take) gives an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The CRS EPSG:`code` (any kind) as the database holds it: its name and code and its
// ellipsoid's semi-axes (none for a CRS without an ellipsoid), and what kind of CRS it is; or
// why there is none.
struct EpsgCrs {
  enum Failure { kFound, kNoProj, kNoDatabase, kNotACrs };
  Failure failure = kNotACrs;
  StatedCrs crs;              // when found
  bool geographic2D = false;  // a geographic 2D CRS
  const char* kind = "";      // otherwise its kind: "a projected CRS"
};
EpsgCrs LookUpEpsgCode(int code);

// The same CRS's facts alone; nothing when the database does not hold it.
std::optional<StatedCrs> CrsOfEpsgCode(int code);

// The CRS that `wkt` (WKT1 or WKT2) describes: its name, its EPSG code where it is identified by
// one (ID["EPSG",N] or AUTHORITY["EPSG","N"]), its ellipsoid's semi-axes; nothing when PROJ
// cannot read it.
std::optional<StatedCrs> CrsOfWkt(std::string_view wkt);

// The semi-axes of the ellipsoid EPSG:`code`; unknown (0) when the database does not hold it.
EllipsoidAxes AxesOfEpsgEllipsoid(int code);

// An ellipsoid of the database: its name and EPSG code.
struct KnownEllipsoid {
  std::string name;  // "Clarke 1880 (IGN)"; empty when none was found
  int epsgCode = 0;
};

// The ellipsoid of the database whose semi-major and semi-minor axes are `major` and `minor`
// (metres, within a centimetre, as grid headers round them): the nearest, and of equally near
// ones EPSG's first ellipsoids (codes 7001 on) before later ones, each by code; empty when none
// is.
KnownEllipsoid EllipsoidNear(double major, double minor);

}  // namespace kestov
