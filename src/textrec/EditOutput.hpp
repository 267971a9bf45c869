// Output editing of single fields: Iw, Fw.d and Aw, appended to a record being built.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestov {

// Significant digits a real of each width carries into Fw.d: 7 for 32-bit, 16 for 64-bit.
inline constexpr int kFloatDigits = 7;
inline constexpr int kDoubleDigits = 16;

// Iw: right-justified decimal, minus sign for negatives, w asterisks when it does not fit.
void AppendInteger(std::string& record, std::int32_t value, int width);

// Fw.d of a 32-bit real (at most 7 significant digits shown, rounding half away from zero).
void AppendReal(std::string& record, float value, int width, int decimals);
// Fw.d of a 64-bit real (at most 16 significant digits shown).
void AppendReal(std::string& record, double value, int width, int decimals);

// Fw.d of a 32-bit real that must read back as the same value (the edges and spacings of a grid
// header): Fw.d when its text reads back so; otherwise the shortest fixed-point text that does,
// with at least d decimals, no 0 before the point, right-justified in the field. When even that
// is wider than the field, the most decimals that fit (the closest value that fits). Values
// that are not finite are written as Fw.d writes them.
void AppendRealReadBack(std::string& record, float value, int width, int decimals);

// Fw.d by the general digit-string algorithm, for a value already widened to 64 bits;
// `precision` is 7 for a value that came from a 32-bit real, 16 otherwise. The fast paths of
// AppendReal are checked against this one.
void AppendRealGeneral(std::string& record, double value, int width, int decimals, int precision);

// The exact integer paths behind AppendReal: they append the same characters as
// AppendRealGeneral (precision 7 for the 32-bit overload, 16 for the 64-bit one) and return
// true, or append nothing and return false for a value they cannot decide exactly (not finite,
// too large, too many decimals, or so close to a rounding boundary that the 16-digit expansion
// could move it across). Covered: fields of width 4 or more with d <= 6, and |value| < 10^7
// (32-bit) resp. |value| < 10^(8 - d) (64-bit).
bool AppendRealFast(std::string& record, float value, int width, int decimals);
bool AppendRealFast(std::string& record, double value, int width, int decimals);

// Fw.d of each value in turn, as AppendReal would append them one after another (the row lines
// of the grid files); the record grows once for all of them.
void AppendReals(std::string& record, std::span<const float> values, int width, int decimals);

// Aw (width > 0) or A (width 0): blanks on the left when the text is shorter than the field,
// the first `width` characters when it is longer.
void AppendText(std::string& record, std::string_view text, int width);

}  // namespace kestov
