#include "output/ReportOpening.hpp"

#include "run/FieldReaders.hpp"

namespace kestov {

void WriteReportOpening(RecordSink& report, const GridGeometry& geometry, std::int32_t inputKind,
                        const Basename& basename, const Identification& identification,
                        const Software& software) {
  static const Layout opening(
      "(/, \" Files '\", A, \"' and '\", A, \"' are\", A,"
      " /, /, \" From the header record(s):\","
      " /, \" Data Identification ='\", A56, \"'\","
      " /, \" Originating software ='\", A8, \"'\","
      " /, /, \" Number of columns =\", I5, \"    Number of rows =\", I5,"
      " /, /, \" Latitude:   minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5,"
      " /, \" Longitude:  minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5)");
  const bool binary = inputKind == kBinaryKind;
  const std::size_t length = static_cast<std::size_t>(NonBlankPosition(View(basename), 2));
  FileName latName = MakeFixedText<32>(View(basename).substr(0, length));
  FileName lonName = latName;
  const std::string_view latExtension = binary ? ".las" : ".laa";
  const std::string_view lonExtension = binary ? ".los" : ".loa";
  latExtension.copy(latName.data() + length, 4);
  lonExtension.copy(lonName.data() + length, 4);
  const std::string_view latShown(latName.data(), length + 4);
  const std::string_view lonShown(lonName.data(), length + 4);
  WriteRecords(report, opening,
               {latShown, lonShown, binary ? " binary." : " ASCII.", View(identification),
                View(software), geometry.nc, geometry.nr, geometry.ymin, geometry.ymax, geometry.dy,
                -geometry.xmax, -geometry.xmin, geometry.dx});
}

}  // namespace kestov
