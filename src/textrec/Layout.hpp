// Layouts of fixed-column text records, written in the edit-descriptor notation
// "(3I4, 5F12.5)", parsed once and then interpreted by the record writer and reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestov {

enum class ItemKind : std::uint8_t {
  kLiteral,    // literal text, written as it stands
  kSkip,       // nX: n positions skipped (blanks, when characters follow on the record)
  kRecordEnd,  // /: ends the current record
  kText,       // Aw, or A when width is 0 (whole text)
  kInteger,    // Iw
  kReal,       // Fw.d
};

struct LayoutItem {
  ItemKind kind = ItemKind::kLiteral;
  std::int32_t repeat = 1;    // repeat count of a field descriptor (3 in 3I4)
  std::int32_t width = 0;     // w of Aw, Iw, Fw.d; n of nX; 0 for A without width
  std::int32_t decimals = 0;  // d of Fw.d
  std::string literal;        // text of a literal item
  bool IsField() const {
    return kind == ItemKind::kText || kind == ItemKind::kInteger || kind == ItemKind::kReal;
  }
};

// A parsed layout. Repeated groups such as 71("-") are expanded when parsed, so the items are
// a flat list; repeated fields keep their repeat count.
class Layout {
 public:
  // Parses the notation, e.g. (/, 32X, "SHIFT STATISTICS", 2(5X, "Latitude")). A malformed
  // notation is a programming error: it aborts with a message naming the notation.
  explicit Layout(std::string_view notation);

  const std::vector<LayoutItem>& Items() const { return items_; }
  bool HasField() const { return hasField_; }

 private:
  std::vector<LayoutItem> items_;
  bool hasField_ = false;
};

}  // namespace kestov
