/*
 * Plays the output dialogue with typed keys and checks what it shows and what it chooses: kind,
 * file names, units and, for a report, the opening of the file. RunChooseOutput prepares an input
 * pair, lets ChooseOutput talk to a console fed with the keys, and returns the screen with the
 * choice. The expected screens are joined from kMenu, GridNameQuestion and InputNameRefused, so
 * the order of the questions is checked along with their text. Tests work inside an InFreshFolder,
 * because the names are relative and some refusals depend on which files exist.
 */
#include "output/ChooseOutput.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cli/Tables.hpp"
#include "gridfiles/FormsAndKinds.hpp"
#include "io/FileNames.hpp"
#include "support/TestSupport.hpp"
#include "window/WindowScreens.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::Shown;

// Runs the test body with a fresh empty folder as the current folder, so that the names the
// dialogue composes and the report it creates land there.
class InFreshFolder {
 public:
  // The old folder is read while the members are initialised, before the body changes it.
  InFreshFolder() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  // The destructor body runs before the members are destroyed, so the process has left the
  // temporary folder by the time dir_ goes.
  ~InFreshFolder() { fs::current_path(previous_); }
  // A copy would set the current folder back a second time, at a moment of its own.
  InFreshFolder(const InFreshFolder&) = delete;
  InFreshFolder& operator=(const InFreshFolder&) = delete;
  // The fixed content lets a test see later that the dialogue left the file as it was.
  void Touch(const std::string& name) const { test::WriteFileBytes(dir_ / name, "grid"); }

 private:
  test::TempDir dir_;
  fs::path previous_;
};

// An output without units keeps seconds of arc.
constexpr ShiftUnits kUnset = ShiftUnits::kArcSeconds;

// Holds copies of the choice, which itself exists only inside the console callback. The names keep
// their blank padding, so they are compared with Padded text.
struct OutputRun {
  std::string screen;
  OutputKind kind = OutputKind::kNtv2;  // not a menu kind: left unset
  std::string latName;
  std::string lonName;
  ShiftUnits units = kUnset;
};

// The keys need a line for each question the dialogue will ask, repeated questions included,
// because a read past the end of the input ends the run. An empty line takes the default.
OutputRun RunChooseOutput(const std::string& keys, InputForm form, const char* basename = "kerno",
                          const GridGeometry& geometry = test::StandardGrid()) {
  OutputRun run;
  const UnitTable units;
  Channels channels(units);
  // The input as the input dialogue leaves it: its names composed from the basename.
  InputPair input;
  input.form = &cli::CommandLineForm(form);
  const Basename base = MakeFixedText<28>(basename);
  input.latName = ComposeFileName(base, input.form->extensions.lat).text();
  input.lonName = ComposeFileName(base, input.form->extensions.lon).text();
  // The identification reaches the opening of a report, and the number of columns in the geometry
  // decides whether binary is allowed.
  input.identification = MakeFixedText<56>("IDENT");
  input.software = MakeFixedText<8>("SOFT");
  input.geometry = geometry;
  run.screen = test::RunOnConsole(keys, [&](Console& console) {
    const OutputChoice choice = ChooseOutput(console, channels, input, base);
    run.kind = choice.kind->kind;
    run.latName.assign(choice.outLatName.begin(), choice.outLatName.end());
    run.lonName.assign(choice.outLonName.begin(), choice.outLonName.end());
    run.units = choice.units;
  });
  // A report is left open on this channel. Closing it gives the file its final name, so that the
  // caller can read it; on an empty channel Close does nothing.
  channels[units.outLat].Close();
  return run;
}

// Fills with blanks up to the fixed width of a field: "kerno.las" gets 23 blanks to make 32. A
// text longer than the width would be cut, so expected names must fit. The 32 are a basename of up
// to 28 characters and an extension of 4.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

const std::string kMenu = Shown({
    "For the output files enter:",
    "    'A' for ASCII transfer format.",
    "    'B' for binary - TERVAL data file format.",
    "    'G' for ASCII graphics format.  There are five header information records,",
    "        and the record lengths can be VERY large.",
    "    'I' for input file information written to a single output file.",
    "(Default is B)",
});

// The extensions are passed with their dot, and the default without one, as the question shows
// them.
std::string GridNameQuestion(const char* lat, const char* lon, const char* defaultName) {
  return Shown(
      {"", "Enter the file name for the new pair of TERVAL grids.  Enter only the",
       std::string("basename.  The '") + lat + "' and '" + lon +
           "' extensions will be added to the",
       std::string("basename by KESTOV.  The default base file name is '") + defaultName + "'."});
}

// The message shows the whole 28-character answer field, so "kerno" is followed by 23 blanks
// before the closing quote.
std::string InputNameRefused(const char* answer) {
  return Shown({"", "***** ERROR ****",
                "File '" + Padded(answer, 28) + "' is the name of the input file!",
                "You must choose another name."});
}

// The keys give one line to the menu, one to the units for graphics alone, and one to the
// basename. The first character of an answer decides: "Ascii" counts as A, while " A" begins with
// a blank and takes the default B. An unknown units answer such as "x" also takes the default,
// without a second question. Metres change the graphics extensions from .lag and .log to .lam and
// .lom.
TEST(ChooseOutput, MenuAnswersUnitsAndDefaultBasenames) {
  struct Case {
    const char* keys;
    InputForm form;
    OutputKind kind;
    const char* lat;
    const char* lon;
    ShiftUnits units;  // 99: left unset
  };
  // clang-format off
  const Case cases[] = {
      // An output in the input's own form defaults to "kestov", any other to the input's name.
      {"\n\n", InputForm::kBinary, OutputKind::kBinary, "kestov.las", "kestov.los", kUnset},
      {" A\n\n", InputForm::kBinary, OutputKind::kBinary, "kestov.las", "kestov.los", kUnset},
      {"B\n\n", InputForm::kBinary, OutputKind::kBinary, "kestov.las", "kestov.los", kUnset},
      {"b\n\n", InputForm::kAscii, OutputKind::kBinary, "kerno.las", "kerno.los", kUnset},
      {"a\n\n", InputForm::kBinary, OutputKind::kAscii, "kerno.laa", "kerno.loa", kUnset},
      {"Ascii\n\n", InputForm::kAscii, OutputKind::kAscii, "kestov.laa", "kestov.loa", kUnset},
      {"g\nm\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lam", "kerno.lom", ShiftUnits::kMetres},
      {"G\nM\n\n", InputForm::kAscii, OutputKind::kGraphics, "kerno.lam", "kerno.lom", ShiftUnits::kMetres},
      {"g\ns\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lag", "kerno.log", ShiftUnits::kArcSeconds},
      {"G\nS\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lag", "kerno.log", ShiftUnits::kArcSeconds},
      {"G\n\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lag", "kerno.log", ShiftUnits::kArcSeconds},
      {"Graphics\nx\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lag", "kerno.log", ShiftUnits::kArcSeconds},
      {"G\n metres\n\n", InputForm::kBinary, OutputKind::kGraphics, "kerno.lag", "kerno.log", ShiftUnits::kArcSeconds},
      // The report takes one name; the longitude name is left as it was.
      {"i\n\n", InputForm::kBinary, OutputKind::kReport, "kerno.inf", "", kUnset},
      {"I\n\n", InputForm::kAscii, OutputKind::kReport, "kerno.inf", "", kUnset},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys '" << c.keys << "' input " << c.form);
    // A new folder for each case keeps a report written by one from being present in the next.
    const InFreshFolder folder;
    const OutputRun run = RunChooseOutput(c.keys, c.form);
    EXPECT_EQ(run.kind, c.kind);
    EXPECT_EQ(run.latName, Padded(c.lat, 32));
    // For a report the expected longitude name is empty, which becomes 32 blanks.
    EXPECT_EQ(run.lonName, Padded(c.lon, 32));
    EXPECT_EQ(run.units, c.units);
  }
}

TEST(ChooseOutput, IllegalLetterShowsTheErrorAndTheWholeMenuAgain) {
  const InFreshFolder folder;
  // Two illegal answers, then B, then an empty line for the default name: the menu appears three
  // times and the name question once.
  const OutputRun run = RunChooseOutput("x\n?\nB\n\n", InputForm::kBinary);
  EXPECT_EQ(run.screen, kMenu + Shown({"", "ERROR - 'x' is not a legal answer."}) + kMenu +
                            Shown({"", "ERROR - '?' is not a legal answer."}) + kMenu +
                            GridNameQuestion(".las", ".los", "kestov"));
  EXPECT_EQ(run.kind, OutputKind::kBinary);
}

TEST(ChooseOutput, GraphicsAsksTheUnitsBeforeTheName) {
  // The units must be known before the name is asked for, because the question already quotes the
  // extensions: after "m" it names .lam and .lom.
  const InFreshFolder folder;
  const OutputRun run = RunChooseOutput("G\nm\nshifts\n", InputForm::kBinary);
  EXPECT_EQ(run.screen,
            kMenu +
                Shown({"",
                       "Do you wish the ouput grids to have the shifts in seconds of arc or in "
                       "meters?",
                       "Enter 'S' for seconds of arc or 'M' for meters.  The default is seconds "
                       "of arc."}) +
                GridNameQuestion(".lam", ".lom", "kerno"));
  EXPECT_EQ(run.latName, Padded("shifts.lam", 32));
  EXPECT_EQ(run.lonName, Padded("shifts.lom", 32));
}

TEST(ChooseOutput, ReportOpensTheInfFileAndWritesItsOpening) {
  const InFreshFolder folder;
  // The report is never compared with the input name: it may take the input's basename.
  const OutputRun run = RunChooseOutput("I\nkerno\n", InputForm::kBinary);
  EXPECT_EQ(run.screen,
            kMenu + Shown({"",
                           "Enter the file name for the grid information file.  Enter only the "
                           "basename.",
                           "The '.inf' extension will be added to the basename by KESTOV.  The "
                           "default",
                           "base file name is 'kerno'."}));
  const std::string report = test::ReadFileBytes("kerno.inf");
  // The 50 characters are the empty first record (2), the sentence with its leading blank (46) and
  // its line end (2).
  EXPECT_EQ(report.substr(0, 50), "\r\n Files 'kerno.las' and 'kerno.los' are binary.\r\n");
  // The search stops after IDENT because the identification is a field of 56 characters, wider
  // than the text put into it.
  EXPECT_NE(report.find(" Data Identification ='IDENT"), std::string::npos);
}

TEST(ChooseOutput, TypedBasenames) {
  const InFreshFolder folder;
  struct Case {
    const char* typed;
    const char* lat;
  };
  // The limit of 28 applies once trailing blanks are gone: the last answer is 31 characters long
  // as typed and is accepted.
  const Case cases[] = {
      {"north", "north.laa"},
      {"  lead", "  lead.laa"},          // leading blanks stay part of the name
      {"trailing    ", "trailing.laa"},  // trailing blanks do not
      {"abcdefghijklmnopqrstuvwxyz01", "abcdefghijklmnopqrstuvwxyz01.laa"},     // 32 characters
      {"abcdefghijklmnopqrstuvwxyz01   ", "abcdefghijklmnopqrstuvwxyz01.laa"},  // blanks after
  };
  for (const Case& c : cases) {
    const OutputRun run = RunChooseOutput(std::string("A\n") + c.typed + "\n", InputForm::kBinary);
    EXPECT_EQ(run.latName, Padded(c.lat, 32)) << c.typed;
  }
}

// A basename that does not fit, or that names a folder, is refused and asked for again; it is
// never cut to another name.
TEST(ChooseOutput, BasenamesThatDoNotFitAreRefusedNotCut) {
  const InFreshFolder folder;
  struct Case {
    const char* typed;
    const char* error;
  };
  // The first name has 29 characters, one more than the limit.
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxyz012", " ERROR - A basename may have at most 28 characters."},
      {"abcdefghijklmnopqrstuvwxyz0123456789",
       " ERROR - A basename may have at most 28 characters."},
      {"out/", " ERROR - A basename may not end in '/'."},
      {"/", " ERROR - A basename may not end in '/'."},
  };
  for (const Case& c : cases) {
    const OutputRun run =
        RunChooseOutput(std::string("A\n") + c.typed + "\nshort\n", InputForm::kBinary);
    // The error texts begin with a blank that serves as carriage control and does not reach the
    // screen; adding 1 to the pointer skips it.
    EXPECT_EQ(run.screen, kMenu + GridNameQuestion(".laa", ".loa", "kerno") + "\r\n" +
                              (c.error + 1) + "\r\n" + GridNameQuestion(".laa", ".loa", "kerno"))
        << c.typed;
    EXPECT_EQ(run.latName, Padded("short.laa", 32)) << c.typed;
  }
}

TEST(ChooseOutput, TheInputBasenameIsRefusedForAnOutputInTheInputsForm) {
  const InFreshFolder folder;
  // The folder is empty here, so the refusal of "kerno" rests on comparing the names alone. The
  // empty line after it takes the default.
  const OutputRun run = RunChooseOutput("B\nkerno\n\n", InputForm::kBinary);
  EXPECT_EQ(run.screen, kMenu + GridNameQuestion(".las", ".los", "kestov") +
                            InputNameRefused("kerno") + GridNameQuestion(".las", ".los", "kestov"));
  EXPECT_EQ(run.latName, Padded("kestov.las", 32));
  // Characters are compared exactly; another form never clashes with the input's names.
  EXPECT_EQ(RunChooseOutput("B\nKERNO\n", InputForm::kBinary).latName, Padded("KERNO.las", 32));
  EXPECT_EQ(RunChooseOutput("A\nkerno\n", InputForm::kBinary).latName, Padded("kerno.laa", 32));
  EXPECT_EQ(RunChooseOutput("G\n\nkerno\n", InputForm::kAscii).latName, Padded("kerno.lag", 32));
}

TEST(ChooseOutput, AnInputNamedKestovHasItsDefaultRefused) {
  const InFreshFolder folder;
  // The default for an output in the input's own form is "kestov" whatever the input is called, so
  // the empty answer picks the input's own name. The question comes back with the same default,
  // and a different name has to be typed.
  const OutputRun run = RunChooseOutput("a\n\nother\n", InputForm::kAscii, "kestov");
  EXPECT_EQ(run.screen, kMenu + GridNameQuestion(".laa", ".loa", "kestov") +
                            InputNameRefused("kestov") +
                            GridNameQuestion(".laa", ".loa", "kestov"));
  EXPECT_EQ(run.latName, Padded("other.laa", 32));
  EXPECT_EQ(run.lonName, Padded("other.loa", 32));
}

// "./kerno" and "kerno" differ as text but lead to the same files, so the clash can be found only
// through files that exist. One file of the pair is enough for a refusal, and without any the
// answer passes.
TEST(ChooseOutput, AnotherSpellingOfTheInputFilesIsRefused) {
  struct Case {
    const char* name;
    InputForm form;
    std::vector<std::string> files;  // present in the folder
    std::string keys;
    const char* refused;  // the answer refused, or nullptr
    const char* lat;
  };
  // clang-format off
  const Case cases[] = {
      {"binary over binary", InputForm::kBinary, {"kerno.las", "kerno.los"}, "B\n./kerno\nfresh\n",
       "./kerno", "fresh.las"},
      {"ascii over ascii", InputForm::kAscii, {"kerno.laa", "kerno.loa"}, "A\n./kerno\n\n", "./kerno",
       "kestov.laa"},
      // Only the longitude file exists: it alone is enough.
      {"longitude file only", InputForm::kBinary, {"kerno.los"}, "b\n.//kerno\nnew\n", ".//kerno",
       "new.las"},
      // The same spelling passes while no such file exists, and in the other form it names
      // other files.
      {"no input files", InputForm::kBinary, {}, "B\n./kerno\n", nullptr, "./kerno.las"},
      {"other form", InputForm::kAscii, {"kerno.laa", "kerno.loa"}, "B\n./kerno\n", nullptr,
       "./kerno.las"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InFreshFolder folder;
    for (const std::string& file : c.files) folder.Touch(file);
    const OutputRun run = RunChooseOutput(c.keys, c.form);
    EXPECT_EQ(run.latName, Padded(c.lat, 32));
    // Looks for the fixed part of the message first, so that a refusal of any answer is noticed in
    // the cases that expect none.
    const bool refused = run.screen.find("is the name of the input file!") != std::string::npos;
    EXPECT_EQ(refused, c.refused != nullptr) << run.screen;
    if (c.refused != nullptr) {
      EXPECT_NE(run.screen.find(InputNameRefused(c.refused)), std::string::npos) << run.screen;
    }
    // Choosing a name must not touch the input files, whether the answer was refused or accepted.
    for (const std::string& file : c.files) EXPECT_EQ(test::ReadFileBytes(file), "grid");
  }
}

TEST(ChooseOutput, AGraphicsNameLinkedToAnInputFileIsRefused) {
  const InFreshFolder folder;
  folder.Touch("kerno.las");
  folder.Touch("kerno.los");
  // The link target is relative to the link's own folder, so alias.lag leads to the kerno.las
  // beside it.
  fs::create_symlink("kerno.las", "alias.lag");
  // The lines answer G, default units, "alias" and "plot". The names alias.lag and kerno.las have
  // nothing in common and the forms differ, so the refusal comes from following the link to the
  // input file.
  const OutputRun run = RunChooseOutput("G\n\nalias\nplot\n", InputForm::kBinary);
  EXPECT_NE(run.screen.find(InputNameRefused("alias")), std::string::npos) << run.screen;
  EXPECT_EQ(run.latName, Padded("plot.lag", 32));
}

TEST(ChooseOutput, BinaryIsRefusedForAGridOfTwentyTwoColumnsOrFewer) {
  // The two values lie on either side of the limit: 22 columns are refused and 23 accepted.
  for (const std::int32_t columns : {22, 23}) {
    SCOPED_TRACE(columns);
    const InFreshFolder folder;
    const GridGeometry grid = test::MakeGeometry(-131, 0.25f, columns, 20, 0.25f, 121);
    // The same keys are read differently in the two cases. With 22 columns the default B is
    // refused, the menu returns, A answers it and the empty line takes the default name. With 23
    // columns B stands, "A" becomes the basename and the last line stays unread, so just the kind
    // is checked there.
    const OutputRun run = RunChooseOutput("\nA\n\n", InputForm::kBinary, "kerno", grid);
    if (columns == 23) {
      EXPECT_EQ(run.kind, OutputKind::kBinary);
      continue;
    }
    // The refusal leads back to the whole menu, before any question about a name for the binary
    // grid.
    EXPECT_EQ(run.screen,
              kMenu +
                  Shown({"", "ERROR - A binary grid needs at least 23 columns; this grid has",
                         "only 22 columns.  Choose another output format."}) +
                  kMenu + GridNameQuestion(".laa", ".loa", "kerno"));
    EXPECT_EQ(run.kind, OutputKind::kAscii);
  }
}

}  // namespace
}  // namespace kestov
