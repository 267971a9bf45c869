/*
 * Turns an EPSG code or a pair of ellipsoid axes into what an export states about its CRS: a name,
 * axes, ellipsoid code or WKT2 text. A code is resolved through PROJ's database. Axes without a
 * code go through UserDefinedCrsOn, which settles on GRS 80 or another ellipsoid, and CrsWkt then
 * has PROJ parse and rewrite the WKT built from that result. Failures come back as values, a
 * filled `problem` or an empty string.
 */
#include "exports/ExportCrs.hpp"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "gridfiles/CrsDatabase.hpp"
#include "gridfiles/GridFileText.hpp"

namespace kestov {
namespace {

// Latitude before longitude, as the parameters' sourceCrsAxis numbers them.
constexpr const char* kUnknownGrs80Wkt =
    "GEOGCRS[\"unknown\",DATUM[\"Unknown based on GRS 1980 ellipsoid\","
    "ELLIPSOID[\"GRS 1980\",6378137,298.257222101,LENGTHUNIT[\"metre\",1]]],"
    "PRIMEM[\"Greenwich\",0,ANGLEUNIT[\"degree\",0.0174532925199433]],CS[ellipsoidal,2],"
    "AXIS[\"geodetic latitude (Lat)\",north,ORDER[1],ANGLEUNIT[\"degree\",0.0174532925199433]],"
    "AXIS[\"geodetic longitude (Lon)\",east,ORDER[2],ANGLEUNIT[\"degree\",0.0174532925199433]]]";

// A geographic CRS that names no datum, on an ellipsoid other than GRS 80 (UserDefinedCrsOn).
std::string UserDefinedWkt(const UserDefinedCrs& crs) {
  const std::string ellipsoid =
      crs.ellipsoidName.empty() ? std::string("unknown") : crs.ellipsoidName;
  char inverseFlattening[32];
  // Seventeen significant digits carry a double without loss, and the longest such text fits the
  // 32 bytes. Axes 6378388 and 6356911.946 give about 297.
  std::snprintf(inverseFlattening, sizeof inverseFlattening, "%.17g",
                crs.axes.major / (crs.axes.major - crs.axes.minor));
  return "GEOGCRS[\"" + crs.name + "\",DATUM[\"Unknown based on " + ellipsoid +
         " ellipsoid\",ELLIPSOID[\"" + ellipsoid + "\"," + ShortestText(crs.axes.major) + "," +
         inverseFlattening +
         ",LENGTHUNIT[\"metre\",1]]],"
         "PRIMEM[\"Greenwich\",0,ANGLEUNIT[\"degree\",0.0174532925199433]],CS[ellipsoidal,2],"
         "AXIS[\"geodetic latitude "
         "(Lat)\",north,ORDER[1],ANGLEUNIT[\"degree\",0.0174532925199433]],"
         "AXIS[\"geodetic longitude "
         "(Lon)\",east,ORDER[2],ANGLEUNIT[\"degree\",0.0174532925199433]]]";
}

}  // namespace

// On the three failures only `problem` is set. A CRS of another kind still gets its name and axes,
// but with `geographic2D` false and a `problem` saying what it is.
CrsLookUp LookUpEpsgCrs(int code) {
  const std::string label = "EPSG:" + std::to_string(code);
  const EpsgCrs found = LookUpEpsgCode(code);
  CrsLookUp lookUp;
  switch (found.failure) {
    case EpsgCrs::kNoProj:
      lookUp.problem = label + " cannot be looked up: PROJ could not start";
      return lookUp;
    case EpsgCrs::kNoDatabase:
      lookUp.problem = label + " cannot be looked up: PROJ's database (proj.db) is missing";
      return lookUp;
    case EpsgCrs::kNotACrs:
      lookUp.problem = label + " is not a CRS in PROJ's database";
      return lookUp;
    case EpsgCrs::kFound:
      break;
  }
  lookUp.name = found.crs.name;
  lookUp.axes = found.crs.axes;
  lookUp.geographic2D = found.geographic2D;
  if (!found.geographic2D) lookUp.problem = label + " is " + found.kind + ": " + lookUp.name;
  return lookUp;
}

std::string EllipsoidOfAxes(double major, double minor) { return EllipsoidNear(major, minor).name; }

UserDefinedCrs UserDefinedCrsOn(const EllipsoidAxes& axes) {
  constexpr EllipsoidAxes kGrs80{6378137.0, 6356752.314140356};
  constexpr double kWithin = 0.01;  // metres
  UserDefinedCrs crs;
  // Unknown axes count as GRS 80. So do those of WGS 84, whose minor axis is only about 0.0001 m
  // longer. Both axes must be within the limit.
  crs.grs80 = !axes.Known() || (std::fabs(axes.major - kGrs80.major) <= kWithin &&
                                std::fabs(axes.minor - kGrs80.minor) <= kWithin);
  if (crs.grs80) {
    crs.name = "unknown geographic CRS on GRS 80";
    crs.ellipsoidName = "GRS 1980";
    crs.ellipsoidCode = 7019;
    // The exact GRS 80 axes replace the stated ones here; on other ellipsoids the stated axes are
    // kept, even when a known name is found.
    crs.axes = kGrs80;
    return crs;
  }
  const KnownEllipsoid known = EllipsoidNear(axes.major, axes.minor);
  crs.axes = axes;
  crs.ellipsoidName = known.name;
  crs.ellipsoidCode = known.epsgCode;
  crs.name = "unknown geographic CRS on " + (known.name.empty()
                                                 ? "an ellipsoid of " + ShortestText(axes.major) +
                                                       " m by " + ShortestText(axes.minor) + " m"
                                                 : known.name);
  return crs;
}

// `stated` affects the result only when `code` is 0. An empty string means that PROJ could not
// start, create the CRS or write it.
std::string CrsWkt(int code, const EllipsoidAxes& stated, bool oneLine) {
  const UserDefinedCrs user = UserDefinedCrsOn(stated);
  const std::string userWkt = user.grs80 ? std::string(kUnknownGrs80Wkt) : UserDefinedWkt(user);
  // Declared before `crs` so that it is destroyed after it: a PJ must not outlive its context.
  const std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(proj_context_create(),
                                                                             proj_context_destroy);
  if (!context) return {};
  proj_log_level(context.get(), PJ_LOG_NONE);
  const std::unique_ptr<PJ, decltype(&proj_destroy)> crs(
      code != 0 ? proj_create_from_database(context.get(), "EPSG", std::to_string(code).c_str(),
                                            PJ_CATEGORY_CRS, 0, nullptr)
                : proj_create(context.get(), userWkt.c_str()),
      proj_destroy);
  if (!crs) return {};
  const char* const singleLine[] = {"MULTILINE=NO", nullptr};
  const char* wkt =
      proj_as_wkt(context.get(), crs.get(), PJ_WKT2_2019, oneLine ? singleLine : nullptr);
  // PROJ owns the text and frees it with `crs`, so it is copied into the returned string before
  // the locals are destroyed.
  return wkt != nullptr ? wkt : "";
}

}  // namespace kestov
