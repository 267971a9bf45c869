/*
 * Checks two readers of character text: RCARD, which takes one number at a time off the front of a
 * line, and NonBlankPosition, which measures text up to its last nonblank character. RCARD edits
 * the line in place and lowers the remaining length, so the same two variables have to be handed
 * on from call to call for the fields to come out in order.
 */
#include "textrec/FieldReaders.hpp"

#include <gtest/gtest.h>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

struct Call {
  float result;
  std::int32_t remaining;
  std::int32_t error;
  std::string line;
};

// The error starts at -1, so a case that expects 0 also proves that RCARD set it. The line is
// copied into the result after the call, when the characters taken are already gone from it.
Call Rcard(std::string& line, std::int32_t& remaining) {
  std::int32_t error = -1;
  const float result = RCARD(std::span<char>(line.data(), line.size()), remaining, error);
  return {result, remaining, error, line};
}

TEST(Rcard, TakesFieldsOneAfterAnother) {
  struct Case {
    const char* line;
    float result;
    std::int32_t remaining;
    std::int32_t error;
    const char* lineAfter;
  } cases[] = {
      {"  45      ", 45.0f, 6, 0, "          "}, {"12.5,30   ", 12.5f, 6, 0, ",30       "},
      {" , ,, ,  ,", 0.0f, 0, 0, " , ,, ,  ,"},  {"         7", 7.0f, 0, 0, "          "},
      {"-5        ", -5.0f, 8, 0, "          "}, {"-         ", 0.0f, 9, 0, "          "},
      {"abc       ", 0.0f, 10, 1, "abc       "}, {"30 40     ", 30.0f, 8, 0, " 40       "},
      {"1.5e1     ", 15.0f, 5, 0, "          "},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    std::int32_t remaining = 10;
    const Call call = Rcard(line, remaining);
    EXPECT_EQ(call.result, c.result) << c.line;
    EXPECT_EQ(call.remaining, c.remaining) << c.line;
    EXPECT_EQ(call.error, c.error) << c.line;
    EXPECT_EQ(call.line, c.lineAfter) << c.line;
  }
  std::string line = "12.5,30   ";
  std::int32_t remaining = 10;
  Rcard(line, remaining);
  // The line now holds ",30       " with 6 characters left; passing the comma and taking 30 uses 3
  // of them.
  const Call second = Rcard(line, remaining);
  EXPECT_EQ(second.result, 30.0f);
  EXPECT_EQ(second.remaining, 3);
  // Characters beyond the remaining length are not touched.
  line = "1 2  99999";
  remaining = 5;
  EXPECT_EQ(Rcard(line, remaining).result, 1.0f);
  EXPECT_EQ(line, " 2   99999");
  EXPECT_EQ(remaining, 4);
}

TEST(Rcard, AFieldLongerThanFifteenCharactersIsTheStop) {
  // The field has 16 digits. Error 2 leaves the line and the length as they were, while 15 digits
  // still pass.
  std::string line = "  1234567890123456 7";
  std::int32_t remaining = static_cast<std::int32_t>(line.size());
  const Call tooLong = Rcard(line, remaining);
  EXPECT_EQ(tooLong.error, 2);
  EXPECT_EQ(tooLong.result, 0.0f);
  EXPECT_EQ(tooLong.remaining, 20);
  EXPECT_EQ(tooLong.line, "  1234567890123456 7");
  line = "123456789012345";
  remaining = 15;
  EXPECT_EQ(Rcard(line, remaining).result, 123456789012345.0f);
}

TEST(NonBlankPosition, MeasuresWithoutTrailingBlanks) {
  EXPECT_EQ(NonBlankPosition("kerno" + std::string(23, ' '), 2), 5);
  EXPECT_EQ(NonBlankPosition(std::string(28, ' '), 2), 0);
  EXPECT_EQ(NonBlankPosition("  ab" + std::string(24, ' '), 2), 4);
  // Leading blanks count, so the x after 31 of them is at 32. Text without a nonblank character
  // gives 0.
  EXPECT_EQ(NonBlankPosition(std::string(31, ' ') + "x", 2), 32);
  EXPECT_EQ(NonBlankPosition("", 2), 0);
  EXPECT_EQ(NonBlankPosition("a\t ", 2), 2);  // only the space counts as blank
}

}  // namespace
}  // namespace kestov
