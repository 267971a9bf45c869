#include "run/Driver.hpp"

#include "gridfiles/Layouts.hpp"
#include "input/SelectInputPair.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "output/ChooseOutput.hpp"
#include "output/WriteGridPair.hpp"
#include "run/OpeningScreens.hpp"
#include "stats/ShiftStatistics.hpp"
#include "window/ChooseWindow.hpp"

namespace kestov {

int RunKestov(std::istream& keyboard, std::ostream& screen) {
  const UnitTable units;
  Console console(keyboard, screen);
  Channels channels(units);

  ShowOpeningScreens(console, kProgramVersion);

  bool abandon = false;
  InputForm inputKind = kBinaryKind;
  Basename basename = MakeFixedText<28>("");
  Identification identification = MakeFixedText<56>("");
  Software software = MakeFixedText<8>("");
  GridGeometry geometry;
  SelectInputPair(console, channels, inputKind, abandon, basename, identification, software,
                  geometry);

  OutputKind outputKind = kOutputBinary;
  if (!abandon) {
    FileName outLatName = MakeFixedText<32>("");
    FileName outLonName = MakeFixedText<32>("");
    ShiftUnits shiftUnits = kArcSeconds;
    ChooseOutput(console, channels, geometry, inputKind, outputKind, outLatName, outLonName,
                 basename, identification, software, shiftUnits);
    ExtractionWindow window;
    ChooseWindow(console, geometry, outputKind, window);
    ShiftStatistics statistics;
    ComputeShiftStatistics(console, channels, geometry, inputKind, outputKind, window.firstColumn,
                           window.lastColumn, window.firstRow, window.lastRow, statistics);
    if (outputKind != kOutputReport) {
      WriteGridPair(console, channels, geometry, statistics, inputKind, outputKind, window,
                    outLatName, outLonName, shiftUnits);
    }
  }

  channels[units.inLat].Close();
  channels[units.inLon].Close();
  if (!abandon) {
    // The report, or both files of a pair, at once (a report leaves outLon empty).
    CloseOutputsTogether(channels, {units.outLat, units.outLon});
  }
  static const Layout endRecord("(\" End of program KESTOV\")");
  console.Write(endRecord);
  console.Finish();
  console.WritePlainLine("Stop - Program terminated.");
  return 0;
}

}  // namespace kestov
