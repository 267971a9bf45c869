/*
 * Shows two screens in a row, each held until the user answers. The texts are constant layouts in
 * the style of Fortran formats, set up first and then written in order through the console; the
 * version number is the one value filled in. The form feed between the screens comes after the
 * first answer, so the welcome text stays in view until it has been read.
 */
#include "run/OpeningScreens.hpp"

namespace kestov {

void ShowOpeningScreens(Console& console, float version) {
  // The adjacent literals join into one format. The commas inside the quotes separate its items
  // and each slash ends a record, so a new line of text needs both. Two slashes in a row give an
  // empty line.
  static const Layout welcome(
      "(12X, \"                      Welcome\","
      " /, 12X, \"                      to  the\","
      " /, 12X, \"             The KESTOV Project\","
      " /, 12X, \"  KESTOV Datum-Shift Grid Translation and Extraction Program.\","
      " /,"
      " /, 12X, \"             For use when TERVAL grids\","
      " /, 12X, \"               need to be translated\","
      " /, 12X, \"             between ASCII and binary\","
      " /, 12X, \"                        or\","
      " /, 12X, \"    when grids covering a smaller areal extent\","
      " /, 12X, \"        need to be extracted from standard\","
      " /, 12X, \"                   TERVAL grids.\","
      " /, 12X, \"                        or\","
      " /, 12X, \"             for obtaining information\","
      " /, 12X, \"              about the TERVAL grids.\")");
  // F5.2 gives the version five places with two decimals: 2.1 appears as " 2.10", while 100 would
  // need six places and does not fit.
  static const Layout versionGroup(
      "(/, 12X, \"                  (Version\", F5.2, \")\","
      " /, 12X, \"                  (undated release)\","
      " /, 12X, \"                 The KESTOV project team\","
      " /, 12X, \"                 Design and maintenance\","
      " /, 12X, \"                 The KESTOV contributors\","
      " /, 12X, \"                 Testing and documentation\","
      " /)");
  // Written twice, once at the foot of each screen.
  static const Layout pause("(12X, \"             (Hit RETURN to continue.)\")");
  static const Layout disclaimer(
      "(/, 32X, \"DISCLAIMER\", /,"
      " /, \" The KESTOV project makes no warranty, express or implied, as to the\","
      " /, \" accuracy, completeness, reliability or suitability of this program,\","
      " /, \" of any of its parts or of its supporting data, for any purpose. The\","
      " /, \" program and its data are provided as they are, and the whole risk of\","
      " /, \" their use rests with the user.\","
      " /,"
      " /, \" The KESTOV project accepts no liability for any use of this program.\","
      " /, \" The program must not be the sole basis for solving a problem whose\","
      " /, \" incorrect solution could result in injury to persons or damage to\","
      " /, \" property. Check every result before relying on it.\")");
  static const Layout property(
      "(/, \" This program is the property of the KESTOV project. By using it, the\","
      " /, \" recipient agrees not to assert any proprietary rights in it, and not\","
      " /, \" to present it, or any part of it, as anything other than the program\","
      " /, \" of the KESTOV project.\","
      " /)");

  console.Write(welcome);
  console.Write(versionGroup, {version});
  console.Write(pause);
  // The answer is not kept; the call is here to wait for the RETURN.
  console.ReadAnswer();
  WriteFormFeed(console);
  console.Write(disclaimer);
  console.Write(property);
  console.Write(pause);
  console.ReadAnswer();
}

}  // namespace kestov
