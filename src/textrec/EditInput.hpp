// Input editing of single numeric fields (Iw, Fw.d): the characters of one field, as taken from
// a record, turned into the nearest value of the variable's type.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestov {

// Iw: blanks and tabs ignored, an optional sign and decimal digits; an empty field is 0.
// Returns false (value untouched) for any other text and for a value outside 32 bits.
bool ParseIntegerField(std::string_view field, std::int32_t& value);

// Fw.d: blanks and tabs ignored; optional sign, digits with at most one point (without a point
// the last d digits are decimals), optional exponent (E or D in either case, or a sign alone,
// then an optionally signed whole number). An empty field, or one holding only a sign or a
// point, is 0. The value is the nearest of the variable's type, converted straight from the
// text; false (value untouched) for malformed text and for a magnitude beyond the type's range.
bool ParseRealField(std::string_view field, int decimals, float& value);
bool ParseRealField(std::string_view field, int decimals, double& value);

// The exact path behind ParseRealField for the plain form of the grid files: blanks, an optional
// sign, at most 19 digits with at most one point among them, blanks (no blank between the digits,
// no exponent). Such a field is converted straight to the nearest value of the type and true
// returned; for any other field (including every malformed one) nothing is stored and false
// returned, and the general reader decides.
bool ParseRealFieldFast(std::string_view field, int decimals, float& value);
bool ParseRealFieldFast(std::string_view field, int decimals, double& value);

// The general reader behind ParseRealField, for every form: the field reduced to a canonical
// decimal text and converted by std::from_chars. Same results as ParseRealField.
bool ParseRealFieldGeneral(std::string_view field, int decimals, float& value);
bool ParseRealFieldGeneral(std::string_view field, int decimals, double& value);

}  // namespace kestov
