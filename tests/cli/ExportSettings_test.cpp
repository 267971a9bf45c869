// The TIFF DateTime of a GeoTIFF export, from seconds since 1970 (UTC): leap days, century
// years, the 32-bit rollover and the last second that four digits of year hold.
#include "cli/ExportSettings.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestov::cli
