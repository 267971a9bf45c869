#include "compare/CompareGrids.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "apply/PointShifts.hpp"
#include "geodesy/ShiftToMetres.hpp"

namespace kestov {
namespace {

// Where a position falls among the nodes of one axis: the node at or before it and the fraction
// of the way to the next one. A position within kSameNodeDegrees of a node is that node
// (fraction 0), so coinciding nodes are compared exactly and the last node is inside.
struct Located {
  std::int64_t index = 0;
  double fraction = 0;
  bool inside = false;
};

// How near (degrees) a position must lie to a node to be that node: kSameNodeDegrees, or the
// 32-bit rounding of the position, so that a lattice carried through 32-bit edges (a TERVAL pair
// of a grid file's sub-grid) keeps its nodes; never more than a thousandth of a spacing.
double SameNodeNear(double position, double spacing) {
  const auto p = static_cast<float>(std::fabs(position));
  const double rounding = std::nextafter(p, std::numeric_limits<float>::infinity()) - p;
  return std::max(kSameNodeDegrees, std::min(rounding, spacing * 1e-3));
}

Located Locate(double position, double origin, double spacing, std::int64_t count) {
  const double t = (position - origin) / spacing;
  if (!std::isfinite(t)) return {};
  double index = std::floor(t);
  double fraction = t - index;
  const double near = SameNodeNear(position, spacing);
  if (fraction * spacing <= near) {
    fraction = 0;
  } else if ((1 - fraction) * spacing <= near) {
    index += 1;
    fraction = 0;
  }
  const double last = static_cast<double>(count - 1);
  if (index < 0 || index > last || (index == last && fraction != 0)) return {};
  return {static_cast<std::int64_t>(index), fraction, true};
}

// A longitude is also looked for one turn east and one turn west, so that a grid whose
// longitudes run from 0 to 360 degrees meets one that runs from -180 to 180.
Located LocateLongitude(double longitude, const SubGrid& b) {
  for (const double turn : {0.0, -360.0, 360.0}) {
    const Located located = Locate(longitude + turn, b.west, b.lonSpacing, b.columns);
    if (located.inside) return located;
  }
  return {};
}

// One reading of B's unit and sign: B's values times `factor` are A's.
struct Reading {
  double factor;
  bool longitudeOnly;
};
constexpr Reading kReadings[] = {
    {-1, true},  {60, false},   {3600, false},     {1.0 / 60, false},   {1.0 / 3600, false},
    {-60, true}, {-3600, true}, {-1.0 / 60, true}, {-1.0 / 3600, true},
};

std::string FindingText(bool latitude, double factor) {
  std::string relation;
  std::string meaning;
  const double scale = std::fabs(factor);
  if (scale > 1.5) {
    relation = scale > 100 ? "divided by 3600" : "divided by 60";
    meaning = scale > 100 ? "B is in degrees" : "B is in minutes of arc";
  } else if (scale < 0.5) {
    relation = scale < 0.01 ? "times 3600" : "times 60";
    meaning = scale < 0.01 ? "A is in degrees" : "A is in minutes of arc";
  }
  if (factor < 0) {
    relation += relation.empty() ? "with the opposite sign" : " and with the opposite sign";
    meaning +=
        meaning.empty() ? "one of them is positive east" : ", and one of them is positive east";
  }
  return std::string("B's ") + (latitude ? "latitude" : "longitude") + " shifts are A's " +
         relation + ": " + meaning;
}

// A reading still in question: true while every node compared so far agrees with it.
struct Candidate {
  double factor;
  bool holds = true;
};

// Metres on GRS 80 of one second of arc along a meridian, about: what a tolerance in metres is
// taken as where a reading of B's unit is checked.
constexpr double kMetresPerArcSecond = 30.87;
// Half the spacing of 32-bit reals at the larger of two values: a difference no larger is none
// that 32-bit values can hold (B interpolated between its nodes rounds there).
double HalfResolution(double a, double b) {
  const auto v = static_cast<float>(std::max(std::fabs(a), std::fabs(b)));
  if (!std::isfinite(v)) return 0;
  return (static_cast<double>(std::nextafter(v, std::numeric_limits<float>::infinity())) - v) / 2;
}

class Component {
 public:
  // `findings`: whether readings of B's unit and sign are looked for (not for accuracies).
  Component(bool latitude, double tolerance, bool inMetres, bool findings = true)
      : tolerance_(tolerance),
        inMetres_(inMetres),
        checkTolerance_(inMetres ? tolerance / kMetresPerArcSecond : tolerance) {
    for (const Reading& reading : kReadings) {
      if (findings && (!latitude || !reading.longitudeOnly)) {
        candidates_.push_back({reading.factor});
      }
    }
    candidatesHolding_ = candidates_.size();
  }

  // A node where A and B both hold numbers; `metres` is the difference in metres.
  bool Add(double a, double b, double difference, float metres, std::int64_t row,
           std::int64_t column) {
    ++nodes_;
    sum_ += difference;
    sumSquares_ += difference * difference;
    sumMetres_ += metres;
    sumSquaresMetres_ += static_cast<double>(metres) * metres;
    const double size = std::fabs(difference);
    if (size > largestSize_) {
      largestSize_ = size;
      largest_ = {difference, metres, 0, 0, row, column, a, b};
    }
    if (candidatesHolding_ > 0) Check(a, b);
    if ((inMetres_ ? std::fabs(metres) : size) > tolerance_ && size > HalfResolution(a, b)) {
      ++beyond_;
      ++numbersBeyond_;
      return true;
    }
    return false;
  }

  // A node where A or B holds no number: it counts unless both hold the same non-number.
  bool AddNotNumber(double a, double b) {
    const bool alike = (std::isnan(a) && std::isnan(b)) || a == b;
    if (!alike) ++beyond_;
    return !alike;
  }

  AxisDifferences Result(const SubGrid& lattice) const {
    AxisDifferences result;
    result.nodes = nodes_;
    result.beyond = beyond_;
    if (nodes_ > 0) {
      AxisDifferences::Largest largest = largest_;
      largest.latitude = lattice.Latitude(largest.row);
      largest.longitude = lattice.Longitude(largest.column);
      result.largest = largest;
      const auto n = static_cast<double>(nodes_);
      result.mean = sum_ / n;
      result.rms = std::sqrt(sumSquares_ / n);
      result.meanMetres = sumMetres_ / n;
      result.rmsMetres = std::sqrt(sumSquaresMetres_ / n);
    }
    return result;
  }

  // The readings that explain every difference beyond the tolerance, when there is one.
  void Findings(bool latitude, std::vector<Finding>& findings) const {
    if (numbersBeyond_ == 0) return;
    for (const Candidate& c : candidates_) {
      if (c.holds) findings.push_back({latitude, c.factor, FindingText(latitude, c.factor)});
    }
  }

 private:
  // B's value read in another unit or sign agrees with A's within the tolerance, and within the
  // rounding of B's value in its own unit: about one part in a million of a 32-bit real, and
  // half a unit of the sixth decimal of a text form.
  void Check(double a, double b) {
    for (Candidate& c : candidates_) {
      if (c.holds && !(std::fabs(c.factor * b - a) <=
                       checkTolerance_ + 1e-6 * std::fabs(a) + 5e-7 * std::fabs(c.factor))) {
        c.holds = false;
        --candidatesHolding_;
      }
    }
  }

  double tolerance_;
  bool inMetres_;
  double checkTolerance_;
  std::int64_t nodes_ = 0;
  std::int64_t beyond_ = 0;
  std::int64_t numbersBeyond_ = 0;
  double sum_ = 0, sumSquares_ = 0, sumMetres_ = 0, sumSquaresMetres_ = 0;
  double largestSize_ = -1;
  AxisDifferences::Largest largest_;
  std::vector<Candidate> candidates_;
  std::size_t candidatesHolding_ = 0;
};

// B's rows around the current latitude: the two last needed, in the slot of their row's parity;
// with their accuracies when asked.
class HeldRows {
 public:
  HeldRows(const ComparedGrid& grid, std::int64_t first, bool accuracies)
      : rows_(grid.rows), next_(first), accuracies_(accuracies) {
    rows_.Begin(first + 1);
    // Taken after the source has found its first row (a binary pair claiming huge rows in a
    // small file fails there, before any allocation).
    const auto width = static_cast<std::size_t>(grid.lattice.columns);
    for (int s = 0; s < 3; ++s) {
      lat_[s].resize(width);
      lon_[s].resize(width);
      if (accuracies_) {
        latAccuracy_[s].resize(width);
        lonAccuracy_[s].resize(width);
      }
    }
  }

  // Makes row j held (and row j - 1, when it was read on the way).
  void Hold(std::int64_t j) {
    if (held_[j & 1] == j) return;
    while (next_ <= j) {
      const std::int64_t read = next_++;
      // A row passed on the way is read into the third slot, which nothing holds.
      const int slot = read < j - 1 ? 2 : static_cast<int>(read & 1);
      if (accuracies_) {
        rows_.ReadNextWithAccuracies(lat_[slot], lon_[slot], latAccuracy_[slot],
                                     lonAccuracy_[slot]);
      } else {
        rows_.ReadNext(lat_[slot], lon_[slot]);
      }
      if (slot != 2) held_[slot] = read;
    }
  }
  const float* Lat(std::int64_t j) const { return lat_[j & 1].data(); }
  const float* Lon(std::int64_t j) const { return lon_[j & 1].data(); }
  const float* LatAccuracy(std::int64_t j) const { return latAccuracy_[j & 1].data(); }
  const float* LonAccuracy(std::int64_t j) const { return lonAccuracy_[j & 1].data(); }

 private:
  RowSource& rows_;
  std::int64_t next_;  // the row the next ReadNext reads, 0-based
  bool accuracies_;
  std::int64_t held_[2] = {-1, -1};
  std::vector<float> lat_[3];
  std::vector<float> lon_[3];
  std::vector<float> latAccuracy_[3];
  std::vector<float> lonAccuracy_[3];
};

// B's value at a position between rows r0 and r1 (r1 read only where fy is not 0) and columns
// k and k + 1: the weights of the four nodes in the order of PROJ's interpolation; a node of
// weight 0 is not read (it may lie beyond B's edge, or hold a NaN).
double Bilinear(const float* r0, const float* r1, std::size_t k, double fx, double fy) {
  if (fx == 0 && fy == 0) return r0[k];
  double m10 = fx, m11 = fx, m01 = 1 - fx, m00 = 1 - fx;
  m11 *= fy;
  m01 *= fy;
  const double gy = 1 - fy;
  m00 *= gy;
  m10 *= gy;
  double v = m00 * r0[k];
  if (fx != 0) v += m10 * r0[k + 1];
  if (fy != 0) {
    v += m01 * r1[k];
    if (fx != 0) v += m11 * r1[k + 1];
  }
  return v;
}

// The values of one row at the nodes taken, column by column: shifts, and accuracies where
// they are compared.
struct RowValues {
  std::vector<double> lat, lon, latAccuracy, lonAccuracy;
  RowValues(std::size_t width, bool accuracies)
      : lat(width),
        lon(width),
        latAccuracy(accuracies ? width : 0),
        lonAccuracy(accuracies ? width : 0) {}
};

// What is counted at A's nodes, whatever gives B's values there.
class Tally {
 public:
  Tally(const CompareRequest& request, bool accuracies, std::size_t width, bool sink)
      : request_(request),
        accuracies_(accuracies),
        lat_(true, request.tolerance, request.toleranceInMetres),
        lon_(false, request.tolerance, request.toleranceInMetres),
        latAccuracy_(true, request.tolerance, request.toleranceInMetres, false),
        lonAccuracy_(false, request.tolerance, request.toleranceInMetres, false),
        dLat_(sink ? width : 0),
        dLon_(sink ? width : 0) {}

  // Row i of A at `latitude`: A's values and B's (at the columns `inside`; B's are made NaN
  // elsewhere when a sink is given).
  void Row(std::int64_t i, double latitude, const RowValues& a, RowValues& b,
           std::span<const std::uint8_t> inside, GridComparison& result,
           const DifferenceRowSink& sink) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const MetresFactors factors = RowFactors(latitude);
    const std::size_t width = inside.size();
    std::int64_t insideColumns = 0;
    for (std::size_t c = 0; c < width; ++c) {
      if (!inside[c]) {
        if (sink) {
          dLat_[c] = dLon_[c] = kNaN;
          b.lat[c] = b.lon[c] = kNaN;
        }
        continue;
      }
      ++insideColumns;
      const std::int64_t column = request_.nodes.firstColumn + static_cast<std::int64_t>(c);
      const double al = a.lat[c], ao = a.lon[c];
      const double differenceLat = b.lat[c] - al;
      const double differenceLon = b.lon[c] - ao;
      bool beyond = false;
      if (std::isfinite(differenceLat) && std::isfinite(differenceLon)) [[likely]] {
        const ShiftMetres metres = ShiftToMetres(factors, differenceLat, differenceLon);
        beyond = lat_.Add(al, b.lat[c], differenceLat, metres.north, i, column);
        beyond = lon_.Add(ao, b.lon[c], differenceLon, metres.alongParallel, i, column) || beyond;
        // Squares, whose root is taken once for the largest.
        const double north = metres.north, east = metres.alongParallel;
        const double square = north * north + east * east;
        AddHorizontal(square, i, column, result);
        if (request_.toleranceInMetres) beyond = square > toleranceSquare_;
      } else {
        ++result.notNumber;
        const ShiftMetres metres =
            ShiftToMetres(factors, std::isfinite(differenceLat) ? differenceLat : 0,
                          std::isfinite(differenceLon) ? differenceLon : 0);
        beyond = std::isfinite(differenceLat)
                     ? lat_.Add(al, b.lat[c], differenceLat, metres.north, i, column)
                     : lat_.AddNotNumber(al, b.lat[c]);
        beyond = (std::isfinite(differenceLon)
                      ? lon_.Add(ao, b.lon[c], differenceLon, metres.alongParallel, i, column)
                      : lon_.AddNotNumber(ao, b.lon[c])) ||
                 beyond;
      }
      if (beyond) ++result.beyond;
      if (accuracies_ && CountAccuracies(factors, a, b, c, i, column)) ++result.accuracyBeyond;
      if (sink) {
        dLat_[c] = std::isfinite(differenceLat) ? static_cast<float>(differenceLat) : kNaN;
        dLon_[c] = std::isfinite(differenceLon) ? static_cast<float>(differenceLon) : kNaN;
      }
    }
    result.compared += insideColumns;
    result.outside += static_cast<std::int64_t>(width) - insideColumns;
    if (sink) sink({i, inside, b.lat, b.lon, dLat_, dLon_});
  }

  void Finish(const SubGrid& lattice, GridComparison& result) const {
    result.latitude = lat_.Result(lattice);
    result.longitude = lon_.Result(lattice);
    lat_.Findings(true, result.findings);
    lon_.Findings(false, result.findings);
    result.accuracies = accuracies_;
    if (accuracies_) {
      result.latitudeAccuracy = latAccuracy_.Result(lattice);
      result.longitudeAccuracy = lonAccuracy_.Result(lattice);
    }
    if (result.horizontal.nodes > 0) {
      result.horizontal.largest = {std::sqrt(largestSquare_), lattice.Latitude(largestRow_),
                                   lattice.Longitude(largestColumn_), largestRow_, largestColumn_};
      result.horizontal.rms =
          std::sqrt(horizontalSquares_ / static_cast<double>(result.horizontal.nodes));
    }
  }

 private:
  void AddHorizontal(double square, std::int64_t row, std::int64_t column, GridComparison& result) {
    ++result.horizontal.nodes;
    horizontalSquares_ += square;
    if (square > largestSquare_) {
      largestSquare_ = square;
      largestRow_ = row;
      largestColumn_ = column;
    }
  }

  // True when the node's accuracies differ beyond the tolerance.
  bool CountAccuracies(const MetresFactors& factors, const RowValues& a, const RowValues& b,
                       std::size_t c, std::int64_t row, std::int64_t column) {
    const double al = a.latAccuracy[c], ao = a.lonAccuracy[c];
    const double bl = b.latAccuracy[c], bo = b.lonAccuracy[c];
    const double dl = bl - al, dO = bo - ao;
    const ShiftMetres metres =
        ShiftToMetres(factors, std::isfinite(dl) ? dl : 0, std::isfinite(dO) ? dO : 0);
    bool beyond = std::isfinite(dl) ? latAccuracy_.Add(al, bl, dl, metres.north, row, column)
                                    : latAccuracy_.AddNotNumber(al, bl);
    beyond = (std::isfinite(dO) ? lonAccuracy_.Add(ao, bo, dO, metres.alongParallel, row, column)
                                : lonAccuracy_.AddNotNumber(ao, bo)) ||
             beyond;
    return beyond;
  }

  const CompareRequest& request_;
  bool accuracies_;
  Component lat_, lon_, latAccuracy_, lonAccuracy_;
  std::vector<float> dLat_, dLon_;
  double toleranceSquare_ = request_.tolerance * request_.tolerance;
  double horizontalSquares_ = 0;
  double largestSquare_ = -1;
  std::int64_t largestRow_ = 0, largestColumn_ = 0;
};

}  // namespace

NodeRange AllNodes(const SubGrid& lattice) { return {0, lattice.rows - 1, 0, lattice.columns - 1}; }

bool SameLattice(const SubGrid& a, const SubGrid& b) {
  auto near = [](double x, double y) { return std::fabs(x - y) <= kSameNodeDegrees; };
  if (a.columns != b.columns || a.rows != b.rows) return false;
  if (near(a.west, b.west) && near(a.south, b.south) &&
      near(a.Longitude(a.columns - 1), b.Longitude(b.columns - 1)) &&
      near(a.Latitude(a.rows - 1), b.Latitude(b.rows - 1))) {
    return true;
  }
  // The same edges and spacings in the 32 bits of a TERVAL header: one lattice, one of them
  // carried through such a header.
  auto same32 = [](double x, double y) { return static_cast<float>(x) == static_cast<float>(y); };
  return same32(a.west, b.west) && same32(a.south, b.south) && same32(a.lonSpacing, b.lonSpacing) &&
         same32(a.latSpacing, b.latSpacing);
}

std::int64_t NodesInsideB(const SubGrid& a, const NodeRange& nodes, const SubGrid& b) {
  std::int64_t columns = 0, rows = 0;
  for (std::int64_t k = nodes.firstColumn; k <= nodes.lastColumn; ++k) {
    if (LocateLongitude(a.Longitude(k), b).inside) ++columns;
  }
  for (std::int64_t i = nodes.firstRow; i <= nodes.lastRow; ++i) {
    if (Locate(a.Latitude(i), b.south, b.latSpacing, b.rows).inside) ++rows;
  }
  return columns * rows;
}

GridComparison CompareGrids(const ComparedGrid& a, const ComparedGrid& b,
                            const CompareRequest& request, RowProgress* progress,
                            const DifferenceRowSink& sink) {
  const SubGrid& la = a.lattice;
  const SubGrid& lb = b.lattice;
  const NodeRange& nodes = request.nodes;
  const auto width = static_cast<std::size_t>(nodes.Columns());
  GridComparison result;
  result.sameLattice = SameLattice(la, lb);
  result.nodes = nodes;
  const bool accuracies = request.accuracies && la.accuracies && lb.accuracies;

  // Where each of A's columns falls in B, once.
  std::vector<Located> columnIn(width);
  std::vector<std::uint8_t> inside(width);
  // On the same lattice each of A's nodes is B's node of the same row and column.
  const auto rowIn = [&](std::int64_t i) {
    return result.sameLattice ? Located{i, 0, true}
                              : Locate(la.Latitude(i), lb.south, lb.latSpacing, lb.rows);
  };
  for (std::size_t c = 0; c < width; ++c) {
    const std::int64_t k = nodes.firstColumn + static_cast<std::int64_t>(c);
    columnIn[c] = result.sameLattice ? Located{k, 0, true} : LocateLongitude(la.Longitude(k), lb);
    inside[c] = columnIn[c].inside ? 1 : 0;
  }
  const auto insideColumns = static_cast<std::int64_t>(std::count(inside.begin(), inside.end(), 1));

  // The first of B's rows needed, if any.
  std::optional<HeldRows> held;
  if (insideColumns > 0) {
    for (std::int64_t i = nodes.firstRow; i <= nodes.lastRow; ++i) {
      const Located r = rowIn(i);
      if (r.inside) {
        held.emplace(b, r.index, accuracies);
        break;
      }
    }
  }

  Tally tally(request, accuracies, width, static_cast<bool>(sink));
  RowValues aValues(width, accuracies), bValues(width, accuracies);
  std::vector<float> noLat(sink ? width : 0), noLon(sink ? width : 0);
  const std::vector<std::uint8_t> noneInside(sink ? width : 0, 0);
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

  a.rows.Begin(nodes.firstRow + 1);
  const auto aWidth = static_cast<std::size_t>(la.columns);
  std::vector<float> aRowLat(aWidth), aRowLon(aWidth);
  std::vector<float> aRowLatAccuracy(accuracies ? aWidth : 0);
  std::vector<float> aRowLonAccuracy(accuracies ? aWidth : 0);
  const auto first = static_cast<std::size_t>(nodes.firstColumn);
  for (std::int64_t i = nodes.firstRow; i <= nodes.lastRow; ++i) {
    if (accuracies) {
      a.rows.ReadNextWithAccuracies(aRowLat, aRowLon, aRowLatAccuracy, aRowLonAccuracy);
    } else {
      a.rows.ReadNext(aRowLat, aRowLon);
    }
    const double latitude = la.Latitude(i);
    const Located r = held ? rowIn(i) : Located{};
    if (!r.inside) {
      result.outside += nodes.Columns();
      if (sink) {
        std::fill(noLat.begin(), noLat.end(), kNaN);
        std::fill(noLon.begin(), noLon.end(), kNaN);
        std::fill(bValues.lat.begin(), bValues.lat.end(), kNaN);
        std::fill(bValues.lon.begin(), bValues.lon.end(), kNaN);
        sink({i, noneInside, bValues.lat, bValues.lon, noLat, noLon});
      }
      if (progress != nullptr) progress->RowDone();
      continue;
    }
    held->Hold(r.index);
    const double fy = r.fraction;
    if (fy != 0) held->Hold(r.index + 1);
    const std::int64_t north = fy != 0 ? r.index + 1 : r.index;
    for (std::size_t c = 0; c < width; ++c) {
      aValues.lat[c] = aRowLat[first + c];
      aValues.lon[c] = aRowLon[first + c];
      if (accuracies) {
        aValues.latAccuracy[c] = aRowLatAccuracy[first + c];
        aValues.lonAccuracy[c] = aRowLonAccuracy[first + c];
      }
      const Located& x = columnIn[c];
      if (!x.inside) continue;
      const auto k = static_cast<std::size_t>(x.index);
      bValues.lat[c] = Bilinear(held->Lat(r.index), held->Lat(north), k, x.fraction, fy);
      bValues.lon[c] = Bilinear(held->Lon(r.index), held->Lon(north), k, x.fraction, fy);
      if (accuracies) {
        bValues.latAccuracy[c] =
            Bilinear(held->LatAccuracy(r.index), held->LatAccuracy(north), k, x.fraction, fy);
        bValues.lonAccuracy[c] =
            Bilinear(held->LonAccuracy(r.index), held->LonAccuracy(north), k, x.fraction, fy);
      }
    }
    tally.Row(i, latitude, aValues, bValues, inside, result, sink);
    if (progress != nullptr) progress->RowDone();
  }
  tally.Finish(la, result);
  return result;
}

GridComparison CompareWithSet(const ComparedGrid& a, const PointShifts& b, std::size_t subGrids,
                              const CompareRequest& request, RowProgress* progress,
                              const DifferenceRowSink& sink) {
  const SubGrid& la = a.lattice;
  const NodeRange& nodes = request.nodes;
  const auto width = static_cast<std::size_t>(nodes.Columns());
  GridComparison result;
  result.nodes = nodes;
  result.subGridNodes.assign(subGrids, 0);

  Tally tally(request, false, width, static_cast<bool>(sink));
  RowValues aValues(width, false), bValues(width, false);
  std::vector<std::uint8_t> inside(width);
  a.rows.Begin(nodes.firstRow + 1);
  std::vector<float> aRowLat(static_cast<std::size_t>(la.columns));
  std::vector<float> aRowLon(aRowLat.size());
  const auto first = static_cast<std::size_t>(nodes.firstColumn);
  for (std::int64_t i = nodes.firstRow; i <= nodes.lastRow; ++i) {
    a.rows.ReadNext(aRowLat, aRowLon);
    const double latitude = la.Latitude(i);
    for (std::size_t c = 0; c < width; ++c) {
      aValues.lat[c] = PointShifts::AsHeld(aRowLat[first + c]);
      aValues.lon[c] = PointShifts::AsHeld(aRowLon[first + c]);
      const ShiftedPoint at =
          b.At(latitude, la.Longitude(nodes.firstColumn + static_cast<std::int64_t>(c)));
      inside[c] = at.inside ? 1 : 0;
      if (!at.inside) continue;
      ++result.subGridNodes[at.grid];
      bValues.lat[c] = at.dlat;
      // The set's longitude shifts are positive east, A's positive west.
      bValues.lon[c] = -at.dlon;
    }
    tally.Row(i, latitude, aValues, bValues, inside, result, sink);
    if (progress != nullptr) progress->RowDone();
  }
  tally.Finish(la, result);
  return result;
}

}  // namespace kestov
