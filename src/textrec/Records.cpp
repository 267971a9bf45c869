#include "textrec/Records.hpp"

#include <algorithm>

#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

// Walks the data items of a write, expanding arrays into their elements.
class OutCursor {
 public:
  explicit OutCursor(std::span<const OutItem> items) : items_(items) { SkipEmptyArrays(); }
  bool HasNext() const { return index_ < items_.size(); }

  // Appends the fields of the next data items, at most `fields` of them (the repeats left of the
  // field descriptor), and returns how many it appended: a run of array elements written with
  // Fw.d goes in one piece, any other item alone.
  std::int32_t AppendNext(std::string& record, const LayoutItem& field, std::int32_t fields) {
    const OutItem& item = items_[index_];
    switch (item.type()) {
      case OutItem::Type::kFloatArray:
        if (field.kind == ItemKind::kReal) {
          const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(fields),
                                                          item.array().size() - element_);
          AppendReals(record, item.array().subspan(element_, count), field.width, field.decimals);
          element_ += count;
          if (element_ == item.array().size()) Advance();
          return static_cast<std::int32_t>(count);
        }
        AppendFloat(record, item.array()[element_], field);
        if (++element_ == item.array().size()) Advance();
        return 1;
      case OutItem::Type::kFloat:
        AppendFloat(record, item.real32(), field);
        break;
      case OutItem::Type::kDouble:
        if (field.kind == ItemKind::kReal) {
          AppendReal(record, item.real64(), field.width, field.decimals);
        } else {
          record.append(static_cast<std::size_t>(field.width), '*');
        }
        break;
      case OutItem::Type::kInteger:
        if (field.kind == ItemKind::kInteger) {
          AppendInteger(record, item.integer(), field.width);
        } else if (field.kind == ItemKind::kReal) {
          AppendReal(record, static_cast<double>(item.integer()), field.width, field.decimals);
        } else {
          record.append(static_cast<std::size_t>(field.width), '*');
        }
        break;
      case OutItem::Type::kText:
        if (field.kind == ItemKind::kText) {
          AppendText(record, item.text(), field.width);
        } else {
          record.append(static_cast<std::size_t>(field.width), '*');
        }
        break;
    }
    Advance();
    return 1;
  }

 private:
  static void AppendFloat(std::string& record, float value, const LayoutItem& field) {
    if (field.kind == ItemKind::kReal) {
      AppendReal(record, value, field.width, field.decimals);
    } else {
      record.append(static_cast<std::size_t>(field.width), '*');
    }
  }
  void Advance() {
    ++index_;
    element_ = 0;
    SkipEmptyArrays();
  }
  void SkipEmptyArrays() {
    while (index_ < items_.size() && items_[index_].type() == OutItem::Type::kFloatArray &&
           items_[index_].array().empty()) {
      ++index_;
    }
  }

  std::span<const OutItem> items_;
  std::size_t index_ = 0;
  std::size_t element_ = 0;
};

// Walks the variables of a read, expanding arrays into their elements.
class InCursor {
 public:
  explicit InCursor(std::span<const InItem> items) : items_(items) { SkipEmptyArrays(); }
  bool HasNext() const { return index_ < items_.size(); }

  // Fills the next variables from the record at `pos`, moving `pos` past their fields: a run of
  // array elements read with Fw.d, at most `fields` of them (the repeats left of the field
  // descriptor), or any other variable alone. Returns how many were filled, 0 for a bad field.
  std::int32_t ReadNext(std::string_view record, std::size_t& pos, const LayoutItem& field,
                        std::int32_t fields) {
    const InItem& item = items_[index_];
    if (item.type() == InItem::Type::kFloatArray && field.kind == ItemKind::kReal) {
      const std::size_t count =
          std::min<std::size_t>(static_cast<std::size_t>(fields), item.array().size() - element_);
      for (float& value : item.array().subspan(element_, count)) {
        if (!ReadReal(record, pos, field, value)) return 0;
      }
      element_ += count;
      if (element_ == item.array().size()) Advance();
      return static_cast<std::int32_t>(count);
    }
    return ReadOne(record, pos, field) ? 1 : 0;
  }

 private:
  static std::string_view FieldAt(std::string_view record, std::size_t pos,
                                  const LayoutItem& field) {
    const std::size_t available = pos < record.size() ? record.size() - pos : 0;
    const std::size_t take =
        std::min<std::size_t>(static_cast<std::size_t>(field.width), available);
    return record.substr(std::min(pos, record.size()), take);
  }

  // The characters of a numeric field at `pos`, moving `pos` past them: a comma ends the field
  // early and is consumed with it.
  static std::string_view NumericFieldAt(std::string_view record, std::size_t& pos,
                                         const LayoutItem& field) {
    std::string_view chars = FieldAt(record, pos, field);
    const std::size_t comma = chars.find(',');
    if (comma != std::string_view::npos) {
      pos += comma + 1;
      return chars.substr(0, comma);
    }
    pos += chars.size();
    return chars;
  }

  // One Fw.d field into a 32-bit real. A plain field (it holds no comma) takes the exact path
  // straight away; any other goes the general way, a comma ending it early.
  static bool ReadReal(std::string_view record, std::size_t& pos, const LayoutItem& field,
                       float& value) {
    const std::string_view plain = FieldAt(record, pos, field);
    if (ParseRealFieldFast(plain, field.decimals, value)) {
      pos += plain.size();
      return true;
    }
    return ParseRealFieldGeneral(NumericFieldAt(record, pos, field), field.decimals, value);
  }

  bool ReadOne(std::string_view record, std::size_t& pos, const LayoutItem& field) {
    const InItem& item = items_[index_];
    if (field.kind == ItemKind::kText) {
      const std::string_view chars = FieldAt(record, pos, field);
      pos += chars.size();
      if (item.type() != InItem::Type::kText) return false;
      StoreText(chars, item.text());
      Advance();
      return true;
    }
    const std::string_view chars = NumericFieldAt(record, pos, field);
    bool ok = false;
    switch (item.type()) {
      case InItem::Type::kFloatArray:
        ok = false;  // an array element read with any descriptor but Fw.d
        break;
      case InItem::Type::kFloat:
        ok = field.kind == ItemKind::kReal && ParseRealField(chars, field.decimals, *item.real32());
        break;
      case InItem::Type::kInteger:
        ok = field.kind == ItemKind::kInteger && ParseIntegerField(chars, *item.integer());
        break;
      case InItem::Type::kText:
        ok = false;
        break;
    }
    Advance();
    return ok;
  }

  // Aw into a text of L characters: when w > L the first w - L characters are passed over;
  // the rest of the text is blank-filled.
  static void StoreText(std::string_view chars, std::span<char> text) {
    if (chars.size() > text.size()) chars = chars.substr(chars.size() - text.size());
    std::copy(chars.begin(), chars.end(), text.begin());
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(chars.size()), text.end(), ' ');
  }
  void Advance() {
    ++index_;
    element_ = 0;
    SkipEmptyArrays();
  }
  void SkipEmptyArrays() {
    while (index_ < items_.size() && items_[index_].type() == InItem::Type::kFloatArray &&
           items_[index_].array().empty()) {
      ++index_;
    }
  }

  std::span<const InItem> items_;
  std::size_t index_ = 0;
  std::size_t element_ = 0;
};

void FlushSkip(std::string& record, std::int32_t& pendingSkip) {
  if (pendingSkip > 0) record.append(static_cast<std::size_t>(pendingSkip), ' ');
  pendingSkip = 0;
}

// Reads through the layout, taking records from `next`. Shared by file and in-memory reads.
template <typename NextRecord>
ReadResult ReadThrough(NextRecord&& next, const Layout& layout, std::span<const InItem> items) {
  std::string_view record;
  if (!next(record)) return ReadResult::kEndOfInput;
  InCursor cursor(items);
  if (!cursor.HasNext()) return ReadResult::kOk;  // a read of no variables consumes one record
  std::size_t pos = 0;
  for (;;) {
    for (const LayoutItem& item : layout.Items()) {
      switch (item.kind) {
        case ItemKind::kSkip:
          pos += static_cast<std::size_t>(item.width);
          break;
        case ItemKind::kRecordEnd:
          if (!next(record)) return ReadResult::kEndOfInput;
          pos = 0;
          break;
        case ItemKind::kLiteral:
          break;
        default:
          for (std::int32_t r = 0; r < item.repeat;) {
            if (!cursor.HasNext()) return ReadResult::kOk;
            const std::int32_t filled = cursor.ReadNext(record, pos, item, item.repeat - r);
            if (filled == 0) return ReadResult::kBadField;
            r += filled;
          }
          break;
      }
    }
    if (!cursor.HasNext() || !layout.HasField()) return ReadResult::kOk;
    if (!next(record)) return ReadResult::kEndOfInput;  // layout reused on the next record
    pos = 0;
  }
}

}  // namespace

void WriteRecords(RecordSink& sink, const Layout& layout, std::span<const OutItem> items) {
  std::string& record = sink.Scratch();
  record.clear();
  std::int32_t pendingSkip = 0;
  OutCursor cursor(items);
  for (;;) {
    for (const LayoutItem& item : layout.Items()) {
      switch (item.kind) {
        case ItemKind::kLiteral:
          FlushSkip(record, pendingSkip);
          record.append(item.literal);
          break;
        case ItemKind::kSkip:
          pendingSkip += item.width;
          break;
        case ItemKind::kRecordEnd:
          sink.PutRecord(record);
          record.clear();
          pendingSkip = 0;
          break;
        default:
          for (std::int32_t r = 0; r < item.repeat;) {
            if (!cursor.HasNext()) {
              sink.PutRecord(record);
              return;
            }
            FlushSkip(record, pendingSkip);
            r += cursor.AppendNext(record, item, item.repeat - r);
          }
          break;
      }
    }
    if (!cursor.HasNext() || !layout.HasField()) break;
    // Items are left at the end of the layout: a new record, and the layout from its beginning.
    sink.PutRecord(record);
    record.clear();
    pendingSkip = 0;
  }
  sink.PutRecord(record);
}

void WriteRecords(RecordSink& sink, const Layout& layout, std::initializer_list<OutItem> items) {
  WriteRecords(sink, layout, std::span<const OutItem>(items.begin(), items.size()));
}

void WriteBlankLine(RecordSink& sink) { sink.PutRecord(std::string_view()); }

ReadResult ReadRecords(RecordSource& source, const Layout& layout, std::span<const InItem> items) {
  return ReadThrough([&](std::string_view& record) { return source.NextRecord(record); }, layout,
                     items);
}

ReadResult ReadRecords(RecordSource& source, const Layout& layout,
                       std::initializer_list<InItem> items) {
  return ReadRecords(source, layout, std::span<const InItem>(items.begin(), items.size()));
}

bool ReadFromText(std::string_view text, const Layout& layout, std::span<const InItem> items) {
  bool given = false;
  auto next = [&](std::string_view& record) {
    if (given) return false;
    given = true;
    record = text;
    return true;
  };
  return ReadThrough(next, layout, items) == ReadResult::kOk;
}

bool ReadFromText(std::string_view text, const Layout& layout,
                  std::initializer_list<InItem> items) {
  return ReadFromText(text, layout, std::span<const InItem>(items.begin(), items.size()));
}

}  // namespace kestov
