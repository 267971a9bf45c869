/*
 * Searches a window's statistics for the first extreme or NaN that a text output cannot hold, and
 * later tells which nodes hold it. The search takes latitude before longitude and stops at the
 * first hit, so a result names one value however many others fail. HoldsUnwritable has only the
 * flags and value of that result to go by, so both functions must agree on units and on the NaN
 * case.
 */
#include "output/UnwritableValues.hpp"

#include <cmath>

#include "gridfiles/FormsAndKinds.hpp"
#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

// True when F12.6 shows the value without asterisks.
bool FitsItsField(float value) {
  // The point and six decimals leave five characters for sign and digits: 99999.5 fills the 12
  // columns exactly, while -12345.678 needs 13 and comes out as asterisks.
  std::string field;
  AppendReal(field, value, 12, 6);
  return field.find('*') == std::string::npos;
}

// Twice the width of the field, so that a value too wide for 12 columns can still be read in the
// message; the padding on the left is cut off.
std::string Shown(float value) {
  std::string text;
  AppendReal(text, value, 24, 6);
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

std::optional<UnwritableValue> FindUnwritableValue(const ShiftStatistics& statistics,
                                                   const OutputKindRow& output,
                                                   ShiftUnits shiftUnits) {
  if (output.held == ValuesHeld::kEvery) return std::nullopt;
  const bool inMetres = (output.options & kUnitsOption) != 0 && shiftUnits == ShiftUnits::kMetres;
  const ShiftSums& sums = inMetres ? statistics.metres : statistics.arcSeconds;
  const char* unit = inMetres ? " metres" : " seconds of arc";
  const bool textOnly = output.held == ValuesHeld::kNumbersInFixedField;
  struct Component {
    const char* name;
    float minimum, maximum;
    double sum;
  };
  const Component components[] = {{"latitude", sums.minLat, sums.maxLat, sums.sumLat},
                                  {"longitude", sums.minLon, sums.maxLon, sums.sumLon}};
  for (const Component& c : components) {
    const bool latitude = c.name[1] == 'a';
    for (const auto& [extreme, value] : {std::pair{"minimum", c.minimum}, {"maximum", c.maximum}}) {
      // Infinities are tested before NaN: a window with both -inf and +inf also has a NaN sum, and
      // would otherwise be reported as holding NaN.
      if (std::isinf(value) && textOnly) {
        return UnwritableValue{
            std::string("the ") + extreme + " " + c.name + " shift of the window, " + Shown(value),
            "the ASCII transfer reader takes only numbers",
            latitude,
            false,
            false,
            value};
      }
    }
    // The extremes pass NaN by (no comparison holds), the sum does not.
    if (std::isnan(c.sum) && textOnly) {
      return UnwritableValue{std::string("the ") + c.name + " shifts of the window",
                             "some of them are not numbers (NaN), and the ASCII transfer reader "
                             "takes only numbers",
                             latitude,
                             false,
                             true,
                             0};
    }
    // Extremes still at their starting values (every node NaN) were never taken from a node.
    if (!(c.minimum <= c.maximum)) continue;
    for (const auto& [extreme, value] : {std::pair{"minimum", c.minimum}, {"maximum", c.maximum}}) {
      if (std::isfinite(value) && !FitsItsField(value)) {
        return UnwritableValue{std::string("the ") + extreme + " " + c.name +
                                   " shift of the window, " + Shown(value) + unit,
                               "it does not fit the 12 columns of its field",
                               latitude,
                               inMetres,
                               false,
                               value};
      }
    }
  }
  return std::nullopt;
}

bool HoldsUnwritable(const UnwritableValue& unwritable, const MetresFactors& factors, float lat,
                     float lon) {
  float held = unwritable.latitude ? lat : lon;
  if (unwritable.metres) {
    const ShiftMetres m = ShiftToMetres(factors, lat, lon);
    held = unwritable.latitude ? m.north : m.alongParallel;
  }
  // Equality is exact, so the conversion above must yield the very float the statistics kept as
  // their extreme. NaN equals nothing, itself included, and needs its own test.
  return unwritable.notANumber ? std::isnan(held) : held == unwritable.value;
}

}  // namespace kestov
