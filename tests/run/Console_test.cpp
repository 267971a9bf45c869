/*
 * Runs the console on string streams: layouts go out as carriage-controlled records, and typed
 * lines come back as answers or fixed-width fields. The console tracks whether a screen line is
 * still open, so the order of writes, reads and Finish decides where each CR LF falls.
 */
#include "run/Console.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "run/OpeningScreens.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

TEST(ConsoleScreen, CarriageControlAndTheLineOpenFlag) {
  std::istringstream keys("typed\n");
  std::ostringstream screen;
  Console console(keys, screen);
  static const Layout first("(\" First\")");
  static const Layout second("(\" Second\")");
  static const Layout third("(\" Third\")");
  console.Write(first);
  console.Write(second);
  EXPECT_EQ(console.ReadAnswer(), 't');
  WriteFormFeed(console);
  console.Write(third);
  console.Finish();
  // Each record's leading blank is carriage control and is not shown. The second write ends
  // First's line, the read ends Second's, and the form feed gives the empty line.
  EXPECT_EQ(screen.str(), "First\r\nSecond\r\n\r\nThird\r\n");
}

TEST(ConsoleScreen, SkipsEmptyRecordsAndLayoutsBeginningWithARecordEnd) {
  std::istringstream keys("");
  std::ostringstream screen;
  Console console(keys, screen);
  static const Layout layout("(/, 12X, \"Text\")");
  console.Write(layout);
  console.Finish();
  // The empty record shows as an empty line; 12X then text shows 11 blanks before the text.
  EXPECT_EQ(screen.str(), "\r\n           Text\r\n");
}

TEST(ConsoleKeyboard, LinesEndAtLfWithAnOptionalCr) {
  std::istringstream keys("abc\r\n\nlast-without-lf");
  std::ostringstream screen;
  Console console(keys, screen);
  static const Layout a10("(A10)");
  std::array<char, 10> line{};
  console.Read(a10, {std::span<char>(line)});
  // The CR is dropped and three characters are padded to ten.
  EXPECT_EQ(std::string(line.begin(), line.end()), "abc       ");
  // An empty line still counts as an answer, a blank.
  EXPECT_EQ(console.ReadAnswer(), ' ');
  console.Read(a10, {std::span<char>(line)});
  // Fifteen characters, cut to the field's ten.
  EXPECT_EQ(std::string(line.begin(), line.end()), "last-witho");
  // Nothing is written to the screen for reads when no line is open.
  EXPECT_EQ(screen.str(), "");
}

TEST(ConsoleKeyboard, EndOfInputEndsTheRunNamingTheKeyboard) {
  std::istringstream keys("");
  std::ostringstream screen;
  Console console(keys, screen);
  static const Layout prompt("(\" Question\")");
  const auto ended = test::CaptureTermination([&] {
    console.Write(prompt);
    console.ReadAnswer();
  });
  ASSERT_TRUE(ended.happened);
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_NE(ended.standardError.find("keyboard"), std::string::npos);
  // The prompt's line is ended although Finish is never called.
  EXPECT_EQ(screen.str(), "Question\r\n");
}

}  // namespace
}  // namespace kestov
