/*
 * Checks and completes the settings of an export, with ExportOptions as the state the functions
 * share. The checkers of single values return the reason for a refusal, or an empty string when
 * the value will do, and the callers turn a reason into a UsageError or hand it to CLI11. After
 * parsing, ApplyCrsOptions turns the EPSG texts into codes; CheckExportOptions then refuses what
 * the output cannot hold and fills in CRS names, axes and dates. The two functions that complete a
 * description, and EllipsoidWarnings, read those names and axes, so they give full results only
 * after it.
 */
#include "cli/ExportSettings.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "exports/ExportCrs.hpp"
#include "gridfiles/GridFileText.hpp"
#include "io/FixedText.hpp"
#include "textrec/FieldReaders.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

// True for UTF-8 text without control characters.
bool IsPrintableUtf8(std::string_view text) {
  // The position moves by a whole character at a time, so a continuation byte met here as a lead
  // byte is refused. An empty text passes.
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7f) return false;
      ++at;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    // The lead byte gives the length and the top bits of the code. The range starts at 0xc2
    // because 0xc0 and 0xc1 could only begin overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2, code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3, code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4, code = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its bytes are read.
    if (at + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xc0u) != 0x80u) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
      // 0xE9.
      code = (code << 6) | (next & 0x3fu);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by the sequence length, so its first two entries are only padding. E0
    // 80 80 decodes to 0, below the 0x800 that three bytes must reach, and is refused.
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff ||
        (code >= 0x80 && code <= 0x9f)) {
      return false;
    }
    at += length;
  }
  return true;
}

// Looks up an EPSG code and throws unless it is a geographic 2D CRS; `option` only names the
// culprit in the message.
CrsLookUp GeographicCrs(const char* option, int code) {
  CrsLookUp found = LookUpEpsgCrs(code);
  if (!found.geographic2D) {
    throw UsageError(std::string(option) + ": " + found.problem +
                     "; a grid of latitude and longitude offsets needs a geographic 2D CRS");
  }
  return found;
}

// What the grid does, after what identifies its input where that is known: from and to the
// CRSs as far as they are given. A TIFF text takes printable ASCII; other bytes become '?'.
std::string DefaultDescription(std::string identification, const ExportOptions& options) {
  // Header texts and names are bytes: taken as UTF-8 by the rule of the JSON (other bytes read
  // as Latin-1), control characters shown as '?'.
  identification = AsUtf8(identification);
  // In UTF-8 each byte of a multi-byte character is 0x80 or above, so replacing single control
  // bytes cannot split a character.
  for (char& c : identification) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  std::string what = identification.empty() ? "Latitude and longitude offsets"
                                            : identification + ": latitude and longitude offsets";
  // The joining words depend on which names are set: both give ", from A to B", the target alone
  // gives ", to B", and neither adds nothing.
  if (!options.sourceCrsName.empty()) what += ", from " + options.sourceCrsName;
  if (!options.targetCrsName.empty()) {
    what += (options.sourceCrsName.empty() ? ", to " : " to ") + options.targetCrsName;
  }
  return what;
}

}  // namespace

// Formats seconds since 1970 (UTC) as "YYYY:MM:DD HH:MM:SS", or returns an empty string when the
// year does not have four digits from 1000 on. CheckExportOptions uses the empty result as its
// range test.
std::string TiffDateTime(std::int64_t seconds) {
  // Days to a civil date (proleptic Gregorian), without the C library's time_t range.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so a time before 1970 needs a borrow: -1 gives day -1 and
  // 86399 seconds, the last second of 1969.
  if (rest < 0) rest += 86400, --days;
  // Moves day 0 from 1970-01-01 to 0000-03-01. With years that start in March the leap day comes
  // last, and month lengths follow one formula.
  days += 719468;
  // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
  // for negative days, which keeps dayOfEra from 0 to 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // The divisions take out the leap days before dividing by 365. Day 1460 is the leap day that
  // ends year 3: (1460 - 1) / 365 = 3, where a plain division would give 4.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Here m counts months from March = 0, and (153 * m + 2) / 5 is the number of days before month
  // m: 31 for April, 61 for May. For 1970-01-01 dayOfYear is 306, so m is 10, the day is 1 and the
  // month is January.
  const std::int64_t m = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * m + 2) / 5 + 1;
  const std::int64_t month = m < 10 ? m + 3 : m - 9;
  // January and February close a March-based year, so they belong to the next civil year.
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 1000 || year > 9999) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::string Ntv2DateProblem(std::string_view text) {
  const std::string expected =
      "a date YYYYMMDD (8 digits, as an NTv2 date field holds it) is "
      "expected";
  // Length and digits are settled first, so the fixed positions read below exist and the numbers
  // cannot overflow.
  if (text.size() != 8) return expected;
  for (const char c : text) {
    if (c < '0' || c > '9') return expected;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t k = at; k < at + length; ++k) value = value * 10 + (text[k] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  // 2000 is a leap year and 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1000) return "the year " + std::string(text.substr(0, 4)) + " is before 1000";
  if (month < 1 || month > 12) {
    return "the month " + std::string(text.substr(4, 2)) + " is not 01 to 12";
  }
  // The month was checked above, which keeps this index inside the table. 20230229 gets 28 days
  // here and is refused with "01 to 28".
  const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > days) {
    return "the day " + std::string(text.substr(6, 2)) + " is not in the month (01 to " +
           std::to_string(days) + ")";
  }
  return {};
}

std::string SubGridNameProblem(std::string_view name, const OutputKindRow& output) {
  for (const char c : name) {
    // The range leaves out the blank, unlike that of IdentificationProblem. Bytes above 0x7f fail
    // whether char is signed (below '!') or unsigned (above '~').
    if (c < '!' || c > '~') return "printable ASCII characters without blanks only";
  }
  if (output.kind == OutputKind::kNtv2 && name.size() > 8) {
    return "at most 8 bytes (an NTv2 name field holds 8)";
  }
  return {};
}

std::string IdentificationProblem(std::string_view text) {
  // The limit counts bytes, and exactly 56 still fit; blanks inside the text are allowed.
  if (text.size() > 56) {
    return std::to_string(text.size()) + " bytes; a TERVAL header's identification holds 56";
  }
  for (const char c : text) {
    if (c < ' ' || c > '~') {
      return "printable ASCII characters only (a TERVAL header's identification)";
    }
  }
  return {};
}

// Throws UsageError at the first setting that the output cannot hold or whose value is bad; an
// empty text or a code of 0 counts as not given. `sourceDateEpoch` may be null, and `now` is then
// the time used.
void CheckExportOptions(const OutputKindRow& output, ExportOptions& options,
                        const char* sourceDateEpoch, std::int64_t now) {
  const bool ntv2 = (output.options & kDatumsOption) != 0;
  for (const auto& [option, date] : {std::pair{"--created", &options.ntv2Created},
                                     std::pair{"--updated", &options.ntv2Updated}}) {
    if (date->empty()) continue;
    if (!ntv2) throw UsageError(std::string(option) + ": only an NTv2 output holds the date");
    if (const std::string why = Ntv2DateProblem(*date); !why.empty()) {
      throw UsageError(std::string(option) + ": '" + *date + "': " + why);
    }
  }
  if (!options.subGridName.empty()) {
    if (!ntv2) throw UsageError("--subgrid-name: only an NTv2 output names its sub-grid");
    if (const std::string why = SubGridNameProblem(options.subGridName, output); !why.empty()) {
      throw UsageError("--subgrid-name: " + QuotedBytes(options.subGridName) + ": " + why);
    }
  }
  if (!options.identification.empty()) {
    if ((output.options & kIdentificationOption) == 0) {
      throw UsageError(
          "--identification: only a TERVAL pair (--to binary or ascii) holds an identification");
    }
    if (const std::string why = IdentificationProblem(options.identification); !why.empty()) {
      throw UsageError("--identification: " + QuotedBytes(options.identification) + ": " + why);
    }
  }
  const bool takesTexts = (output.options & kTiffTextOption) != 0;
  // Each text carries the option bit of the outputs that hold it, so a new text needs only a row
  // here. A title for a GeoTIFF is refused, since its row asks for kGgxfTextOption.
  const struct {
    const char* option;
    const std::string* text;
    OutputOption takenBy;  // the outputs that hold it
    const char* holders;
  } texts[] = {{"--description", &options.description, kTiffTextOption, "a GeoTIFF or GGXF"},
               {"--copyright", &options.copyright, kTiffTextOption, "a GeoTIFF or GGXF"},
               {"--area-of-use", &options.areaOfUse, kTiffTextOption, "a GeoTIFF or GGXF"},
               {"--title", &options.title, kGgxfTextOption, "a GGXF"},
               {"--product-version", &options.productVersion, kGgxfTextOption, "a GGXF"}};
  for (const auto& t : texts) {
    if (t.text->empty()) continue;
    if ((output.options & t.takenBy) == 0) {
      throw UsageError(std::string(t.option) + ": only " + t.holders + " output holds this text");
    }
    if (!IsPrintableUtf8(*t.text)) {
      throw UsageError(std::string(t.option) +
                       ": the text must be printable UTF-8 (no control characters)");
    }
  }
  const bool takesCrs = (output.options & kCrsOption) != 0;
  // Only the target is refused here; a source CRS that the output does not take is passed over
  // without a message.
  if (options.targetCrs != 0 && !takesCrs) {
    throw UsageError("--target-crs: only a GeoTIFF, GGXF or NTv2 output names its target CRS");
  }
  // The outputs that are dated: GeoTIFF (DateTime) and NTv2 (CREATED, UPDATED; the row that
  // names its datums).
  const bool dated = takesTexts || (output.options & kDatumsOption) != 0;
  // An undated output ends here, so a malformed SOURCE_DATE_EPOCH does not stop it.
  if (!dated) return;
  if (takesCrs && options.sourceCrs != 0) {
    const CrsLookUp found = GeographicCrs("--source-crs", options.sourceCrs);
    options.sourceCrsName = found.name;
    options.sourceAxes = found.axes;
  }
  if (takesCrs && options.targetCrs != 0) {
    const CrsLookUp found = GeographicCrs("--target-crs", options.targetCrs);
    options.targetCrsName = found.name;
    options.targetAxes = found.axes;
  }
  std::int64_t seconds = now;
  if (sourceDateEpoch != nullptr) {
    const std::string_view text = sourceDateEpoch;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The emptiness test must come first, as text[0] is read next. The whole text must be
    // consumed, so "12x" fails, as does a number too large for 64 bits; "0" is accepted and gives
    // 1970:01:01 00:00:00.
    if (text.empty() || text[0] == '-' || error != std::errc() ||
        end != text.data() + text.size() || TiffDateTime(seconds).empty()) {
      throw UsageError("SOURCE_DATE_EPOCH: '" + std::string(text) +
                       "' is not a whole number of seconds since 1970 (UTC) before the year 10000");
    }
  }
  options.dateTime = TiffDateTime(seconds);
  // "YYYY:MM:DD ..." to "YYYYMMDD", the 8 bytes of an NTv2 date field.
  options.ntv2Date =
      options.dateTime.substr(0, 4) + options.dateTime.substr(5, 2) + options.dateTime.substr(8, 2);
}

// Fills in a description when the user gave none, and sets gridName from the output's file name in
// any case.
void CompleteExportOptions(ExportOptions& options, const NamedPair& input,
                           std::string_view outputName) {
  if (options.description.empty()) {
    options.description = DefaultDescription(
        std::string(WithoutTrailingBlanks(View(input.pair.identification))), options);
  }
  const std::size_t slash = outputName.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? outputName : outputName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "out/a.b.tif" gives "a.b". A name whose only dot comes first,
  // such as ".tif", is kept whole, so that it does not become empty.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  options.gridName.assign(name);
}

// The input's file name stands in for an identification, extension included: "data/x.gsb" gives
// "x.gsb: latitude and longitude offsets". A description already set is kept.
void CompleteGridFileExportOptions(ExportOptions& options, std::string_view inputName) {
  if (!options.description.empty()) return;
  const std::size_t slash = inputName.rfind('/');
  options.description = DefaultDescription(
      std::string(slash == std::string_view::npos ? inputName : inputName.substr(slash + 1)),
      options);
}

// Returns one line for each side whose chosen CRS and input disagree on the ellipsoid, or an empty
// string. A difference is only reported: the export goes on with the axes of the chosen CRS.
std::string EllipsoidWarnings(const ExportOptions& options, const std::optional<StatedCrs>& source,
                              const std::optional<StatedCrs>& target, std::string_view inputName) {
  constexpr double kWithin = 0.001;  // metres
  auto axesText = [](const EllipsoidAxes& axes) {
    const std::string name = EllipsoidOfAxes(axes.major, axes.minor);
    return ShortestText(axes.major) + " m by " + ShortestText(axes.minor) + " m" +
           (name.empty() ? std::string() : " (" + name + ")");
  };
  std::string warnings;
  const struct {
    const char* option;
    int code;
    const std::string* name;
    const EllipsoidAxes* given;
    const std::optional<StatedCrs>* stated;
    const char* side;
  } sides[] = {{"--source-crs", options.sourceCrs, &options.sourceCrsName, &options.sourceAxes,
                &source, "source"},
               {"--target-crs", options.targetCrs, &options.targetCrsName, &options.targetAxes,
                &target, "target"}};
  for (const auto& s : sides) {
    // A side is compared only when a code was given and the axes are known both for it and in the
    // input. The order matters, as the optional is tested before it is read.
    if (s.code == 0 || !s.given->Known() || !*s.stated || !(*s.stated)->axes.Known()) continue;
    const EllipsoidAxes& stated = (*s.stated)->axes;
    // Both axes must agree within a millimetre. GRS 80 and WGS 84 share the major axis and differ
    // by about 0.0001 m in the minor one, so they count as the same.
    if (std::fabs(stated.major - s.given->major) <= kWithin &&
        std::fabs(stated.minor - s.given->minor) <= kWithin) {
      continue;
    }
    warnings += "kestov: warning: " + std::string(s.option) + " EPSG:" + std::to_string(s.code) +
                " (" + *s.name + ") lies on an ellipsoid of " + axesText(*s.given) + ", but " +
                std::string(inputName) + " states one of " + axesText(stated) + " for its " +
                s.side + "; the output states that of EPSG:" + std::to_string(s.code) + "\n";
  }
  return warnings;
}

std::optional<int> EpsgCode(std::string_view text) {
  constexpr std::string_view prefix = "EPSG:";
  // The length is tested first because this form of std::equal reads as many characters of `text`
  // as the prefix has. Only the text is put in upper case, so "epsg:4326" matches too.
  if (text.size() < prefix.size() ||
      !std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == std::toupper(static_cast<unsigned char>(b));
      })) {
    return std::nullopt;
  }
  const std::string_view digits = text.substr(prefix.size());
  int code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // from_chars stops at the first character that is not a digit, so the end is compared as well:
  // "EPSG:4326x" gives no code. A number too large for int is reported through `error`.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || error != std::errc() ||
      end != digits.data() + digits.size() || code < 1 || code > 32766) {
    return std::nullopt;
  }
  return code;
}

// A CLI11 check: an empty result accepts the value, and other text is the error shown.
std::string CheckEpsgCode(const std::string& value) {
  return EpsgCode(value) ? std::string() : "expected EPSG:N, N from 1 to 32766";
}

// CLI11 keeps references to the strings and to `exports`, so they must outlive the parsing. The
// dates have no check here, because CheckExportOptions judges them together with the kind of
// output.
void AddCrsAndDateOptions(CLI::App& command, std::string& sourceCrs, std::string& targetCrs,
                          ExportOptions& exports, const std::string& sourceDefault) {
  command
      .add_option("--source-crs", sourceCrs,
                  "GeoTIFF or GGXF geographic 2D CRS, NTv2 SYSTEM_F and MAJOR_F, MINOR_F, EPSG:N "
                  "(default: " +
                      sourceDefault + ")")
      ->check(CheckEpsgCode);
  command
      .add_option("--target-crs", targetCrs,
                  "GeoTIFF or GGXF target CRS, NTv2 SYSTEM_T and MAJOR_T, MINOR_T, EPSG:N (a "
                  "geographic 2D CRS, as --source-crs)")
      ->check(CheckEpsgCode);
  command.add_option("--created", exports.ntv2Created,
                     "NTv2 CREATED of the sub-grids written, YYYYMMDD (default: an NTv2 input's "
                     "own, else the date of SOURCE_DATE_EPOCH, else today)");
  command.add_option("--updated", exports.ntv2Updated,
                     "NTv2 UPDATED of the sub-grids written, YYYYMMDD (default as --created)");
}

void ApplyCrsOptions(const std::string& sourceCrs, const std::string& targetCrs,
                     ExportOptions& exports) {
  // The code is read without a test because the option's check has already accepted the text; a
  // caller with unchecked text must test it first. An empty text leaves the code in `exports` as
  // it was.
  if (!sourceCrs.empty()) exports.sourceCrs = *EpsgCode(sourceCrs);
  if (!targetCrs.empty()) exports.targetCrs = *EpsgCode(targetCrs);
}

}  // namespace kestov::cli
