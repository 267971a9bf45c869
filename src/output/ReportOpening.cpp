/*
 * Writes the opening of the report through one layout, whose fields take the listed values
 * strictly in order.
 */
#include "output/ReportOpening.hpp"

namespace kestov {

void WriteReportOpening(RecordSink& report, const GridGeometry& geometry, const InputFormRow& form,
                        std::string_view latName, std::string_view lonName,
                        const Identification& identification, const Software& software) {
  // Built on the first call and kept for later ones.
  static const Layout opening(
      "(/, \" Files '\", A, \"' and '\", A, \"' are\", A,"
      " /, /, \" From the header record(s):\","
      " /, \" Data Identification ='\", A56, \"'\","
      " /, \" Originating software ='\", A8, \"'\","
      " /, /, \" Number of columns =\", I5, \"    Number of rows =\", I5,"
      " /, /, \" Latitude:   minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5,"
      " /, \" Longitude:  minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5)");
  // The longitudes change sign, so the extremes swap places: xmin -120 and xmax -100 are shown as
  // minimum 100 and maximum 120. Reordering this list would put values under the wrong labels.
  WriteRecords(report, opening,
               {latName, lonName, form.reported, View(identification), View(software), geometry.nc,
                geometry.nr, geometry.ymin, geometry.ymax, geometry.dy, -geometry.xmax,
                -geometry.xmin, geometry.dx});
}

}  // namespace kestov
