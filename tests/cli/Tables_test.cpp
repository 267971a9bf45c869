#include "cli/Tables.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/TestSupport.hpp"

namespace kestov::cli {
namespace {

// Two outputs that wrote a file of the same extension could replace each other's files, and
// two rows of one word or letter would hide the second.
TEST(Tables, OutputsHaveTheirOwnWordsLettersAndFiles) {
  std::set<std::string_view> words;
  std::set<char> letters;
  std::set<std::string_view> extensions;
  for (const OutputKindRow& kind : CommandLineOutputs()) {
    SCOPED_TRACE(std::string(kind.word));
    EXPECT_TRUE(words.insert(kind.word).second);
    if (kind.letter != 0) {
      EXPECT_TRUE(letters.insert(kind.letter).second);
    }
    std::set<std::string_view> own;
    for (const PairExtensions& e : {kind.extensions, kind.metresExtensions}) {
      for (const std::string_view extension : {e.lat, e.lon}) {
        if (!extension.empty()) own.insert(extension);
      }
    }
    for (const std::string_view extension : own) {
      EXPECT_TRUE(extensions.insert(extension).second) << extension;
    }
  }
}

// An output in an input form's own layout writes the files that form reads, and only the pair
// outputs take a window of a pair's own form.
TEST(Tables, AnOutputInAnInputsFormWritesThatFormsFiles) {
  for (const OutputKindRow& kind : CommandLineOutputs()) {
    if (!kind.ownForm) continue;
    SCOPED_TRACE(std::string(kind.word));
    const InputFormRow& form = CommandLineForm(*kind.ownForm);
    EXPECT_EQ(kind.extensions.lat, form.extensions.lat);
    EXPECT_EQ(kind.extensions.lon, form.extensions.lon);
    EXPECT_EQ(kind.word, form.word);
    EXPECT_TRUE(kind.gridPair);
  }
}

}  // namespace
}  // namespace kestov::cli
