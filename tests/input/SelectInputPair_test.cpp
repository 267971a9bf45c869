/*
 * Drives the input-pair dialogue with typed lines held in a string and compares what it writes to
 * the screen, what it returns, what it leaves unread and which files stay open. A test first puts
 * grid files into its temporary folder, either a whole sample pair from the generator or files
 * holding just a header, then calls Run, which copies the outcome into the fixture's fields for
 * the checks. The channels belong to the fixture and not to a run, so files opened by one run are
 * still there when the next one starts. Three endings are told apart: a pair selected, the
 * dialogue abandoned, and the program terminated with an exit status and a message.
 */
#include "input/SelectInputPair.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

// Screen texts of the dialogue, as shown (carriage control removed, CR LF line ends).
const std::string kFormQuestion =
    "For the input files enter:\r\n"
    "    'A' for ASCII transfer format.\r\n"
    "    'B' for binary - TERVAL data file format).\r\n"
    "(Default is B)\r\n";
const std::string kBinaryPrompt =
    "Enter the basename for the pair of input TERVAL grid files from which the\r\n"
    "new grids will be extracted.  The '.las' and '.los' extensions will be\r\n"
    "added to the basename by KESTOV.  The default basename is 'kerno'.\r\n";
const std::string kAsciiPrompt =
    "Enter the basename for the pair of input TERVAL grid files from which the\r\n"
    "new grids will be extracted.  The '.laa' and '.loa' extensions will be\r\n"
    "added to the basename by KESTOV.  The default basename is 'kerno'.\r\n";
// The sample pair's extents, the pause and the closing form-feed record.
const std::string kSampleExtents =
    "\r\n"
    "Their minimum and maximum latitudes  (+N) are:      20.     50.\r\n"
    "Their minimum and maximum longitudes (+W) are:      63.    131.\r\n"
    "\r\n"
    "             (Hit RETURN to continue.)\r\n";

// The retry question is part of this text, so an expected screen that contains it needs nothing
// added for the question. After a yes the form question follows directly, without the blank line
// that opens the dialogue.
std::string CannotBeOpened(const std::string& lat, const std::string& lon) {
  return "\r\n*** ERROR *** '" + lat + "' and '" + lon + "' cannot be opened!\r\n" +
         "Do you wish to try again (Y/N)?\r\n(Default is Y)\r\n";
}

// The text has no line end after the last word. The dialogue stops here without reading another
// answer, and the console closes an open line only when something more is written, read or
// finished.
std::string HeaderIncorrect(const std::string& lat, const std::string& lon) {
  return "\r\n     *********** ERROR ***********\r\nThe header information in grid files\r\n'" +
         lat + "' and '" + lon +
         "'\r\nis incorrect!  One or both of these files is corrupted or the wrong format.";
}

// Describes the same area as the default sample pair: 273 columns from -131 in steps of 0.25 end
// at -131 + 272 * 0.25 = -63, and 121 rows from 20 end at 20 + 120 * 0.25 = 50. Tests change
// single fields of it, so a refusal can be put down to the changed field.
GridHeader SampleHeader() {
  GridHeader h = ExtractedRegionHeader(273, 121, -131.0f, 0.25f, 20.0f, 0.25f);
  h.identification = MakeFixedText<56>("TEST GRID");
  h.software = MakeFixedText<8>("KTEST");
  return h;
}

// Each test runs in its own empty folder, which is the current folder during the test (the
// dialogue opens files by the names typed, relative to it).
class SelectInputPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be noted before the change, or TearDown could not go back to it.
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the process has already left the temporary folder
  // when dir_ goes.
  void TearDown() override { fs::current_path(previous_); }

  // Runs the dialogue with the typed lines; what the dialogue does not read stays in `keys_`.
  void Run(const std::string& typed) {
    // Reading to the end of the text in an earlier run, or in Unread, leaves the end-of-file state
    // set, and str() does not reset it. Without clear() the next run in a loop would find no input
    // at all.
    keys_.clear();
    keys_.str(typed);
    std::ostringstream screen;
    // The fields below are filled only from a selected pair. After an abandoned run they keep the
    // values of an earlier run, and after a termination abandon_ does so too, which is why tests
    // check ended_ first and loops set abandon_ back to false.
    ended_ = test::CaptureTermination([&] {
      Console console(keys_, screen);
      const std::optional<SelectedInput> selected = SelectInputPair(console, channels_);
      abandon_ = !selected;
      if (selected) {
        form_ = selected->pair.form->form;
        basename_ = selected->basename;
        identification_ = selected->pair.identification;
        software_ = selected->pair.software;
        geometry_ = selected->pair.geometry;
      }
    });
    // Taken outside the captured block, so the texts written before a termination can be checked
    // as well.
    screen_ = screen.str();
  }

  // Reads up to a zero character, which the typed texts do not contain, and so takes all the
  // remaining lines with their line ends. This uses them up: a second call gives an empty string.
  std::string Unread() {
    std::string rest;
    std::getline(keys_, rest, '\0');
    return rest;
  }

  // With empty arguments the generator makes the binary pair kerno.las and kerno.los, the names
  // the dialogue uses for a blank basename. Repeated calls add further pairs to the same folder.
  void Sample(const std::string& arguments) { test::MakeSample(dir_.path(), arguments); }

  // The file holds a header and no rows. That is enough here, because the dialogue decides on a
  // pair from its headers alone.
  void WriteBinaryFile(const std::string& name, const GridHeader& header) {
    const auto bytes = EncodeBinaryHeader(header);
    test::WriteFileBytes(dir_ / name, std::string(bytes.begin(), bytes.end()));
  }

  void WriteAsciiFile(const std::string& name, const GridHeader& header) {
    TextOutputFile file;
    file.Create((dir_ / name).string());
    WriteAsciiHeader(file, header);
    file.Commit();
  }

  // One channel serves both forms: tests use records() on it after a binary pair and textInput()
  // after an ASCII pair.
  Channel& InLat() { return channels_[units_.inLat]; }
  Channel& InLon() { return channels_[units_.inLon]; }

  // Declared first and therefore destroyed last, after the channels that may still hold files of
  // this folder open.
  test::TempDir dir_;
  fs::path previous_;
  // Must stay above channels_, which is built from it; members are constructed in the order of
  // their declaration.
  UnitTable units_;
  Channels channels_{units_};
  std::istringstream keys_;
  test::Termination ended_;
  std::string screen_;
  InputForm form_ = InputForm::kBinary;
  bool abandon_ = false;
  Basename basename_ = MakeFixedText<28>("");
  Identification identification_ = MakeFixedText<56>("");
  Software software_ = MakeFixedText<8>("");
  GridGeometry geometry_;
};

TEST_F(SelectInputPairTest, AcceptsTheDefaultBinaryPair) {
  Sample("");
  // The three empty lines answer the form question, the basename question and the pause. The
  // fourth line must stay unread, which shows that the dialogue takes no more than it asks for.
  Run("\n\n\nleft over\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_, "\r\n" + kFormQuestion + kBinaryPrompt +
                         "\r\nBinary files 'kerno.las' and 'kerno.los' have been opened.\r\n" +
                         kSampleExtents);
  EXPECT_EQ(Unread(), "left over\n");
  EXPECT_EQ(form_, InputForm::kBinary);
  EXPECT_FALSE(abandon_);
  // Texts come back padded with blanks to their fixed width: 5 characters and 23 blanks make 28.
  // The identification is 37 and 19, which make 56.
  EXPECT_EQ(View(basename_), "kerno" + std::string(23, ' '));
  // The longitude file's texts (the latitude file's identification differs).
  EXPECT_EQ(View(identification_), "KESTOV SAMPLE GRID - LONGITUDE SHIFTS" + std::string(19, ' '));
  EXPECT_EQ(View(software_), "KSAMPLE ");
  EXPECT_EQ(geometry_.nc, 273);
  EXPECT_EQ(geometry_.nr, 121);
  // Longitudes are held positive to the east but shown positive to the west, so the two ends
  // change sign and place: -131 and -63 appear on the screen as 63 and 131.
  EXPECT_EQ(geometry_.xmin, -131.0f);
  EXPECT_EQ(geometry_.xmax, -63.0f);
  EXPECT_EQ(geometry_.ymin, 20.0f);
  EXPECT_EQ(geometry_.ymax, 50.0f);
  EXPECT_EQ(geometry_.dx, 0.25f);
  EXPECT_EQ(geometry_.dy, 0.25f);

  // Both files are open again with the row record length, ready for row reads.
  ASSERT_TRUE(InLat().IsOpen());
  ASSERT_TRUE(InLon().IsOpen());
  // A record is one 4-byte word longer than the 273 values of a row: 4 * 274 = 1096 bytes.
  EXPECT_EQ(InLat().records().recordLength(), 4 * 274);
  EXPECT_EQ(InLon().records().recordLength(), 4 * 274);
  BinaryRowReader reader(273);
  std::vector<float> row(273);
  // The last row is the strictest check of the record length, since an error in it would add up
  // over the 120 rows before this one.
  reader.ReadRow(InLon().records(), 121, row);
  EXPECT_EQ(row[0], -1.072f);  // the sample's longitude shift at column 1, row 121
}

TEST_F(SelectInputPairTest, AcceptsAnAsciiPairAnsweredWithAWord) {
  Sample("--form ascii --basename grid");
  // The form is answered with a whole word, of which the first letter decides. There is no default
  // in play for the basename, so a pair named grid must be the one opened.
  Run("Ascii\ngrid\n\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_, "\r\n" + kFormQuestion + kAsciiPrompt +
                         "\r\nASCII files 'grid.laa' and 'grid.loa' have been opened.\r\n" +
                         kSampleExtents);
  EXPECT_EQ(form_, InputForm::kAscii);
  EXPECT_FALSE(abandon_);
  EXPECT_EQ(View(basename_), "grid" + std::string(24, ' '));
  EXPECT_EQ(View(identification_), "KESTOV SAMPLE GRID - LONGITUDE SHIFTS" + std::string(19, ' '));
  EXPECT_EQ(geometry_.nc, 273);
  EXPECT_EQ(geometry_.nr, 121);
  EXPECT_EQ(geometry_.xmax, -63.0f);
  EXPECT_EQ(geometry_.ymax, 50.0f);
  // Both files stand after their header lines: the next line is row 1's first line.
  std::string_view line;
  ASSERT_TRUE(InLat().textInput().NextRecord(line));
  EXPECT_EQ(line.substr(0, 12), "     .250000");
  ASSERT_TRUE(InLon().textInput().NextRecord(line));
  EXPECT_EQ(line.substr(0, 12), "   -1.000000");
}

TEST_F(SelectInputPairTest, KindAnswersCountByTheirFirstCharacter) {
  // Both forms exist under the default basename, so whichever form an answer selects, its pair can
  // be opened and the run ends with a selection.
  Sample("");
  Sample("--form ascii");
  struct Case {
    const char* typed;
    InputForm form;
  };
  // clang-format off
  const Case cases[] = {
      {"", InputForm::kBinary},
      {"b", InputForm::kBinary},
      {"B", InputForm::kBinary},
      {"binary", InputForm::kBinary},
      {" a", InputForm::kBinary},  // a leading blank is a blank answer
      {"a", InputForm::kAscii},
      {"A", InputForm::kAscii},
      {"ascii", InputForm::kAscii},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The answer under test is followed by a blank basename and the pause. For the empty answer
    // this is simply three empty lines.
    Run(std::string(c.typed) + "\n\n\n");
    ASSERT_FALSE(ended_.happened) << c.typed << ": " << ended_.standardError;
    EXPECT_EQ(form_, c.form) << c.typed;
    EXPECT_FALSE(abandon_) << c.typed;
  }
}

TEST_F(SelectInputPairTest, IllegalKindAnswerAsksAgain) {
  Sample("");
  // A tab is not treated as a blank: the second answer is refused for its first character, and the
  // B behind it is never considered. A refusal discards the whole line and repeats the form
  // question only, so the basename is not asked for until the fourth answer is accepted.
  Run("x\n\tB\nc\nb\n\n\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_, "\r\n" + kFormQuestion + "\r\nERROR - 'x' is not a legal answer.\r\n" +
                         kFormQuestion + "\r\nERROR - '\t' is not a legal answer.\r\n" +
                         kFormQuestion + "\r\nERROR - 'c' is not a legal answer.\r\n" +
                         kFormQuestion + kBinaryPrompt +
                         "\r\nBinary files 'kerno.las' and 'kerno.los' have been opened.\r\n" +
                         kSampleExtents);
  EXPECT_EQ(form_, InputForm::kBinary);
}

TEST_F(SelectInputPairTest, MissingLongitudeFileThenBlankRetryThenAnotherPair) {
  Sample("");
  // The latitude file is still there and gets opened before the longitude file fails, so the retry
  // starts with one channel in use.
  fs::remove(dir_ / "kerno.los");
  // The second pair has extents unlike the default ones, so its figures cannot come from the first
  // attempt. Its 25 columns run from 10 to 10 + 24 * 0.5 = 22, shown as -22 to -10 west, and its 5
  // rows from -10 to -10 + 4 * 1 = -6.
  Sample(
      "--form ascii --basename other --columns 25 --rows 5 --south -10 --west 10 --dx 0.5 --dy 1");
  // The third empty line answers the retry question and counts as yes. The dialogue then starts
  // again at the form question, so the second attempt may change from binary to ASCII.
  Run("\n\n\nA\nother\n\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_, "\r\n" + kFormQuestion + kBinaryPrompt +
                         CannotBeOpened("kerno.las", "kerno.los") + kFormQuestion + kAsciiPrompt +
                         "\r\nASCII files 'other.laa' and 'other.loa' have been opened.\r\n"
                         "\r\n"
                         "Their minimum and maximum latitudes  (+N) are:     -10.     -6.\r\n"
                         "Their minimum and maximum longitudes (+W) are:     -22.    -10.\r\n"
                         "\r\n"
                         "             (Hit RETURN to continue.)\r\n");
  EXPECT_FALSE(abandon_);
  EXPECT_EQ(form_, InputForm::kAscii);
  EXPECT_EQ(View(basename_), "other" + std::string(23, ' '));
  EXPECT_EQ(geometry_.xmax, 22.0f);
  EXPECT_EQ(geometry_.ymax, -6.0f);
  // The latitude file the failed attempt left open has given way to the new one.
  EXPECT_EQ(InLat().textInput().name(), "other.laa");
  EXPECT_EQ(InLon().textInput().name(), "other.loa");
}

// One file of the pair missing, or a folder of the pair's name: the pair cannot be opened, and
// the retry question follows, as for a missing pair; a failed open leaves its channel empty.
TEST_F(SelectInputPairTest, AHalfPairOrAFolderCannotBeOpenedAndOffersTheRetry) {
  struct Case {
    const char* what;
    const char* sample;  // arguments of the generator, for the pair made first
    const char* letter;
    const char* lat;
    const char* lon;
    bool removeLat;           // remove the latitude file (else: nothing removed)
    const char* folderNamed;  // made as a folder beside the pair, or empty
  };
  const Case cases[] = {
      {"binary, only the latitude file missing", "", "B", "kerno.las", "kerno.los", true, ""},
      {"ASCII, only the latitude file missing", "--form ascii", "A", "kerno.laa", "kerno.loa", true,
       ""},
      {"ASCII, a folder named like the latitude file", "--form ascii --basename other", "A",
       "kerno.laa", "kerno.loa", false, "kerno.laa"},
      {"ASCII, a folder named like the longitude file", "--form ascii", "A", "kerno.laa",
       "kerno.loa", false, "kerno.loa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of an earlier case must go, since a leftover half could complete the pair that this
    // case needs to be incomplete.
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    Sample(c.sample);
    if (c.removeLat) fs::remove(dir_ / c.lat);
    if (*c.folderNamed != '\0') {
      // A folder cannot be created while a file has its name. Where no such file exists, remove()
      // does nothing and reports no error.
      fs::remove(dir_ / c.folderNamed);
      fs::create_directory(dir_ / c.folderNamed);
      // Applies to the case whose sample is named other: kerno.loa does not exist there and is
      // copied from other.loa, so the folder in place of the latitude file is the only obstacle.
      // When the folder replaces the longitude file, the sample's own latitude file is already
      // present.
      if (std::string(c.folderNamed) == c.lat && !fs::exists(dir_ / c.lon)) {
        fs::copy_file(dir_ / "other.loa", dir_ / c.lon);
      }
    }
    // The blank second line selects kerno, the basename all the cases are about, and N declines
    // the retry.
    Run(std::string(c.letter) + "\n\nN\n");
    ASSERT_FALSE(ended_.happened) << ended_.standardError;
    const std::string prompt = *c.letter == 'B' ? kBinaryPrompt : kAsciiPrompt;
    EXPECT_EQ(screen_, "\r\n" + kFormQuestion + prompt + CannotBeOpened(c.lat, c.lon));
    EXPECT_TRUE(abandon_);
    abandon_ = false;
  }
}

TEST_F(SelectInputPairTest, DeclinedRetryAbandons) {
  // A refusal, like the form answer, is recognised by its first letter in either case.
  for (const char* answer : {"N", "no"}) {
    Run(std::string("a\nnothing\n") + answer + "\nleft over\n");
    ASSERT_FALSE(ended_.happened) << ended_.standardError;
    EXPECT_EQ(screen_,
              "\r\n" + kFormQuestion + kAsciiPrompt + CannotBeOpened("nothing.laa", "nothing.loa"));
    EXPECT_TRUE(abandon_);
    // A declined retry ends the dialogue at once, with no pause that would use up the next line.
    EXPECT_EQ(Unread(), "left over\n");
    EXPECT_FALSE(InLat().IsOpen());
    EXPECT_FALSE(InLon().IsOpen());
    abandon_ = false;
  }
}

TEST_F(SelectInputPairTest, MismatchedHeadersAbandonWithBothFilesOpen) {
  GridHeader lat = SampleHeader();
  GridHeader lon = SampleHeader();
  // Each header is usable by itself: with a row spacing of 0.5 the north edge is 20 + 120 * 0.5 =
  // 80, still below the pole. Only the comparison of the two can refuse this pair.
  lon.dy = 0.5f;
  WriteBinaryFile("pair.las", lat);
  WriteBinaryFile("pair.los", lon);
  Run("B\npair\nleft over\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_,
            "\r\n" + kFormQuestion + kBinaryPrompt + HeaderIncorrect("pair.las", "pair.los"));
  EXPECT_TRUE(abandon_);
  EXPECT_EQ(Unread(), "left over\n");  // no pause
  EXPECT_TRUE(InLat().IsOpen());
  EXPECT_TRUE(InLon().IsOpen());
}

// The same header goes into both files, so the comparison always succeeds and a refusal must come
// from the values themselves. The unchanged sample header is the control case: it shows that files
// without rows are accepted.
TEST_F(SelectInputPairTest, HeadersThatAgreeMustStillBeUsable) {
  struct Case {
    const char* what;
    // Some changes are chosen to pass a limit narrowly. A south edge of 60.25 puts the last row at
    // 60.25 + 120 * 0.25 = 90.25. With 536870911 columns a row record needs 4 * 536870912 =
    // 2147483648 bytes, one more than a signed 32-bit number holds; the tiny dx keeps the east
    // edge near -77, so the longitudes give no other reason to refuse.
    std::function<void(GridHeader&)> apply;
    bool accepted;
    bool binaryOnly;  // the ASCII header line cannot hold the value (its field is too narrow)
  };
  // A comparison with NaN is false, so a check that merely looks for a spacing of zero or less
  // would let it through. Infinity can also arise from finite fields: 3e38 plus 272 steps of 3e38
  // is beyond the range of float.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // clang-format off
  const Case cases[] = {
      {"sample header", [](GridHeader&) {}, true, false},
      {"z count 2", [](GridHeader& h) { h.nz = 2; }, false, false},
      {"angle 90", [](GridHeader& h) { h.angle = 90.0f; }, false, false},
      {"no columns", [](GridHeader& h) { h.nc = 0; }, false, false},
      {"negative rows", [](GridHeader& h) { h.nr = -121; }, false, false},
      {"zero dx", [](GridHeader& h) { h.dx = 0.0f; }, false, false},
      {"negative dy", [](GridHeader& h) { h.dy = -0.25f; }, false, false},
      {"rows past the north pole", [](GridHeader& h) { h.ymin = 60.25f; }, false, false},
      {"rows past the south pole", [](GridHeader& h) { h.ymin = -90.5f; }, false, false},
      {"row record beyond 32 bits", [](GridHeader& h) { h.nc = 536870911; h.dx = 1e-7f; }, false,
       true},
      {"NaN spacing", [nan](GridHeader& h) { h.dx = nan; }, false, true},
      {"infinite west edge", [inf](GridHeader& h) { h.xmin = -inf; }, false, true},
      {"east edge overflows", [](GridHeader& h) { h.xmin = 3e38f; h.dx = 3e38f; }, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (InputForm form : {InputForm::kBinary, InputForm::kAscii}) {
      if (c.binaryOnly && form == InputForm::kAscii) continue;
      SCOPED_TRACE(form == InputForm::kBinary ? "binary" : "ASCII transfer");
      GridHeader h = SampleHeader();
      c.apply(h);
      const bool binary = form == InputForm::kBinary;
      if (binary) {
        WriteBinaryFile("bad.las", h);
        WriteBinaryFile("bad.los", h);
      } else {
        WriteAsciiFile("bad.laa", h);
        WriteAsciiFile("bad.loa", h);
      }
      abandon_ = false;
      // The last empty line is for the pause after an accepted pair. A refused pair leaves it
      // unread, and the next run replaces the text.
      Run(std::string(binary ? "B" : "A") + "\nbad\n\n");
      const std::string label = std::string(c.what) + (binary ? " (binary)" : " (ASCII)");
      ASSERT_FALSE(ended_.happened) << label << ": " << ended_.standardError;
      EXPECT_EQ(abandon_, !c.accepted) << label;
      const std::string lat = binary ? "bad.las" : "bad.laa";
      const std::string lon = binary ? "bad.los" : "bad.loa";
      // The accepted header leads to the extents and the pause instead, which other tests compare
      // in full.
      if (!c.accepted) {
        EXPECT_EQ(screen_, "\r\n" + kFormQuestion + (binary ? kBinaryPrompt : kAsciiPrompt) +
                               HeaderIncorrect(lat, lon))
            << label;
      }
    }
  }
}

TEST_F(SelectInputPairTest, UnreadableSecondAsciiHeaderLineOffersTheRetry) {
  WriteAsciiFile("odd.laa", SampleHeader());
  // The longitude spacing contains the letter O in place of a digit, so the line has the right
  // shape but is not a number. The file short.loa further down lacks the second line altogether.
  // Both are treated like a file that cannot be opened, whereas a first header that cannot be read
  // ends the program.
  test::WriteFileBytes(dir_ / "odd.loa", "ODD\r\n 273 121   1  -131.00000      .25O00\r\n");
  WriteAsciiFile("short.laa", SampleHeader());
  test::WriteFileBytes(dir_ / "short.loa", "ONLY ONE LINE\r\n");
  // After the y the form has to be answered again before the next basename. Nothing is typed for a
  // pause, as neither pair gets that far.
  Run("A\nodd\ny\nA\nshort\nN\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  EXPECT_EQ(screen_, "\r\n" + kFormQuestion + kAsciiPrompt + CannotBeOpened("odd.laa", "odd.loa") +
                         kFormQuestion + kAsciiPrompt + CannotBeOpened("short.laa", "short.loa"));
  EXPECT_TRUE(abandon_);
}

TEST_F(SelectInputPairTest, PairWhoseTextsDifferPassesWithTheLongitudeFilesTexts) {
  GridHeader lat = SampleHeader();
  GridHeader lon = SampleHeader();
  // Only the two texts differ and the geometry is equal, so this shows that texts take no part in
  // the comparison of headers.
  lat.identification = MakeFixedText<56>("LATITUDE FILE");
  lat.software = MakeFixedText<8>("LATSOFT");
  lon.identification = MakeFixedText<56>("LONGITUDE FILE");
  lon.software = MakeFixedText<8>("LONSOFT");
  for (InputForm form : {InputForm::kBinary, InputForm::kAscii}) {
    if (form == InputForm::kBinary) {
      WriteBinaryFile("texts.las", lat);
      WriteBinaryFile("texts.los", lon);
    } else {
      WriteAsciiFile("texts.laa", lat);
      WriteAsciiFile("texts.loa", lon);
    }
    Run(std::string(form == InputForm::kBinary ? "b" : "a") + "\ntexts\n\n");
    ASSERT_FALSE(ended_.happened) << ended_.standardError;
    EXPECT_FALSE(abandon_);
    // The latitude file's texts are dropped without a message; 14 characters and 42 blanks fill
    // the 56.
    EXPECT_EQ(View(identification_), "LONGITUDE FILE" + std::string(42, ' ')) << form;
    EXPECT_EQ(View(software_), "LONSOFT ") << form;
  }
}

TEST_F(SelectInputPairTest, BasenamesAreCutToTwentyEightAndTrimmedOnTheRight) {
  // 26 letters and 2 digits, exactly the longest basename allowed.
  const std::string long28 = "abcdefghijklmnopqrstuvwxyz12";
  Sample("--basename " + long28);
  // In the second case 31 characters are typed and still accepted, because blanks on the right are
  // removed before the length is judged. Blanks on the left belong to the name, so " lead" needs
  // files whose names begin with a blank.
  struct Case {
    std::string typed;
    std::string basename;  // as returned, 28 characters
    std::string latName;
    std::string lonName;
  };
  // clang-format off
  const Case cases[] = {
      {long28, long28, long28 + ".las", long28 + ".los"},
      {long28 + "   ", long28, long28 + ".las", long28 + ".los"},  // trailing blanks do not count
      {"kerno   ", "kerno" + std::string(23, ' '), "kerno.las", "kerno.los"},
      {" lead", " lead" + std::string(23, ' '), " lead.las", " lead.los"},  // leading blank kept
  };
  // clang-format on
  Sample("");
  fs::copy_file(dir_ / "kerno.las", dir_ / " lead.las");
  fs::copy_file(dir_ / "kerno.los", dir_ / " lead.los");
  for (const Case& c : cases) {
    // The first empty line selects binary; the last one answers the pause.
    Run("\n" + c.typed + "\n\n");
    ASSERT_FALSE(ended_.happened) << ended_.standardError;
    EXPECT_FALSE(abandon_) << c.typed;
    EXPECT_EQ(View(basename_), c.basename) << c.typed;
    EXPECT_NE(screen_.find("\r\nBinary files '" + c.latName + "' and '" + c.lonName +
                           "' have been opened.\r\n"),
              std::string::npos)
        << c.typed;
    EXPECT_EQ(InLat().records().name(), c.latName);
    EXPECT_EQ(InLon().records().name(), c.lonName);
  }
  // The longest file name the dialogue can form: 28 characters and an extension of 4.
  EXPECT_EQ((long28 + ".las").size(), 32u);
}

// A basename longer than 28 characters, or one ending in "/", is refused and the basename is
// asked for again: a 29-character name must not open the grid named by its first 28.
TEST_F(SelectInputPairTest, BasenamesThatDoNotFitAreRefusedAndAskedAgain) {
  const std::string long28 = "abcdefghijklmnopqrstuvwxyz12";
  Sample("--basename " + long28);
  // The blank form answer is given once, followed by three basenames: one of 29 characters, one
  // ending in a slash and the valid one. If a refusal went back to the form question, the lines
  // would no longer match the questions.
  Run("\n" + long28 + "3\nfolder/\n" + long28 + "\n\n");
  ASSERT_FALSE(ended_.happened) << ended_.standardError;
  const std::string prompt = "the basename for the pair of input TERVAL";
  const std::size_t tooLong =
      screen_.find("\r\n\r\nERROR - A basename may have at most 28 characters.");
  const std::size_t slash = screen_.find("\r\n\r\nERROR - A basename may not end in '/'.");
  // The position must be known to be valid before it is used below: a search starting at npos
  // finds nothing, and the check that the form question is absent would then pass without testing
  // anything.
  ASSERT_NE(tooLong, std::string::npos) << screen_;
  ASSERT_NE(slash, std::string::npos) << screen_;
  // Each refusal is followed by the basename question, not the form question.
  EXPECT_NE(screen_.find(prompt, tooLong), std::string::npos);
  EXPECT_EQ(screen_.find("For the input files enter:", tooLong), std::string::npos);
  EXPECT_EQ(View(basename_), long28);
  EXPECT_EQ(InLat().records().name(), long28 + ".las");
}

// Here the program terminates with status 1 instead of offering a retry, and the message must name
// the file that failed, not just the pair.
TEST_F(SelectInputPairTest, UnreadableFirstHeadersEndTheRun) {
  struct Case {
    const char* what;
    const char* typed;
    const char* lat;
    const char* lon;
    // Held as std::string because header bytes may be zero, which would end a plain C string
    // early.
    std::string latBytes;
    std::string lonBytes;
    const char* failing;
  };
  const auto full = EncodeBinaryHeader(SampleHeader());
  // Built from a range for the same reason, so zero bytes inside the header are kept.
  const std::string header(full.begin(), full.end());
  // clang-format off
  const Case cases[] = {
      {"empty binary latitude file", "B\ncut\n", "cut.las", "cut.los", "", header, "cut.las"},
      {"binary longitude file of 95 bytes", "B\ncut\n", "cut.las", "cut.los", header,
       header.substr(0, 95), "cut.los"},
      {"empty ASCII longitude file", "A\ncut\n", "cut.laa", "cut.loa", "TITLE\r\n", "", "cut.loa"},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::WriteFileBytes(dir_ / c.lat, c.latBytes);
    test::WriteFileBytes(dir_ / c.lon, c.lonBytes);
    // No answer for a retry or a pause is supplied. In the ASCII case the latitude file has a
    // first line and no second, yet the empty longitude file is the one reported: the first lines
    // of both files are read before a second line is looked for.
    Run(c.typed);
    EXPECT_TRUE(ended_.happened) << c.what;
    EXPECT_EQ(ended_.exitStatus, 1) << c.what;
    EXPECT_NE(ended_.standardError.find(std::string("'") + c.failing + "'"), std::string::npos)
        << c.what << ": " << ended_.standardError;
    // The screen stops after the basename prompt.
    EXPECT_EQ(screen_, "\r\n" + kFormQuestion + (c.typed[0] == 'B' ? kBinaryPrompt : kAsciiPrompt))
        << c.what;
  }
}

}  // namespace
}  // namespace kestov
