#include "io/Console.hpp"

#include <gtest/gtest.h>

#include <sstream>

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

// A screen whose bytes reach the terminal only when the stream is flushed, as a terminal behind
// a buffered stream sees them.
class TerminalBuffer final : public std::streambuf {
 public:
  std::string shown;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    shown += pending_;
    pending_.clear();
    return 0;
  }

 private:
  std::string pending_;
};

// What the program announces before a long pass is on the terminal during the pass, not after.
TEST(ConsoleScreen, EveryRecordReachesTheTerminalAsItIsWritten) {
  std::istringstream keys("");
  TerminalBuffer terminal;
  std::ostream screen(&terminal);
  Console console(keys, screen);
  static const Layout announcement(
      "(/, \" KESTOV is now finding the maximum and minimum shift values in the new grids.\","
      " /, \" This process may take several minutes.\")");
  console.Write(announcement);
  EXPECT_EQ(terminal.shown,
            "\r\nKESTOV is now finding the maximum and minimum shift values in the new grids.\r\n"
            "This process may take several minutes.");
}

TEST(ConsoleKeyboard, LinesEndAtLfWithAnOptionalCr) {
  std::istringstream keys("abc\r\n\nlast-without-lf");
  std::ostringstream screen;
  Console console(keys, screen);
  static const Layout a10("(A10)");
  std::array<char, 10> line{};
  console.Read(a10, {std::span<char>(line)});
  EXPECT_EQ(std::string(line.begin(), line.end()), "abc       ");
  EXPECT_EQ(console.ReadAnswer(), ' ');
  console.Read(a10, {std::span<char>(line)});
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
  EXPECT_EQ(screen.str(), "Question\r\n");
}

}  // namespace
}  // namespace kestov
