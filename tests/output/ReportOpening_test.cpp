/*
 * Compares, byte for byte, the text that describes an input grid in a report. Both tests build a
 * grid geometry, write it through a TextOutputFile into a fresh temporary directory, commit the
 * file and read it back. The first covers the whole opening of a pair's report, the second the
 * extent lines alone. They share two geometries, so the same grid is seen with its edges rounded
 * to whole degrees in one and at its nodes' own positions in the other.
 */
#include "output/ReportOpening.hpp"

#include <gtest/gtest.h>

#include "cli/Tables.hpp"
#include "io/Files.hpp"
#include "support/TestSupport.hpp"
#include "window/WindowScreens.hpp"

namespace kestov {
namespace {

// The blank lines count among the eleven records, the leading one included, and every record ends
// in CR LF.
TEST(ReportOpening, ElevenRecordsForABinaryAndAnAsciiTransferInput) {
  struct Case {
    const char* name;
    InputForm form;
    const char* basename;
    GridGeometry geometry;
    std::string expected;
  };
  // 18 characters of text and 38 blanks fill the 56-character field; the report prints the blanks
  // inside the quotes.
  const std::string identification = "KESTOV SAMPLE GRID" + std::string(38, ' ');
  // clang-format off
  const Case cases[] = {
      {"binary", InputForm::kBinary, "kerno", test::StandardGrid(),
       "\r\n"
       " Files 'kerno.las' and 'kerno.los' are binary.\r\n"
       "\r\n"
       " From the header record(s):\r\n"
       " Data Identification ='" + identification + "'\r\n"
       " Originating software ='GEN     '\r\n"
       "\r\n"
       " Number of columns =  273    Number of rows =  121\r\n"
       "\r\n"
       " Latitude:   minimum =     20.   maximum =     50.  increment =   .25000\r\n"
       " Longitude:  minimum =     63.   maximum =    131.  increment =   .25000\r\n"},
      // Edges that are not whole degrees are shown rounded; a 28-character basename gives
      // names of 32 characters.
      {"ascii", InputForm::kAscii, "abcdefghijklmnopqrstuvwxyz01",
       test::MakeGeometry(-131.4f, 0.125f, 401, 24.75f, 0.0625f, 12),
       "\r\n"
       " Files 'abcdefghijklmnopqrstuvwxyz01.laa' and 'abcdefghijklmnopqrstuvwxyz01.loa' are"
       " ASCII.\r\n"
       "\r\n"
       " From the header record(s):\r\n"
       " Data Identification ='" + identification + "'\r\n"
       " Originating software ='GEN     '\r\n"
       "\r\n"
       " Number of columns =  401    Number of rows =   12\r\n"
       "\r\n"
       " Latitude:   minimum =     25.   maximum =     25.  increment =   .06250\r\n"
       " Longitude:  minimum =     81.   maximum =    131.  increment =   .12500\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = (dir / "report.inf").string();
    TextOutputFile report;
    report.Create(path);
    // The form's row supplies the file extensions as well as being passed to the writer, so the
    // cases give only a basename: "kerno" in binary form becomes kerno.las and kerno.los.
    const InputFormRow& row = cli::CommandLineForm(c.form);
    const PairExtensions extensions = row.extensions;
    const std::string base = c.basename;
    WriteReportOpening(report, c.geometry, row, base + std::string(extensions.lat),
                       base + std::string(extensions.lon), MakeFixedText<56>(identification),
                       MakeFixedText<8>("GEN"));
    // Commit comes before the file is read back by its path.
    report.Commit();
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_EQ(bytes, c.expected) << test::DescribeDifference(c.expected, bytes);
  }
}

// The extent of a grid file's sub-grid: classic fields on whole degrees, the nodes' own
// positions (and the signs) otherwise.
TEST(ReportOpening, ExtentOfAGridFileStatesItsNodesNotTheWholeDegreesAround) {
  // Longitudes go in positive east and come out positive west, so the edges swap. From 5.55 E, 660
  // steps of 1/120 degree reach 11.05 E, which prints as minimum -11.05 and maximum -5.55. The
  // 81.399994 is float arithmetic: the float nearest 131.4 is about 131.399994, and 50 degrees
  // less is no longer the float nearest 81.4.
  struct Case {
    const char* name;
    GridGeometry geometry;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"whole degrees", test::StandardGrid(),
       "\r\n"
       " Latitude:   minimum =     20.   maximum =     50.  increment =   .25000\r\n"
       " Longitude:  minimum =     63.   maximum =    131.  increment =   .25000\r\n"},
      {"quarter degrees", test::MakeGeometry(-131.4f, 0.125f, 401, 24.75f, 0.0625f, 12),
       "\r\n"
       " Latitude:   minimum =   24.75   maximum = 25.4375  increment =   .06250\r\n"
       " Longitude:  minimum = 81.399994   maximum =   131.4  increment =   .12500\r\n"
       " Longitudes are positive west, latitudes positive north.\r\n"},
      // A spacing that F9.5 cannot hold (30 seconds of arc) is shown as it reads back.
      {"30 seconds", test::MakeGeometry(5.55f, 1.0f / 120, 661, 45.5f, 1.0f / 120, 313),
       "\r\n"
       " Latitude:   minimum =    45.5   maximum =    48.1  increment = .008333334\r\n"
       " Longitude:  minimum =  -11.05   maximum =   -5.55  increment = .008333334\r\n"
       " Longitudes are positive west, latitudes positive north.\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = (dir / "report.inf").string();
    TextOutputFile report;
    report.Create(path);
    // Only the geometry is passed, so the expected text has no file names, identification or node
    // counts.
    WriteReportExtent(report, c.geometry);
    report.Commit();
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_EQ(bytes, c.expected) << test::DescribeDifference(c.expected, bytes);
  }
}

}  // namespace
}  // namespace kestov
