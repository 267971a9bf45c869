// Writing and reading whole records through a layout: the items of a layout are matched with
// the data items (writing) or variables (reading) in order, reusing the layout while items are
// left. Records go to a RecordSink (the screen, a text file) and come from a RecordSource (the
// keyboard, a text file); how a record ends is the sink's or source's business.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textrec/Layout.hpp"

namespace kestov {

// Receives finished records. The record text is the whole record, its first character included.
class RecordSink {
 public:
  virtual void PutRecord(std::string_view record) = 0;
  // A scratch buffer the writer builds records in; kept by the sink so that no record allocates.
  std::string& Scratch() { return scratch_; }
  // A record built in place: the characters are appended to the string BeginRecord gives (which
  // may hold what the sink holds already), and EndRecord ends the record. By default the record
  // is built in the scratch buffer and put as PutRecord puts it.
  virtual std::string& BeginRecord() {
    scratch_.clear();
    return scratch_;
  }
  virtual void EndRecord() { PutRecord(scratch_); }

 protected:
  ~RecordSink() = default;

 private:
  std::string scratch_;
};

// Hands out records one at a time. NextRecord returns false at the end of the input; the view
// stays valid until the next call.
class RecordSource {
 public:
  virtual bool NextRecord(std::string_view& record) = 0;

 protected:
  ~RecordSource() = default;
};

// One data item of a write: a text, a 32-bit integer, a 32-bit or 64-bit real, or an array of
// 32-bit reals that gives its elements in order (an empty array gives no item).
class OutItem {
 public:
  enum class Type : std::uint8_t { kText, kInteger, kFloat, kDouble, kFloatArray };
  OutItem(std::string_view text) : type_(Type::kText), text_(text) {}                   // NOLINT
  OutItem(const char* text) : type_(Type::kText), text_(text) {}                        // NOLINT
  OutItem(std::int32_t value) : type_(Type::kInteger), integer_(value) {}               // NOLINT
  OutItem(float value) : type_(Type::kFloat), float_(value) {}                          // NOLINT
  OutItem(double value) : type_(Type::kDouble), double_(value) {}                       // NOLINT
  OutItem(std::span<const float> values) : type_(Type::kFloatArray), array_(values) {}  // NOLINT

  Type type() const { return type_; }
  std::string_view text() const { return text_; }
  std::int32_t integer() const { return integer_; }
  float real32() const { return float_; }
  double real64() const { return double_; }
  std::span<const float> array() const { return array_; }

 private:
  Type type_;
  std::string_view text_;
  std::int32_t integer_ = 0;
  float float_ = 0;
  double double_ = 0;
  std::span<const float> array_;
};

// One variable of a read: a fixed-length text, a 32-bit integer, a 32-bit real, or an array of
// 32-bit reals filled element by element.
class InItem {
 public:
  enum class Type : std::uint8_t { kText, kInteger, kFloat, kFloatArray };
  InItem(std::span<char> text) : type_(Type::kText), text_(text) {}              // NOLINT
  InItem(std::int32_t& value) : type_(Type::kInteger), integer_(&value) {}       // NOLINT
  InItem(float& value) : type_(Type::kFloat), float_(&value) {}                  // NOLINT
  InItem(std::span<float> values) : type_(Type::kFloatArray), array_(values) {}  // NOLINT

  Type type() const { return type_; }
  std::span<char> text() const { return text_; }
  std::int32_t* integer() const { return integer_; }
  float* real32() const { return float_; }
  std::span<float> array() const { return array_; }

 private:
  Type type_;
  std::span<char> text_;
  std::int32_t* integer_ = nullptr;
  float* float_ = nullptr;
  std::span<float> array_;
};

// Writes the items through the layout as one or more whole records. Never fails because of a
// value: a number too wide for its field is written as asterisks, a text too long is cut.
void WriteRecords(RecordSink& sink, const Layout& layout, std::span<const OutItem> items);
void WriteRecords(RecordSink& sink, const Layout& layout, std::initializer_list<OutItem> items);

// Writes one empty record.
void WriteBlankLine(RecordSink& sink);

enum class ReadResult : std::uint8_t { kOk, kEndOfInput, kBadField };

// Reads one or more whole records through the layout into the variables. kEndOfInput when a
// record is needed and none is left, kBadField when a field is not a number of the required
// form or is out of range; after a failure the variables hold no defined values.
ReadResult ReadRecords(RecordSource& source, const Layout& layout, std::span<const InItem> items);
ReadResult ReadRecords(RecordSource& source, const Layout& layout,
                       std::initializer_list<InItem> items);

// Reads the text as if it were the one and only record of a file (positions past its end read
// as blanks). Returns false when the layout needs a second record or a field is bad.
bool ReadFromText(std::string_view text, const Layout& layout, std::span<const InItem> items);
bool ReadFromText(std::string_view text, const Layout& layout, std::initializer_list<InItem> items);

}  // namespace kestov
