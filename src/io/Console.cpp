/*
 * Exchanges layout-formatted records and plain lines between a keyboard stream and a screen
 * stream. Write goes through Screen and Read through Keyboard, and the two share lineOpen_: a
 * shown record leaves its line open, and the CR LF stays owed until the next record, the next
 * keyboard read or Finish. Failed writes, the end of input and answers that do not fit their
 * layout end the run through FatalIoError.
 */
#include "io/Console.hpp"

#include "io/Fatal.hpp"

namespace kestov {
namespace {
const Layout& AnswerLayout() {
  static const Layout layout("(A1)");
  return layout;
}

// Every screen record is flushed as it is written, so that a terminal shows what the program is
// doing during a long pass; a failed write shows there and ends the run like any other.
void FlushScreen(std::ostream& out) {
  out.flush();
  if (!out) FatalIoError("write", "the screen (standard output)", "");
}
}  // namespace

Console::Console(std::istream& keyboard, std::ostream& screen)
    : in_(keyboard), out_(screen), screen_(*this), keyboard_(*this) {
  line_.reserve(kMaxLine);
}

void Screen::PutRecord(std::string_view record) {
  std::ostream& out = console_.out_;
  if (console_.lineOpen_) out.write("\r\n", 2);
  // The first character is dropped, so a record of none or one still opens an empty line.
  if (record.size() > 1)
    out.write(record.data() + 1, static_cast<std::streamsize>(record.size() - 1));
  console_.lineOpen_ = true;
  FlushScreen(out);
}

bool Keyboard::NextRecord(std::string_view& record) {
  Console& c = console_;
  if (c.lineOpen_) {
    c.out_.write("\r\n", 2);
    c.lineOpen_ = false;
  }
  FlushScreen(c.out_);
  std::streambuf* buf = c.in_.rdbuf();
  c.line_.clear();
  bool any = false;
  for (;;) {
    const int ch = buf->sbumpc();
    if (ch == std::char_traits<char>::eof()) break;
    any = true;
    if (ch == '\n') break;
    // Characters past the limit are still consumed, so the next read starts at the next line and
    // not in this one's tail.
    if (c.line_.size() < Console::kMaxLine) c.line_.push_back(static_cast<char>(ch));
  }
  // End of input after some characters still yields a record; only an end with nothing read, not
  // even a line feed, returns false.
  if (!any) return false;
  if (!c.line_.empty() && c.line_.back() == '\r') c.line_.pop_back();
  record = c.line_;
  return true;
}

void Console::Write(const Layout& layout, std::initializer_list<OutItem> items) {
  WriteRecords(screen_, layout, items);
}

void Console::Read(const Layout& layout, std::initializer_list<InItem> items) {
  const ReadResult result = ReadRecords(keyboard_, layout, items);
  if (result == ReadResult::kEndOfInput) {
    FatalIoError("read", "the keyboard (standard input)", "end of input");
  }
  if (result != ReadResult::kOk) {
    FatalIoError("read", "the keyboard (standard input)", "the answer is not of the expected form");
  }
}

char Console::ReadAnswer() {
  std::array<char, 1> answer{' '};
  Read(AnswerLayout(), {std::span<char>(answer)});
  return answer[0];
}

std::string_view Console::ReadLine() {
  std::string_view line;
  if (!keyboard_.NextRecord(line)) {
    FatalIoError("read", "the keyboard (standard input)", "end of input");
  }
  return line;
}

void Console::WritePlainLine(std::string_view line) {
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
  FlushScreen(out_);
}

void Console::Finish() {
  // Clearing the flag keeps a second call from adding another CR LF.
  if (lineOpen_) {
    out_.write("\r\n", 2);
    lineOpen_ = false;
  }
  FlushScreen(out_);
}

void WriteFormFeed(Console& console) {
  static const Layout layout("(A)");
  console.Write(layout, {"\f"});
}

}  // namespace kestov
