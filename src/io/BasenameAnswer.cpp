/*
 * Turns one console line into a basename or an error record, and changes the caller's basename
 * only when the answer is accepted.
 */
#include "io/BasenameAnswer.hpp"

#include "io/FileNames.hpp"

namespace kestov {

bool ReadBasenameAnswer(Console& console, Basename& basename) {
  static const Layout tooLong("(/, \" ERROR - A basename may have at most 28 characters.\")");
  static const Layout endsInSlash("(/, \" ERROR - A basename may not end in '/'.\")");
  const TypedBasename typed = TakeTypedBasename(console.ReadLine());
  switch (typed.problem) {
    case BasenameProblem::kNone:
      basename = typed.field;
      return true;
    case BasenameProblem::kTooLong:
      console.Write(tooLong);
      return false;
    case BasenameProblem::kEndsInSlash:
      console.Write(endsInSlash);
      return false;
  }
  // Reached only by a problem value outside the three cases, which counts as a refusal without a
  // record.
  return false;
}

}  // namespace kestov
