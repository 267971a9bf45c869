// Header texts and names as UTF-8: well-formed sequences kept, every other byte as Latin-1; and
// quoted in a message of one line.
#include "textrec/Utf8Text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kestov {
namespace {

// Runs tables of byte strings through AsUtf8, QuotedBytes and IsPrintableUtf8 and compares the
// results exactly. The strings that the first two return also go to the JSON library, whose dump
// throws on ill-formed UTF-8, so a second decoder checks them as well. The tests share no state,
// and a new case is one more row in a table.
TEST(AsUtf8, KeepsWellFormedTextAndTakesOtherBytesAsLatin1) {
  struct Case {
    const char* what;
    // Held with its length, because a plain literal converted to a string stops at its first NUL;
    // such cases pass the count, as in ("a\0b", 3).
    std::string bytes;
    // A stray byte becomes two: 0xFC gives 0xC0 + 3 and 0x80 + 0x3C, that is C3 BC. A broken
    // sequence is converted byte by byte.
    std::string text;
  };
  // A hex escape swallows every hex digit after it. "\xfcrich" works because r is not one; text
  // going on with a digit or a to f needs a split literal.
  const Case cases[] = {
      {"ASCII, blanks and controls", "TERVAL  \t\x01 ~", "TERVAL  \t\x01 ~"},
      {"a NUL byte is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x8d",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x8d"},
      {"the highest code points", "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
       "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
      {"Latin-1 u umlaut", "\xfc", "\xc3\xbc"},
      {"Latin-1 inside ASCII", "Z\xfcrich", "Z\xc3\xbcrich"},
      {"0x80 and 0xFF", "\x80\xff", "\xc2\x80\xc3\xbf"},
      {"a character cut at the end", "abc\xc3", "abc\xc3\x83"},
      {"a three-byte character cut", "\xe2\x82", "\xc3\xa2\xc2\x82"},
      {"a lone continuation byte", "\xa9", "\xc2\xa9"},
      {"an overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "\xc3\xa0\xc2\x80\xc2\xaf"},
      {"a surrogate half", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
      {"a lead byte before ASCII", "\xe2(\xa1", "\xc3\xa2(\xc2\xa1"},
      {"the lead bytes no sequence has", "\xc1\xf5", "\xc3\x81\xc3\xb5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = AsUtf8(c.bytes);
    EXPECT_EQ(text, c.text);
    // Valid by another reader's measure, and unchanged by a second pass.
    EXPECT_NO_THROW((void)nlohmann::json(text).dump());
    EXPECT_EQ(AsUtf8(text), text);
  }
}

TEST(QuotedBytes, EscapesWhatIsNotPrintableUtf8AndCutsLongTexts) {
  struct Case {
    const char* what;
    std::string bytes;
    // Counts bytes of the text, without quotes or ellipsis. "abc" and a two-byte character are
    // five bytes, so a limit of 4 falls back to "abc".
    std::size_t most;
    std::string quoted;
  };
  const std::string ellipsis = "\xe2\x80\xa6";
  const Case cases[] = {
      {"plain text", "SUB_NAME", 64, "'SUB_NAME'"},
      {"nothing", "", 64, "''"},
      {"a line feed in a record", "SUB_N\nME", 64, "'SUB_N\\x0AME'"},
      {"carriage return, tab, NUL and DEL", std::string("\r\t\0\x7f", 4), 64,
       "'\\x0D\\x09\\x00\\x7F'"},
      {"the quote and the backslash", "a'b\\c", 64, "'a\\x27b\\x5Cc'"},
      {"UTF-8 characters kept", "Z\xc3\xbcrich \xe2\x82\xac", 64, "'Z\xc3\xbcrich \xe2\x82\xac'"},
      {"a C1 control", "a\xc2\x85", 64, "'a\\xC2\\x85'"},
      {"invalid UTF-8", "\xff\xc3(", 64, "'\\xFF\\xC3('"},
      {"a surrogate half", "\xed\xa0\x80", 64, "'\\xED\\xA0\\x80'"},
      {"exactly the most", "abcd", 4, "'abcd'"},
      {"one byte more", "abcde", 4, "'abcd" + ellipsis + "'"},
      {"never inside a character", "abc\xc3\xbc", 4, "'abc" + ellipsis + "'"},
      {"a long XML fragment", std::string(100, '<'), 64,
       "'" + std::string(64, '<') + ellipsis + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string quoted = QuotedBytes(c.bytes, c.most);
    EXPECT_EQ(quoted, c.quoted);
    // Dump would throw if a cut left half a character or an invalid byte went through unescaped.
    EXPECT_NO_THROW((void)nlohmann::json(quoted).dump());
  }
}

TEST(IsPrintableUtf8, TakesWellFormedTextWithoutControlCharacters) {
  const struct {
    std::string bytes;
    // Stricter than well-formed: C2 85 is valid UTF-8 but a control character, while C2 A0 just
    // above that range passes. Quote and backslash pass too, although QuotedBytes escapes them.
    bool printable;
  } cases[] = {
      {"NZGD2000 grid, 2027", true},
      {"", true},
      {"Z\xc3\xbcrich \xe2\x82\xac \xc2\xa0", true},
      {"a'b\\c<&>", true},
      {"line\nbreak", false},
      {"tab\t", false},
      {"\x7f", false},
      {"a C1 control \xc2\x85", false},
      {"Latin-1 \xfc", false},
      {"cut short \xe2\x82", false},
      {"a surrogate half \xed\xa0\x80", false},
  };
  for (const auto& c : cases) {
    // Quoted because some cases hold line feeds or invalid bytes, which would garble the failure
    // message.
    EXPECT_EQ(IsPrintableUtf8(c.bytes), c.printable) << QuotedBytes(c.bytes);
  }
}

}  // namespace
}  // namespace kestov
