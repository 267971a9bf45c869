// The TIFF DateTime of a GeoTIFF export, from seconds since 1970 (UTC): leap days, century
// years, the 32-bit rollover and the last second that four digits of year hold; the texts a
// user gives for the fields of the exports: NTv2 dates and names, a TERVAL identification; the
// warning on a given CRS whose ellipsoid is not the one the input states.
#include "cli/ExportSettings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/Tables.hpp"

namespace kestov::cli {
namespace {

TEST(ExportSettings, TiffDateTimeOfSecondsSince1970) {
  EXPECT_EQ(TiffDateTime(0), "1970:01:01 00:00:00");
  EXPECT_EQ(TiffDateTime(86399), "1970:01:01 23:59:59");
  EXPECT_EQ(TiffDateTime(951782400), "2000:02:29 00:00:00");
  EXPECT_EQ(TiffDateTime(951868800), "2000:03:01 00:00:00");
  EXPECT_EQ(TiffDateTime(978307199), "2000:12:31 23:59:59");
  EXPECT_EQ(TiffDateTime(2147483648), "2038:01:19 03:14:08");
  EXPECT_EQ(TiffDateTime(4107542400), "2100:03:01 00:00:00");
  EXPECT_EQ(TiffDateTime(253402300799), "9999:12:31 23:59:59");
  EXPECT_EQ(TiffDateTime(253402300800), "");
}

// A given CRS's ellipsoid is held against the input's axes at a millimetre, on each side alone;
// nothing is said where either is not known.
TEST(ExportSettings, EllipsoidWarningsBeyondAMillimetre) {
  const EllipsoidAxes bessel{6377397.155, 6356078.963};
  struct Case {
    const char* what;
    int sourceCode;
    EllipsoidAxes given;   // of --source-crs
    EllipsoidAxes stated;  // what the input states for its source; unknown: none
    bool warned;
  };
  const Case cases[] = {
      {"the same axes", 4314, bessel, bessel, false},
      {"0.9 mm off", 4314, bessel, {bessel.major + 0.0009, bessel.minor}, false},
      {"2 mm off the semi-minor axis", 4314, bessel, {bessel.major, bessel.minor - 0.002}, true},
      {"another ellipsoid", 4326, {6378137.0, 6356752.314245179}, bessel, true},
      {"no CRS given", 0, {}, bessel, false},
      {"the input states no axes", 4326, {6378137.0, 6356752.314245179}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportOptions options;
    options.sourceCrs = c.sourceCode;
    options.sourceCrsName = "CRS";
    options.sourceAxes = c.given;
    const std::optional<StatedCrs> stated = StatedCrs{"", 0, c.stated};
    const std::string said = EllipsoidWarnings(options, stated, std::nullopt, "in.gsb");
    EXPECT_EQ(!said.empty(), c.warned) << said;
    if (c.warned) {
      EXPECT_EQ(said.rfind("kestov: warning: --source-crs EPSG:", 0), 0u) << said;
      EXPECT_NE(said.find("in.gsb states one of"), std::string::npos) << said;
      EXPECT_NE(said.find("for its source"), std::string::npos) << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // The same CRS given as the target is held against the target's axes alone.
    ExportOptions target;
    target.targetCrs = c.sourceCode;
    target.targetAxes = c.given;
    EXPECT_EQ(EllipsoidWarnings(target, stated, std::nullopt, "in.gsb"), "");
    EXPECT_EQ(!EllipsoidWarnings(target, std::nullopt, stated, "in.gsb").empty(), c.warned);
  }
}

TEST(ExportSettings, TextsGivenForTheFieldsOfAnExport) {
  const std::string date = "a date YYYYMMDD (8 digits, as an NTv2 date field holds it) is expected";
  EXPECT_EQ(Ntv2DateProblem("20270102"), "");
  EXPECT_EQ(Ntv2DateProblem("20240229"), "");  // a leap day
  EXPECT_EQ(Ntv2DateProblem("20000229"), "");  // a leap day of a year of 400
  EXPECT_EQ(Ntv2DateProblem("19000229"), "the day 29 is not in the month (01 to 28)");
  EXPECT_EQ(Ntv2DateProblem("20270431"), "the day 31 is not in the month (01 to 30)");
  EXPECT_EQ(Ntv2DateProblem("20270100"), "the day 00 is not in the month (01 to 31)");
  EXPECT_EQ(Ntv2DateProblem("20271301"), "the month 13 is not 01 to 12");
  EXPECT_EQ(Ntv2DateProblem("09991231"), "the year 0999 is before 1000");
  EXPECT_EQ(Ntv2DateProblem("2027-01-02"), date);
  EXPECT_EQ(Ntv2DateProblem("2027012"), date);
  EXPECT_EQ(Ntv2DateProblem("2027O102"), date);

  const OutputKindRow& ntv2 = CommandLineOutput(OutputKind::kNtv2);
  const OutputKindRow& geotiff = CommandLineOutput(OutputKind::kGeoTiff);
  EXPECT_EQ(SubGridNameProblem("CITY_01", ntv2), "");
  EXPECT_EQ(SubGridNameProblem("EIGHTBYT", ntv2), "");
  EXPECT_EQ(SubGridNameProblem("NINEBYTES", ntv2), "at most 8 bytes (an NTv2 name field holds 8)");
  EXPECT_EQ(SubGridNameProblem("NINEBYTES", geotiff), "");
  EXPECT_EQ(SubGridNameProblem("A B", ntv2), "printable ASCII characters without blanks only");
  EXPECT_EQ(SubGridNameProblem("\xc3\xa9", geotiff),
            "printable ASCII characters without blanks only");

  EXPECT_EQ(IdentificationProblem("Kerno grid, release 2 (2027)"), "");
  EXPECT_EQ(IdentificationProblem(std::string(56, 'x')), "");
  EXPECT_EQ(IdentificationProblem(std::string(57, 'x')),
            "57 bytes; a TERVAL header's identification holds 56");
  for (const char* text : {"tab\there", "line\nbreak", "\xc3\xa9t\xc3\xa9", "\x7f"}) {
    EXPECT_EQ(IdentificationProblem(text),
              "printable ASCII characters only (a TERVAL header's identification)")
        << text;
  }
}

}  // namespace
}  // namespace kestov::cli
