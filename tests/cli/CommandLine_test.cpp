// The command line against the dialogue: the same files for the same request, and one line and
// exit status 2 for every refused one.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

// Runs kestov as a separate process in temporary folders and judges it by its exit status, its two
// output streams and the files it leaves. Where the dialogue is the reference, it is fed typed
// answers on the same input pair as the command line, and the files of both are compared byte for
// byte. FilesIn turns a folder into a map from name to contents, which serves to compare two
// folders, or one folder before and after a run. Snapshots must therefore be taken after the
// sample pairs are made and before the program is started. The remaining tests cover refusals, the
// progress bar, and the help and version texts.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // The iterator gives entries in no fixed order and does not go down into subfolders; the map
  // sorts by name, so two snapshots can be compared with ==.
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
  }
  return files;
}

// One request in its two forms. The answers and the arguments must ask for the same thing, and
// both must name the output "out", since the comparison goes by file name.
struct Equivalence {
  const char* what;
  const char* sample;   // arguments of the sample generator
  // Each "\n" ends one answer, and a bare one leaves that answer empty. The dialogue counts
  // longitude positive west and takes the lower number first: 30.5, 40.5, 80.25, 90.75 is the
  // window 30.5N,40.5N,90.75W,80.25W. East longitudes are therefore negative: -20.5, -5.5 stands
  // for 5.5E,20.5E.
  const char* answers;  // the dialogue's typed answers
  std::vector<std::string> arguments;
};

// Whole folders are compared, inputs included, so a changed input or a stray extra file fails the
// test as surely as a wrong output does.
TEST(CommandLine, ConvertWritesTheFilesTheDialogueWrites) {
  // 51 nodes at 0.5 degrees span 50 * 0.5 = 25 degrees: 0 to 25 E and 50 S to 25 S. Windows used
  // with this grid have to stay inside those limits.
  const char* southEast = "--west 0 --south -50 --columns 51 --rows 51 --dx 0.5 --dy 0.5";
  const Equivalence cases[] = {
      {"binary to ASCII transfer, a window",
       "",
       "\n\n\n\n\nA\nout\n30.5\n40.5\n80.25\n90.75\n\n",
       {"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30.5N,40.5N,90.75W,80.25W"}},
      {"binary to binary, the whole grid",
       "",
       "\n\n\n\n\nB\nout\n\n\n\n\n\n",
       {"convert", "kerno.las", "--to", "binary", "-o", "out"}},
      {"binary to graphics in metres, signed limits",
       "",
       "\n\n\n\n\nG\nM\nout\n35\n37\n100\n104\n\n",
       {"convert", "kerno", "--to", "graphics", "--units", "metres", "-o", "out", "--window",
        "35,37,-104,-100"}},
      {"ASCII transfer to graphics in seconds",
       "--form ascii",
       "\n\nA\n\n\nG\n\nout\n\n\n\n\n\n",
       {"convert", "kerno", "--to", "graphics", "-o", "out"}},
      {"ASCII transfer to binary, a window",
       "--form ascii",
       "\n\nA\n\n\nB\nout\n30\n33\n95\n101\n\n",
       {"convert", "kerno.loa", "--to", "binary", "-o", "out", "--window", "30N,33N,101W,95W"}},
      {"ASCII transfer to the report",
       "--form ascii",
       "\n\nA\n\n\nI\nout\n",
       {"convert", "kerno", "--to", "report", "-o", "out"}},
      {"the report equals info --report",
       "",
       "\n\n\n\n\nI\nout\n",
       {"info", "kerno", "--report", "out.inf", "--quiet"}},
      {"south of the equator, east of Greenwich, ASCII transfer",
       southEast,
       "\n\n\n\n\nA\nout\n-40.5\n-30.5\n-20.5\n-5.5\n\n",
       {"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "40.5S,30.5S,5.5E,20.5E"}},
      {"south of the equator, east of Greenwich, graphics",
       southEast,
       "\n\n\n\n\nG\ns\nout\n-40\n-36\n-12\n-6\n\n",
       {"convert", "kerno", "--to", "graphics", "-o", "out", "--window", "-40,-36,6,12"}},
  };
  for (const Equivalence& c : cases) {
    SCOPED_TRACE(c.what);
    // Two folders, so that both runs can write under the same names without one overwriting the
    // other.
    TempDir dialogue;
    TempDir commandLine;
    MakeSample(dialogue.path(), c.sample);
    MakeSample(commandLine.path(), c.sample);
    // Taken before the dialogue runs, so that its size counts the input files alone.
    const auto inputs = FilesIn(dialogue.path());
    const ProcessResult asked = RunKestovProcess(dialogue.path(), c.answers);
    ASSERT_EQ(asked.exitStatus, 0) << asked.standardError;
    const ProcessResult run = RunKestovArguments(commandLine.path(), c.arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    // One case goes through info, which prints its statistics on stdout, so the check is tied to
    // the command.
    if (c.arguments[0] == "convert") {
      EXPECT_EQ(run.standardOutput, "");  // convert is silent on stdout
    }
    const auto expected = FilesIn(dialogue.path());
    const auto actual = FilesIn(commandLine.path());
    // Without this, two runs that both wrote nothing would count as equal.
    EXPECT_GT(expected.size(), inputs.size());
    // Equal counts, together with every expected name being found below, prove that the two sets
    // of names are the same; the loop alone would miss an extra file from the command line.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      // Has to stop the test here: at() on the next line throws for a name that is not in the map.
      ASSERT_TRUE(actual.count(name)) << name;
      // Compared inside EXPECT_TRUE so that a failure prints the described difference and not the
      // whole contents of both files.
      EXPECT_TRUE(actual.at(name) == bytes)
          << name << ": " << DescribeDifference(bytes, actual.at(name));
    }
  }
}

// The command line reads the pair once and writes the graphics header again at the end, with
// the extremes its rows gave; the dialogue finds them first. Their files are the same bytes
// where the extremes are not plain numbers too, at every thread count: NaN nodes, infinities,
// a component without one number.
TEST(CommandLine, GraphicsHeadersWrittenLastAreTheDialoguesWhateverTheValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    // Gives the shifts of the node in column k and row i as a pair, latitude first and longitude
    // second.
    NodeShifts shifts;
  };
  // The first case has a single NaN node in latitude. The second fills all of column 3 with
  // +infinity in latitude and all of row 90 with -infinity in longitude. The third leaves latitude
  // without any number while longitude stays ordinary, so one header has real extremes and the
  // other has none.
  const Case cases[] = {
      {"NaN among numbers",
       [nan](std::int32_t k, std::int32_t i) {
         return std::pair(k == 7 && i == 40 ? nan : 0.01f * static_cast<float>(k),
                          -0.02f * static_cast<float>(i));
       }},
      {"infinities of both signs",
       [inf](std::int32_t k, std::int32_t i) {
         return std::pair(k == 3 ? inf : 0.5f, i == 90 ? -inf : 0.25f * static_cast<float>(k));
       }},
      {"no number in the latitude component",
       [nan](std::int32_t k, std::int32_t) { return std::pair(nan, static_cast<float>(k)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dialogue;
    // 30 x 200 nodes: several batches of rows at every thread count below.
    const GridHeader header = InputHeader(30, 200, -100.0f, 0.5f, 10.0f, 0.125f);
    // The pair has to be called kerno: the first five answers below are empty and type no name for
    // it.
    WriteInputPair(InputForm::kBinary, dialogue / "kerno", header, c.shifts);
    const ProcessResult asked =
        RunKestovProcess(dialogue.path(), "\n\n\n\n\nG\nM\nout\n\n\n\n\n\n");
    ASSERT_EQ(asked.exitStatus, 0) << asked.standardError;
    // Read once for each case; the files of all three thread counts are held against these same
    // bytes.
    const std::string lat = ReadFileBytes(dialogue / "out.lam");
    const std::string lon = ReadFileBytes(dialogue / "out.lom");
    // The runs share the dialogue's folder and thus its very input pair. Their output is called
    // cli, which keeps it apart from the dialogue's out.
    for (const char* threads : {"1", "3", "8"}) {
      SCOPED_TRACE(std::string("threads ") + threads);
      const ProcessResult run = RunKestovArguments(
          dialogue.path(), {"convert", "kerno", "--to", "graphics", "--units", "metres", "-o",
                            "cli", "--quiet", "--threads", threads});
      ASSERT_EQ(run.exitStatus, 0) << run.standardError;
      EXPECT_TRUE(ReadFileBytes(dialogue / "cli.lam") == lat)
          << DescribeDifference(lat, ReadFileBytes(dialogue / "cli.lam"));
      EXPECT_TRUE(ReadFileBytes(dialogue / "cli.lom") == lon)
          << DescribeDifference(lon, ReadFileBytes(dialogue / "cli.lom"));
    }
  }
}

// info --report writes the report of the whole grid, whichever window the statistics on stdout
// cover, under a name of any length (the 28 characters of a typed basename are the dialogue's).
TEST(CommandLine, InfoReportIsTheWholeGridsReportWhateverTheWindowOrName) {
  struct Case {
    const char* window;  // empty: no --window
    const char* report;
  };
  // The sample spans 20..50 N, 131..63 W: windows sharing every edge with it, all but one, a few
  // or none.
  const Case cases[] = {
      {"", "whole.inf"},
      {"20N,50N,131W,63W", "every-edge.inf"},
      {"21N,50N,131W,63W", "all-but-south.inf"},
      {"20N,49N,131W,63W", "all-but-north.inf"},
      {"20N,50N,130W,63W", "all-but-west.inf"},
      {"20N,50N,131W,64W", "all-but-east.inf"},
      {"20N,50N,100W,63W", "rows-and-east.inf"},
      {"30N,40N,100W,90W", "inside.inf"},
      {"30N,40N,100W,90W", "reports/of/the/sample/pair/kerno.inf"},
  };
  TempDir dialogue;
  MakeSample(dialogue.path(), "");
  const ProcessResult asked = RunKestovProcess(dialogue.path(), "\n\n\n\n\nI\nout\n");
  ASSERT_EQ(asked.exitStatus, 0) << asked.standardError;
  const std::string expected = ReadFileBytes(dialogue / "out.inf");
  TempDir run;
  MakeSample(run.path(), "");
  // The folders are made beforehand, so the case with the long name tests only the name and not
  // the making of folders.
  fs::create_directories(run / "reports/of/the/sample/pair");
  // All cases share one folder, but each has a report name of its own, so a report that was not
  // written cannot be mistaken for an earlier one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.report);
    std::vector<std::string> arguments = {"info", "kerno", "--report", c.report};
    // An empty window in the table means that the option is left out; passing --window with an
    // empty value would be refused as "an empty window".
    if (*c.window != '\0') arguments.insert(arguments.end(), {"--window", c.window});
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::string written = ReadFileBytes(run / c.report);
    EXPECT_TRUE(written == expected) << DescribeDifference(expected, written);
  }
}

// All cases run in one folder, which works only because no refused request may change it; the
// snapshot is checked again after each run.
TEST(CommandLine, RefusedRequestsSayWhyOnOneLineAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;  // what the line must say: the option, and where it matters the reason
  };
  // The sample spans 20 to 50 N, so the window 10,15 misses it altogether, and 40,30 has its south
  // above its north. 30,40,-100 is one limit short, and 40E puts an east letter on a latitude.
  // -100,-99 is 1 degree wide where an ASCII transfer window needs 6. DATUM_B12 has 9 characters,
  // and an NTv2 name field holds 8.
  const Case cases[] = {
      {{"convert", "kerno", "--to", "tiff", "-o", "out"}, "--to"},
      {{"convert", "kerno", "--to", "ascii"}, "-o"},
      {{"convert", "--to", "ascii", "-o", "out"}, "PAIR"},
      {{"convert", "nothing", "--to", "ascii", "-o", "out"}, "PAIR"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--bogus"}, "--bogus"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "10,15,-100,-90"},
       "--window"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "40,30,-100,-90"},
       "--window"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30,40,-100"}, "--window"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30N,40E,100W,90W"},
       "--window"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30,40,-100,-99"},
       "--window"},
      {{"convert", "kerno", "--to", "binary", "-o", "kerno"}, "-o"},
      {{"convert", "kerno", "--to", "binary", "-o", "./kerno"}, "-o"},
      {{"convert", "kerno", "--to", "ascii", "-o", "folder/"}, "-o"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--units", "metres"}, "--units"},
      {{"convert", "kerno", "--to", "report", "-o", "out", "--window", "30,40,-100,-90"},
       "--window"},
      {{"convert", "both", "--to", "ascii", "-o", "out"}, "--from"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--from", "ascii"}, "PAIR"},
      // Half a pair is a pair that cannot be opened, and counts when both forms are looked for.
      {{"convert", "half", "--to", "ascii", "-o", "out"},
       "PAIR: 'half.los' cannot be opened: there is no such file"},
      {{"convert", "halfbinary", "--to", "ascii", "-o", "out"},
       "--from: both a binary and an ASCII transfer pair are named 'halfbinary'"},
      {{"convert", "halfascii", "--to", "binary", "-o", "out"},
       "--from: both a binary and an ASCII transfer pair are named 'halfascii'"},
      {{"info", "kerno", "--report", "kerno.las"}, "--report"},
      // GeoTIFF keys hold EPSG codes of at most 32766; nothing may wrap or overflow.
      {{"convert", "kerno", "--to", "geotiff", "-o", "out", "--source-crs", "EPSG:99999999999"},
       "--source-crs"},
      {{"convert", "kerno", "--to", "geotiff", "-o", "out", "--source-crs", "EPSG:70000"},
       "--source-crs"},
      {{"convert", "kerno", "--to", "geotiff", "-o", "out", "--source-crs", "4326"},
       "--source-crs"},
      {{"convert", "kerno", "--to", "ascii", "-o", "out", "--source-crs", "EPSG:4326"},
       "--source-crs"},
      {{"convert", "kerno", "--to", "geotiff", "-o", "out", "--source-datum", "DATUM_A"},
       "--source-datum"},
      {{"convert", "kerno", "--to", "ntv2", "-o", "out", "--target-datum", "DATUM_B12"},
       "--target-datum"},
      {{"frobnicate"}, "frobnicate"},
  };
  TempDir run;
  MakeSample(run.path(), "");
  MakeSample(run.path(), "--basename both");
  MakeSample(run.path(), "--basename both --form ascii");
  MakeSample(run.path(), "--basename half");
  fs::remove(run / "half.los");
  // Named after the form that loses a file: halfbinary keeps only its .los beside a whole ASCII
  // transfer pair, and halfascii keeps only its .loa beside a whole binary pair. Either leftover
  // is enough to make the name ambiguous without --from.
  MakeSample(run.path(), "--basename halfbinary");
  MakeSample(run.path(), "--basename halfbinary --form ascii");
  fs::remove(run / "halfbinary.las");
  MakeSample(run.path(), "--basename halfascii");
  MakeSample(run.path(), "--basename halfascii --form ascii");
  fs::remove(run / "halfascii.laa");
  // Must follow the last change to the sample files, or every case would report a difference.
  const auto before = FilesIn(run.path());
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    // Has to come first: for an empty text both find and size() - 1 give npos, and the one-line
    // check below would pass.
    ASSERT_FALSE(result.standardError.empty());
    // The first line break being the last character means exactly one line, properly ended.
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
        << result.standardError;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the prefix.
    EXPECT_EQ(result.standardError.rfind("kestov: ", 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find(c.named), std::string::npos) << result.standardError;
    // Contents are compared as well as names, so an input overwritten by a request such as "-o
    // kerno" or "--report kerno.las" is caught too.
    EXPECT_TRUE(FilesIn(run.path()) == before);
  }
}

// Every option is checked before a file is opened: the same usage error, word for word,
// whether the pair is there or not.
TEST(CommandLine, AUsageErrorDoesNotDependOnThePair) {
  // Each of these can be refused from the arguments alone: 30,40,-100 has three limits whatever
  // the grid is, and ".las" leaves no basename once its extension is taken off. A window that
  // merely misses the grid needs the pair's header and does not belong in this list.
  const std::vector<std::string> cases[] = {
      {"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30,40,-100"},
      {"convert", "kerno", "--to", "ascii", "-o", "out", "--window", "30N,40E,100W,90W"},
      {"convert", "kerno", "--to", "ascii", "-o", "out", "--units", "metres"},
      {"convert", "kerno", "--to", "ascii", "-o", "folder/"},
      {"convert", "kerno", "--to", "binary", "-o", ".las"},
      {"convert", "kerno", "--to", "graphics", "-o", "folder/.lam", "--units", "metres"},
      {"convert", "kerno", "--to", "ntv2", "-o", ".gsb"},
      {"convert", "kerno", "--to", "binary", "-o", "out", "--description", "a grid"},
      {"convert", "kerno", "--to", "geotiff", "-o", "out", "--target-crs", "EPSG:0"},
      {"convert", "kerno", "--to", "report", "-o", "out", "--window", "30,40,-100,-90"},
      {"convert", "kerno", "--to", "ntv2", "-o", "out", "--source-datum", "DATUM_A12"},
      {"convert", "kerno", "--to", "binary", "-o", "out", "--source-crs", "EPSG:4326"},
      {"info", "kerno", "--window", "north,40,-100,-90"},
      {"info", "kerno", "--report", "folder/"},
      {"plot", "kerno", "-o", "out.png", "--width", "0"},
      {"plot", "kerno", "-o", "out.png", "--window", "30,40"},
      {"plot", "kerno", "-o", "out.gif"},
      {"plot", "kerno", "-o", "out.png", "--title", "two\nlines"},
      {"plot", "kerno", "-o", "out.png", "--title", " "},
      {"diff", "kerno", "kerno", "--plot", "folder/"},
      {"diff", "kerno", "kerno", "--window", "31N,32N,104W"},
  };
  // The same arguments run in a folder that holds the pair and in an empty one. Nothing but the
  // pair differs, so any difference in the messages comes from having looked at it.
  TempDir withPair;
  MakeSample(withPair.path(), "");
  TempDir empty;
  for (const std::vector<std::string>& arguments : cases) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult there = RunKestovArguments(withPair.path(), arguments);
    const ProcessResult missing = RunKestovArguments(empty.path(), arguments);
    EXPECT_EQ(there.exitStatus, 2);
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.standardError, there.standardError);
    // A pair that cannot be opened is reported under PAIR, so the absence of that word shows that
    // the option was refused on its own account.
    EXPECT_EQ(there.standardError.find("PAIR"), std::string::npos) << there.standardError;
  }
}

// On a terminal a progress bar is drawn in place during the row passes and erased before the
// summary line; elsewhere stderr holds the summary line alone.
TEST(CommandLine, AProgressBarOnATerminalOnly) {
  // script runs a command on a pseudo-terminal, which is how the program comes to see a terminal
  // here.
  KESTOV_REQUIRE_TOOL("script");
  struct Case {
    // NAME has to appear in each command, because replace() throws when find() gives npos. Only
    // the first one is replaced.
    const char* command;  // after kestov, writing NAME
    const char* summary;  // the start of the summary line for NAME "pty"
    bool report;          // a report on stdout, which --quiet keeps
  };
  const Case cases[] = {
      {"convert kerno --to ascii -o NAME", "kerno.las/.los (binary, 273 x 121) -> pty.laa/.loa",
       false},
      {"plot kerno -o NAME.png", "kerno.las/.los (binary, 273 x 121) -> pty.png", false},
      {"diff kerno kerno.las --plot NAME.png",
       "kerno.las/.los (binary, 273 x 121) vs kerno.las/.los (binary, 273 x 121)", true},
  };
  TempDir run;
  MakeSample(run.path(), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Gives each of the three runs of a case its own output name: pty, plain and quiet.
    auto command = [&](const std::string& name) {
      std::string text = c.command;
      text.replace(text.find("NAME"), 4, name);
      return text;
    };
    // A sanitizer build keeps its list of suppressed leaks (fontconfig's, which the picture
    // loads) off the terminal.
    auto onTerminal = [&](const std::string& arguments) {
      // The -e of script passes on the program's exit status, -q drops script's own messages, and
      // /dev/null takes the typescript while the screen still arrives on stdout. The single quotes
      // inside the double ones keep the program's path in one piece for the inner shell. The
      // ${...:+...} part puts any LSAN_OPTIONS already set in front, joined by a colon.
      return RunCommand(run.path(), std::string("LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_"
                                                "suppressions=0 script -qec \"'") +
                                        KESTOV_BINARY + "' " + arguments + "\" /dev/null");
    };
    const ProcessResult terminal = onTerminal(command("pty"));
    ASSERT_EQ(terminal.exitStatus, 0) << terminal.standardError;
    // A terminal mixes stdout and stderr into one stream, so the bar, its erasure and the summary
    // are all looked for here, in the order in which they were drawn.
    const std::string& screen = terminal.standardOutput;
    const std::size_t bar = screen.find("\r[");
    // A carriage return and the code that clears to the end of the line. The last one is taken, as
    // it must come after the whole bar and before the summary. It cannot be confused with "\r[",
    // since an escape character follows its carriage return.
    const std::size_t erased = screen.rfind("\r\033[K");
    const std::size_t summary = screen.find(c.summary);
    ASSERT_NE(bar, std::string::npos) << screen;
    ASSERT_NE(erased, std::string::npos) << screen;
    ASSERT_NE(summary, std::string::npos) << screen;
    EXPECT_LT(bar, erased);
    EXPECT_LT(erased, summary);
    // Both streams are joined, so a carriage return on either of them would be found.
    const ProcessResult plain = RunCommand(
        run.path(), std::string("'") + KESTOV_BINARY + "' " + command("plain") + " 2>&1");
    EXPECT_EQ(plain.exitStatus, 0) << plain.standardOutput;
    EXPECT_EQ(plain.standardOutput.find('\r'), std::string::npos) << plain.standardOutput;
    // With --quiet the bar and the summary must both go. For convert and plot that leaves an empty
    // screen; for diff the report remains and has to start at the very first character.
    const std::string quiet = onTerminal(command("quiet") + " --quiet").standardOutput;
    if (c.report) {
      EXPECT_EQ(quiet.rfind("A:  ", 0), 0u) << quiet;
      EXPECT_EQ(quiet.find("\r["), std::string::npos) << quiet;
      EXPECT_EQ(quiet.find(c.summary), std::string::npos) << quiet;
    } else {
      EXPECT_EQ(quiet, "");
    }
  }
}

TEST(CommandLine, HelpAndVersion) {
  TempDir run;
  const ProcessResult version = RunKestovArguments(run.path(), {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  // Compared whole, so a new version number has to be entered here as well.
  EXPECT_EQ(version.standardOutput, "kestov 1.01\n");
  // Each help names what belongs to it: the commands, or the command's own options.
  struct Help {
    std::vector<std::string> arguments;
    std::vector<const char*> said;
  };
  const Help helps[] = {
      {{"--help"}, {"Usage", "convert", "info", "plot", "diff"}},
      {{"convert", "--help"}, {"Usage", "--to", "--window", "-o"}},
      {{"info", "--help"}, {"Usage", "--report", "--json"}},
      {{"info", "-h"}, {"Usage", "--report"}},
  };
  for (const Help& h : helps) {
    std::string shown;
    for (const std::string& a : h.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    // Help that was asked for is a success: it goes to stdout with status 0, and stderr stays
    // empty.
    const ProcessResult help = RunKestovArguments(run.path(), h.arguments);
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* text : h.said) {
      EXPECT_NE(help.standardOutput.find(text), std::string::npos) << text << help.standardOutput;
    }
    EXPECT_EQ(help.standardError, "");
  }
  // A help or version text that cannot be written is a failure, not a success.
  if (!fs::exists("/dev/full")) return;
  // Every write to /dev/full fails as if the disk were full. A short text may sit in a buffer
  // until it is flushed, so the failure can appear only at the end, after the printing itself
  // seemed to work.
  for (const char* arguments : {"--version", "--help", "convert --help", "info -h"}) {
    SCOPED_TRACE(arguments);
    std::string command = KESTOV_BINARY;
    command.append(" ").append(arguments).append(" >/dev/full");
    const ProcessResult full = RunCommand(run.path(), command);
    // Status 1 marks a request that was understood but failed while running, unlike the 2 of a
    // refused one.
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.standardError, "kestov: write failed on the standard output\n");
  }
}

}  // namespace
}  // namespace kestov::test
