/*
 * Takes one run from the opening screens to the closing line: the selected input pair leads to the
 * output choice, then to the window, then to the statistics, and the writer receives them all. One
 * channel table serves these steps, so the files are closed here, after the last of them. Without
 * a selected pair the steps in between are skipped, but the inputs are still closed and the end
 * record written.
 */
#include "run/Driver.hpp"

#include <optional>

#include "gridfiles/FormsAndKinds.hpp"
#include "input/SelectInputPair.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/Version.hpp"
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
  const std::optional<SelectedInput> selected = SelectInputPair(console, channels);
  std::optional<OutputChoice> output;
  if (selected) {
    const InputPair& input = selected->pair;
    output = ChooseOutput(console, channels, input, selected->basename);
    const ExtractionWindow window = ChooseWindow(console, input.geometry, *output->kind);
    // A kind that describes the input gets the statistics table in outLat as well as on the
    // screen; for other kinds the null pointer keeps it to the screen.
    RecordSink* report =
        output->kind->describesInput ? &channels[units.outLat].textOutput() : nullptr;
    const ShiftStatistics statistics =
        ComputeShiftStatistics(console, input.rows(), input.geometry, window, report);
    WriteGridPair(console, channels, input, *output, window, statistics);
  }
  channels[units.inLat].Close();
  channels[units.inLon].Close();
  if (output) {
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
