/*
 * Turns layout notation into a flat item list by recursive descent. ParseList and ParseItem call
 * each other for nested parentheses, sharing one read position that only moves forward. Any
 * malformed input ends the process through Fail, so the methods return no error. The Layout
 * constructor runs the parser once and notes whether any item consumes data.
 */
#include "textrec/Layout.hpp"

#include <cstdio>
#include <cstdlib>

namespace kestov {
namespace {

class NotationParser {
 public:
  explicit NotationParser(std::string_view text) : text_(text) {}

  std::vector<LayoutItem> ParseWhole() {
    SkipBlanks();
    Expect('(');
    std::vector<LayoutItem> items = ParseList();
    Expect(')');
    SkipBlanks();
    if (pos_ != text_.size()) Fail("text after the closing parenthesis");
    return items;
  }

 private:
  // Items separated by commas, up to (not including) the closing parenthesis.
  std::vector<LayoutItem> ParseList() {
    std::vector<LayoutItem> items;
    SkipBlanks();
    if (Peek() == ')') return items;
    for (;;) {
      ParseItem(items);
      SkipBlanks();
      // Only a comma leads to another item; anything else is left for the caller's Expect(')'). A
      // trailing comma, as in "(3I4,)", therefore fails in ParseItem.
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      return items;
    }
  }

  void ParseItem(std::vector<LayoutItem>& items) {
    SkipBlanks();
    char c = Peek();
    if (c == '"') {
      LayoutItem item;
      item.kind = ItemKind::kLiteral;
      item.literal = ParseQuoted();
      items.push_back(std::move(item));
      return;
    }
    if (c == '/') {
      ++pos_;
      LayoutItem item;
      item.kind = ItemKind::kRecordEnd;
      items.push_back(item);
      return;
    }
    // The number is read before its meaning is known: a repeat for a field or group, a width for
    // X. Before a literal or a slash it ends in "unknown item".
    std::int32_t count = 1;
    bool hasCount = false;
    if (IsDigit(c)) {
      count = ParseNumber();
      hasCount = true;
      SkipBlanks();
      c = Peek();
    }
    if (c == '(') {
      ++pos_;
      std::vector<LayoutItem> group = ParseList();
      Expect(')');
      // Copies the already flattened group, so nested counts multiply: 2(3(1X)) yields six skips.
      // A count of 0 drops the group.
      for (std::int32_t r = 0; r < count; ++r)
        items.insert(items.end(), group.begin(), group.end());
      return;
    }
    if (c == 'X' || c == 'x') {
      ++pos_;
      if (!hasCount) Fail("X without a count");
      LayoutItem item;
      item.kind = ItemKind::kSkip;
      item.width = count;
      items.push_back(item);
      return;
    }
    LayoutItem item;
    item.repeat = count;
    if (c == 'A' || c == 'a') {
      ++pos_;
      item.kind = ItemKind::kText;
      item.width = IsDigit(Peek()) ? ParseNumber() : 0;
    } else if (c == 'I' || c == 'i') {
      ++pos_;
      item.kind = ItemKind::kInteger;
      // ParseNumber skips no blanks, so "I 4" is rejected.
      item.width = ParseNumber();
    } else if (c == 'F' || c == 'f') {
      ++pos_;
      item.kind = ItemKind::kReal;
      item.width = ParseNumber();
      Expect('.');
      item.decimals = ParseNumber();
    } else {
      Fail("unknown item");
    }
    items.push_back(item);
  }

  std::string ParseQuoted() {
    Expect('"');
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated literal");
      char c = text_[pos_++];
      if (c == '"') {
        // Peek gives '\0' at the end of the text, so a quote in last place closes the literal.
        if (Peek() == '"') {  // "" stands for one double quote inside a literal
          out.push_back('"');
          ++pos_;
          continue;
        }
        return out;
      }
      out.push_back(c);
    }
  }

  std::int32_t ParseNumber() {
    if (!IsDigit(Peek())) Fail("number expected");
    std::int32_t n = 0;
    while (IsDigit(Peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      // Checking after each digit keeps n at 100000 or less before the next multiplication, so it
      // cannot overflow.
      if (n > 100000) Fail("number too large");
    }
    return n;
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail("unexpected character");
    ++pos_;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // The '\0' past the end matches no expected character, which lets callers test Peek without a
  // bounds check.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  [[noreturn]] void Fail(const char* what) const {
    std::fprintf(stderr, "KESTOV: invalid record layout %.*s: %s at position %zu\n",
                 static_cast<int>(text_.size()), text_.data(), what, pos_ + 1);
    std::abort();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

Layout::Layout(std::string_view notation) {
  items_ = NotationParser(notation).ParseWhole();
  // The record writer and reader reuse a layout while data items are left; without a field no pass
  // would consume any, so they stop on this flag.
  for (const LayoutItem& item : items_) hasField_ = hasField_ || item.IsField();
}

}  // namespace kestov
