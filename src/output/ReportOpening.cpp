#include "output/ReportOpening.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

// Fw.d of a value that must read back as itself: the classic field where it does (a whole
// degree in F8.0), otherwise the shortest fixed-point text that does, with a blank before it.
struct ExactField {
  ExactField(float value, int width, int decimals) {
    AppendReal(text, value, width, decimals);
    std::string exact;
    AppendRealReadBack(exact, value, 24, decimals);
    exact.erase(0, exact.find_first_not_of(' '));
    classic = text.compare(text.find_first_not_of(' '), std::string::npos, exact) == 0;
    if (classic) return;
    const std::size_t shown = std::max(static_cast<std::size_t>(width), exact.size() + 1);
    text = std::string(shown - exact.size(), ' ') + exact;
  }
  std::string text;
  bool classic = false;
};

}  // namespace

void WriteReportExtent(RecordSink& report, const GridGeometry& geometry) {
  static const Layout extent(
      "(/, \" Latitude:   minimum =\", A, \"   maximum =\", A, \"  increment =\", A,"
      " /, \" Longitude:  minimum =\", A, \"   maximum =\", A, \"  increment =\", A)");
  static const Layout signs("(\" Longitudes are positive west, latitudes positive north.\")");
  const ExactField fields[] = {{geometry.ymin, 8, 0},  {geometry.ymax, 8, 0},  {geometry.dy, 9, 5},
                               {-geometry.xmax, 8, 0}, {-geometry.xmin, 8, 0}, {geometry.dx, 9, 5}};
  WriteRecords(report, extent,
               {std::string_view(fields[0].text), std::string_view(fields[1].text),
                std::string_view(fields[2].text), std::string_view(fields[3].text),
                std::string_view(fields[4].text), std::string_view(fields[5].text)});
  // A grid on whole degrees keeps the classic lines; the edges of any other are its outer
  // nodes' own positions, and the sign of its longitudes is said.
  const bool classic = std::all_of(std::begin(fields), std::end(fields),
                                   [](const ExactField& f) { return f.classic; });
  if (!classic) WriteRecords(report, signs, {});
}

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
