// The console: keyboard (standard input, one line at a time) and screen (standard output), with
// the carriage control of screen records and the line-open flag.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "textrec/Records.hpp"

namespace kestov {

class Console;

// Screen records: the first character is carriage control and never shown. A record is shown
// on a line of its own: CR LF goes out first when a line is open, none after it.
class Screen final : public RecordSink {
 public:
  void PutRecord(std::string_view record) override;

 private:
  friend class Console;
  explicit Screen(Console& console) : console_(console) {}
  Console& console_;
};

// Keyboard lines: CR LF goes to the screen first when a line is open; after the line is read
// the line is closed (the user's Enter has moved the cursor to a new line).
class Keyboard final : public RecordSource {
 public:
  bool NextRecord(std::string_view& record) override;

 private:
  friend class Console;
  explicit Keyboard(Console& console) : console_(console) {}
  Console& console_;
};

class Console {
 public:
  Console(std::istream& keyboard, std::ostream& screen);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }

  // Writes records to the screen through the layout.
  void Write(const Layout& layout, std::initializer_list<OutItem> items = {});
  // Reads one typed line through the layout; the end of keyboard input ends the run.
  void Read(const Layout& layout, std::initializer_list<InItem> items);
  // Reads one line with A1: its first character, a blank for an empty line.
  char ReadAnswer();
  // Reads one typed line as it stands (without its line end); the end of keyboard input ends
  // the run. The view stays valid until the next read.
  std::string_view ReadLine();

  // Ends the run's screen output: CR LF when a line is open.
  void Finish();
  // Writes a line that is not a screen record (no carriage control), ended by LF, and flushes.
  void WritePlainLine(std::string_view line);

 private:
  friend class Screen;
  friend class Keyboard;

  // Keyboard lines longer than this are cut; no answer of the program needs more.
  static constexpr std::size_t kMaxLine = 4096;

  std::istream& in_;
  std::ostream& out_;
  bool lineOpen_ = false;
  Screen screen_;
  Keyboard keyboard_;
  std::string line_;
};

// A record whose only character is the form feed: it shows as an empty line, never clearing
// the screen.
void WriteFormFeed(Console& console);

}  // namespace kestov
