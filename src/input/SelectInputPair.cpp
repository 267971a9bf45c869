/*
 * Runs the console dialogue that ends with an open input pair or with nothing. Each round asks for
 * the form, then the basename until it is accepted, composes the two file names and opens them
 * through the chosen form's row. Files that cannot be opened lead to another full round unless the
 * user declines, whereas incorrect headers end the dialogue at once. The screen texts are layouts
 * in Fortran format notation: A and F items take the values passed to Write in order, and a slash
 * starts a new record.
 */
#include "input/SelectInputPair.hpp"

#include <array>
#include <string>
#include <string_view>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/GridHeader.hpp"
#include "input/HeaderCheck.hpp"
#include "input/InputForms.hpp"
#include "input/InputPair.hpp"
#include "io/BasenameAnswer.hpp"
#include "io/Console.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "textrec/FieldReaders.hpp"

namespace kestov {
namespace {

const Layout& FormQuestion() {
  static const Layout layout(
      "(\" For the input files enter:\","
      " /, \"     'A' for ASCII transfer format.\","
      " /, \"     'B' for binary - TERVAL data file format).\","
      " /, \" (Default is B)\")");
  return layout;
}

const Layout& IllegalAnswer() {
  static const Layout layout("(/, \" ERROR - '\", A1, \"' is not a legal answer.\")");
  return layout;
}

// The prompt and the message of a form, with its extensions and its word.
Layout BasenamePrompt(const InputFormRow& form) {
  // Built anew for each form, unlike the static layouts around it: a static one would keep the
  // extensions of the first form chosen.
  return Layout(
      "(\" Enter the basename for the pair of input TERVAL\", \" grid files from which the\","
      " /, \" new grids will be extracted.  The '" +
      std::string(form.extensions.lat) + "'\", \" and '" + std::string(form.extensions.lon) +
      "' extensions will be\","
      " /, \" added to the basename by KESTOV.  The default\", \" basename is 'kerno'.\")");
}

Layout FilesOpened(const InputFormRow& form) {
  // The form's word is part of the layout itself, so the two A items are left for the latitude and
  // longitude file names, in that order.
  return Layout("(/, \" " + std::string(form.opened) +
                " files '\", A, \"' and '\", A, \"' have\", \" been opened.\")");
}

const Layout& Extents() {
  // The two blanks before "(+N)" line the latitude record up with the longitude record.
  static const Layout layout(
      "(/, \" Their minimum and maximum latitudes  (+N) are: \", 2F8.0,"
      " /, \" Their minimum and maximum longitudes (+W) are: \", 2F8.0, /)");
  return layout;
}

const Layout& Pause() {
  static const Layout layout("(14X, \"(Hit RETURN to continue.)\")");
  return layout;
}

const Layout& CannotBeOpened() {
  static const Layout layout(
      "(/, \" *** ERROR *** '\", A, \"' and '\", A, \"' cannot\", \" be opened!\","
      " /, \" Do you wish to try again (Y/N)?\","
      " /, \" (Default is Y)\")");
  return layout;
}

const Layout& HeaderIncorrect() {
  static const Layout layout(
      "(/, 5X, \" *********** ERROR ***********\","
      " /, \" The header information in grid files\","
      " /, \" '\", A, \"' and '\", A, \"'\","
      " /, \" is incorrect!  One or both of these files is\", \" corrupted or the wrong "
      "format.\")");
  return layout;
}

// The two file names of the pair. A blank basename becomes "kerno"; a typed one keeps its
// leading blanks.
struct PairNames {
  ComposedName lat;
  ComposedName lon;
  std::string_view latName() const { return lat.text(); }
  std::string_view lonName() const { return lon.text(); }
};

PairNames ComposeNames(Basename& basename, const InputFormRow& form) {
  // The default goes back through the reference, so the caller's basename also reads kerno and
  // agrees with the files opened.
  if (NonBlankPosition(View(basename), 2) == 0) basename = MakeFixedText<28>("kerno");
  return {ComposeFileName(basename, form.extensions.lat),
          ComposeFileName(basename, form.extensions.lon)};
}

// Asks the form question until the answer is blank (the first form) or a form's letter.
const InputFormRow& AskInputForm(Console& console) {
  for (;;) {
    console.Write(FormQuestion());
    const char answer = console.ReadAnswer();
    if (answer == ' ') return PairForms().front();
    if (const InputFormRow* form = FormOfLetter(PairForms(), answer)) return *form;
    // The view covers the one character of the local answer, which outlives this call; the
    // layout's A1 item shows it.
    console.Write(IllegalAnswer(), {std::string_view(&answer, 1)});
  }
}

}  // namespace

std::optional<SelectedInput> SelectInputPair(Console& console, Channels& channels) {
  WriteFormFeed(console);
  SelectedInput selected;
  selected.basename = MakeFixedText<28>("");
  // Declared outside the loop because the names are shown again after it ends.
  PairNames names;
  for (;;) {
    const InputFormRow& form = AskInputForm(console);
    const Layout prompt = BasenamePrompt(form);
    // A refused basename repeats this prompt alone; the form already chosen stands.
    do {
      console.Write(prompt);
    } while (!ReadBasenameAnswer(console, selected.basename));
    names = ComposeNames(selected.basename, form);

    // A failed round can leave the latitude file open on its channel. The next round needs no
    // cleanup, because opening on a channel closes what it holds first.
    InputOpening opening =
        form.open(channels[channels.units().inLat], channels[channels.units().inLon],
                  {names.latName(), names.lonName()});
    // There is no retry here, and the files stay open on their channels when the function returns.
    if (opening.status == PairOpening::kHeaderIncorrect) {
      console.Write(HeaderIncorrect(), {names.latName(), names.lonName()});
      return std::nullopt;
    }
    if (opening.status == PairOpening::kOpened) {
      selected.pair = std::move(opening.pair);
      break;
    }

    // What remains is kCannotOpen, which does not tell which file failed, so the message names
    // both.
    console.Write(CannotBeOpened(), {names.latName(), names.lonName()});
    const char answer = console.ReadAnswer();
    // Any answer but N or n, a blank included, goes back to the form question, so the form can be
    // changed too.
    if (answer == 'N' || answer == 'n') return std::nullopt;
  }

  const GridGeometry& geometry = selected.pair.geometry;
  console.Write(FilesOpened(*selected.pair.form), {names.latName(), names.lonName()});
  // The geometry counts longitude positive to the east, the screen positive to the west. Changing
  // the sign reverses the order, so xmax goes first: edges of -120 and -60 are shown as 60 and
  // 120.
  console.Write(Extents(), {geometry.ymin, geometry.ymax, -geometry.xmax, -geometry.xmin});
  console.Write(Pause());
  // The answer is dropped; reading it just holds the extents on the screen until RETURN.
  console.ReadAnswer();
  WriteFormFeed(console);
  return selected;
}

}  // namespace kestov
