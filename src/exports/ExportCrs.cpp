#include "exports/ExportCrs.hpp"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

namespace kestov {
namespace {

const char* KindOf(PJ_TYPE type) {
  switch (type) {
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
      return "a geographic 3D CRS";
    case PJ_TYPE_GEOCENTRIC_CRS:
      return "a geocentric CRS";
    case PJ_TYPE_PROJECTED_CRS:
      return "a projected CRS";
    case PJ_TYPE_VERTICAL_CRS:
      return "a vertical CRS";
    case PJ_TYPE_COMPOUND_CRS:
      return "a compound CRS";
    case PJ_TYPE_ENGINEERING_CRS:
      return "an engineering CRS";
    case PJ_TYPE_TEMPORAL_CRS:
      return "a temporal CRS";
    default:
      return "a CRS of another kind";
  }
}

}  // namespace

CrsLookUp LookUpEpsgCrs(int code) {
  const std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(proj_context_create(),
                                                                             proj_context_destroy);
  const std::string label = "EPSG:" + std::to_string(code);
  CrsLookUp found;
  if (!context) {
    found.problem = label + " cannot be looked up: PROJ could not start";
    return found;
  }
  proj_log_level(context.get(), PJ_LOG_NONE);
  const std::unique_ptr<PJ, decltype(&proj_destroy)> crs(
      proj_create_from_database(context.get(), "EPSG", std::to_string(code).c_str(),
                                PJ_CATEGORY_CRS, 0, nullptr),
      proj_destroy);
  if (!crs) {
    found.problem = proj_context_get_database_path(context.get()) == nullptr
                        ? label + " cannot be looked up: PROJ's database (proj.db) is missing"
                        : label + " is not a CRS in PROJ's database";
    return found;
  }
  const char* name = proj_get_name(crs.get());
  found.name = name != nullptr ? name : "";
  const PJ_TYPE type = proj_get_type(crs.get());
  found.geographic2D = type == PJ_TYPE_GEOGRAPHIC_2D_CRS;
  if (!found.geographic2D) found.problem = label + " is " + KindOf(type) + ": " + found.name;
  return found;
}

std::string EllipsoidOfAxes(double major, double minor) {
  // Read once for the process: the ellipsoids' names and axes, in the order that settles a tie.
  struct Axes {
    std::string name;
    double major, minor;
    bool later;  // an EPSG code outside 7000..7999
    long code;
  };
  static const std::vector<Axes> known = [] {
    std::vector<Axes> all;
    const std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(
        proj_context_create(), proj_context_destroy);
    if (!context) return all;
    proj_log_level(context.get(), PJ_LOG_NONE);
    PROJ_STRING_LIST codes =
        proj_get_codes_from_database(context.get(), "EPSG", PJ_TYPE_ELLIPSOID, 0);
    for (PROJ_STRING_LIST code = codes; code != nullptr && *code != nullptr; ++code) {
      const std::unique_ptr<PJ, decltype(&proj_destroy)> ellipsoid(
          proj_create_from_database(context.get(), "EPSG", *code, PJ_CATEGORY_ELLIPSOID, 0,
                                    nullptr),
          proj_destroy);
      double a = 0, b = 0, inverseFlattening = 0;
      int computed = 0;
      if (!ellipsoid || !proj_ellipsoid_get_parameters(context.get(), ellipsoid.get(), &a, &b,
                                                       &computed, &inverseFlattening)) {
        continue;
      }
      const char* name = proj_get_name(ellipsoid.get());
      const long number = std::strtol(*code, nullptr, 10);
      all.push_back({name != nullptr ? name : *code, a, b, number < 7000 || number > 7999, number});
    }
    proj_string_list_destroy(codes);
    // Several entries may share axes (GRS 1980 and CGCS2000's own copy of it, EPSG:7019 and
    // EPSG:1024): EPSG's table of ellipsoids in their own right (codes 7000 to 7999) comes
    // before the entries added later for a single datum, and a lower code before a higher.
    std::sort(all.begin(), all.end(), [](const Axes& p, const Axes& q) {
      return std::tie(p.later, p.code) < std::tie(q.later, q.code);
    });
    return all;
  }();
  // The closest within a centimetre on each axis; the first of equally close ones.
  constexpr double kWithin = 0.01;  // metres
  const Axes* best = nullptr;
  double bestDistance = 0;
  for (const Axes& e : known) {
    const double da = std::fabs(e.major - major), db = std::fabs(e.minor - minor);
    if (da <= kWithin && db <= kWithin && (best == nullptr || da + db < bestDistance)) {
      best = &e;
      bestDistance = da + db;
    }
  }
  return best != nullptr ? best->name : std::string();
}

}  // namespace kestov
