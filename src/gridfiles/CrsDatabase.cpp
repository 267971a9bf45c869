/*
 * Answers questions about EPSG codes, WKT texts and ellipsoid axes through PROJ. A look-up makes
 * its own silenced context, creates the PROJ object in it, copies name, code and semi-axes into
 * plain structs and releases both on return, so no PROJ pointer leaves a call. EllipsoidNear
 * differs in that its first call reads the ellipsoids into a list that later calls search without
 * PROJ.
 */
#include "gridfiles/CrsDatabase.hpp"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace kestov {
namespace {

using Context = std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)>;
using Object = std::unique_ptr<PJ, decltype(&proj_destroy)>;

// Null when PROJ cannot create a context, which callers test before use. They declare the context
// ahead of the objects made in it, so that those are destroyed first, as PROJ requires.
Context QuietContext() {
  Context context(proj_context_create(), proj_context_destroy);
  if (context) proj_log_level(context.get(), PJ_LOG_NONE);
  return context;
}

Object FromDatabase(PJ_CONTEXT* context, int code, PJ_CATEGORY category) {
  return Object(proj_create_from_database(context, "EPSG", std::to_string(code).c_str(), category,
                                          0, nullptr),
                proj_destroy);
}

// A null ellipsoid gives default axes just as a failed query does, so callers pass on the result
// of a look-up without testing it.
EllipsoidAxes AxesOf(PJ_CONTEXT* context, const PJ* ellipsoid) {
  double a = 0, b = 0, inverseFlattening = 0;
  int computed = 0;
  if (ellipsoid == nullptr ||
      !proj_ellipsoid_get_parameters(context, ellipsoid, &a, &b, &computed, &inverseFlattening)) {
    return {};
  }
  return {a, b};
}

// The texts are literals, so EpsgCrs::kind stays valid after the context is gone. A type without a
// case here, such as a bound CRS, gets the last text.
const char* KindOf(PJ_TYPE type) {
  switch (type) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
      return "a geographic 2D CRS";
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

// PROJ's strings belong to `crs`, so they are copied or parsed before that object is released.
// Only the first identifier is looked at, and a code under an authority other than EPSG is not
// taken over.
StatedCrs FactsOf(PJ_CONTEXT* context, const PJ* crs) {
  StatedCrs facts;
  if (const char* name = proj_get_name(crs)) facts.name = name;
  const char* authority = proj_get_id_auth_name(crs, 0);
  const char* code = proj_get_id_code(crs, 0);
  if (authority != nullptr && code != nullptr && std::strcmp(authority, "EPSG") == 0) {
    facts.epsgCode = std::atoi(code);
  }
  const Object ellipsoid(proj_get_ellipsoid(context, crs), proj_destroy);
  facts.axes = AxesOf(context, ellipsoid.get());
  return facts;
}

}  // namespace

EpsgCrs LookUpEpsgCode(int code) {
  EpsgCrs found;
  const Context context = QuietContext();
  if (!context) {
    found.failure = EpsgCrs::kNoProj;
    return found;
  }
  const Object crs = FromDatabase(context.get(), code, PJ_CATEGORY_CRS);
  if (!crs) {
    // PROJ gives null in both cases; the path tells a missing database from a code that names no
    // CRS.
    found.failure = proj_context_get_database_path(context.get()) == nullptr ? EpsgCrs::kNoDatabase
                                                                             : EpsgCrs::kNotACrs;
    return found;
  }
  found.failure = EpsgCrs::kFound;
  found.crs = FactsOf(context.get(), crs.get());
  // The result carries the code asked for, whatever identifier the object itself reports.
  found.crs.epsgCode = code;
  const PJ_TYPE type = proj_get_type(crs.get());
  found.geographic2D = type == PJ_TYPE_GEOGRAPHIC_2D_CRS;
  found.kind = KindOf(type);
  return found;
}

std::optional<StatedCrs> CrsOfEpsgCode(int code) {
  EpsgCrs found = LookUpEpsgCode(code);
  if (found.failure != EpsgCrs::kFound) return std::nullopt;
  return std::move(found.crs);
}

std::optional<StatedCrs> CrsOfWkt(std::string_view wkt) {
  const Context context = QuietContext();
  if (!context || wkt.empty()) return std::nullopt;
  // A string_view need not end in a NUL, which proj_create relies on. That function also takes
  // other texts than WKT and can return objects that are not CRSs, hence the test after it.
  const std::string text(wkt);
  const Object crs(proj_create(context.get(), text.c_str()), proj_destroy);
  if (!crs || proj_is_crs(crs.get()) == 0) return std::nullopt;
  return FactsOf(context.get(), crs.get());
}

EllipsoidAxes AxesOfEpsgEllipsoid(int code) {
  const Context context = QuietContext();
  if (!context) return {};
  const Object ellipsoid = FromDatabase(context.get(), code, PJ_CATEGORY_ELLIPSOID);
  return AxesOf(context.get(), ellipsoid.get());
}

KnownEllipsoid EllipsoidNear(double major, double minor) {
  // Read once for the process: the ellipsoids' names, codes and axes, in the order of their codes.
  struct Known {
    KnownEllipsoid ellipsoid;
    EllipsoidAxes axes;
  };
  // Filled by the first call, under the language's guard for static locals; whatever that call
  // read, an empty list included, serves the rest of the process.
  static const std::vector<Known> known = [] {
    std::vector<Known> all;
    const Context context = QuietContext();
    if (!context) return all;
    PROJ_STRING_LIST codes =
        proj_get_codes_from_database(context.get(), "EPSG", PJ_TYPE_ELLIPSOID, 0);
    for (PROJ_STRING_LIST code = codes; code != nullptr && *code != nullptr; ++code) {
      const Object ellipsoid = FromDatabase(context.get(), std::atoi(*code), PJ_CATEGORY_ELLIPSOID);
      const EllipsoidAxes axes = AxesOf(context.get(), ellipsoid.get());
      // This also skips a code whose object could not be created, so no null reaches
      // proj_get_name.
      if (!axes.Known()) continue;
      const char* name = proj_get_name(ellipsoid.get());
      all.push_back({{name != nullptr ? name : *code, std::atoi(*code)}, axes});
    }
    proj_string_list_destroy(codes);
    // EPSG's first ellipsoids (codes 7001 on) before the later ones (1024 on: CGCS2000 has the
    // axes of GRS 1980), each group by code.
    auto rank = [](int code) { return std::pair{code < 7000, code}; };
    // False sorts before true: 7001 ranks as {false, 7001} and comes before 1024, which ranks as
    // {true, 1024}.
    std::sort(all.begin(), all.end(), [&](const Known& a, const Known& b) {
      return rank(a.ellipsoid.epsgCode) < rank(b.ellipsoid.epsgCode);
    });
    return all;
  }();
  constexpr double kWithin = 0.01;  // metres
  const Known* nearest = nullptr;
  double nearestOff = kWithin;
  for (const Known& e : known) {
    const double off = std::max(std::fabs(e.axes.major - major), std::fabs(e.axes.minor - minor));
    // Only a strictly smaller difference replaces the choice, so the sorted order decides ties;
    // the second condition lets in one exactly a centimetre off while nothing is chosen. For axes
    // 6378137 and 6356752.3141, GRS 1980 (7019) and CGCS2000 (1024) are equally near and 7019
    // stays.
    if (off < nearestOff || (nearest == nullptr && off <= kWithin)) {
      nearest = &e;
      nearestOff = off;
    }
  }
  if (nearest != nullptr) return nearest->ellipsoid;
  return {};
}

}  // namespace kestov
