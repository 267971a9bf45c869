/*
 * Drives records through layouts in both directions. WriteRecords matches a list of values to the
 * fields of a Layout and hands the finished records to a CollectingSink; ReadRecords takes records
 * from a ListSource and fills variables field by field. If the list is longer than the layout, the
 * layout starts again on a new record, so 13 values under six fields make three records.
 * ReadFromText applies the same rules to a single string.
 */
#include "textrec/Records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::CollectingSink;

// Hands out a fixed list of records.
class ListSource final : public RecordSource {
 public:
  explicit ListSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // The view points into lines_, so it stays good only as long as the source lives. At the end
  // next_ no longer moves, and further calls keep returning false.
  bool NextRecord(std::string_view& record) override {
    if (next_ >= lines_.size()) return false;
    record = lines_[next_++];
    return true;
  }
  std::size_t consumed() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Gives 1.5, 2.5 and so on; n = 0 gives an empty list. Halves are exact in 32 bits, so the written
// digits are not subject to rounding.
std::vector<float> Values(int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(static_cast<float>(i) + 0.5f);
  return v;
}

TEST(RecordWriting, LayoutReuseAndRowLines) {
  static const Layout row("(6F12.6)");
  for (int n : {13, 12, 0, 1}) {
    CollectingSink sink;
    const std::vector<float> values = Values(n);
    WriteRecords(sink, row, {std::span<const float>(values)});
    std::vector<std::size_t> lengths;
    for (const auto& r : sink.records) lengths.push_back(r.size());
    // Two full records of 6 * 12 = 72 characters, then one field of 12: a record ends where the
    // values do and is not padded to the layout's width.
    if (n == 13) {
      EXPECT_EQ(lengths, (std::vector<std::size_t>{72, 72, 12}));
    }
    // The values end exactly with the layout, and no empty third record follows.
    if (n == 12) {
      EXPECT_EQ(lengths, (std::vector<std::size_t>{72, 72}));
    }
    if (n == 0) {
      EXPECT_EQ(lengths, (std::vector<std::size_t>{0}));
    }
    if (n == 1) {
      EXPECT_EQ(sink.records, (std::vector<std::string>{"    1.500000"}));
    }
  }
  CollectingSink sink;
  const std::vector<float> many = Values(1024);
  static const Layout wide("(1024F12.6)");
  WriteRecords(sink, wide, {std::span<const float>(many)});
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0].size(), 12288u);
}

TEST(RecordWriting, LiteralsSkipsAndRecordEnds) {
  CollectingSink sink;
  // A skip not followed by characters on its record adds nothing; literals and / after the
  // last field are still written; a layout beginning with / writes an empty record first.
  static const Layout layout("(/, 3X, \"a\", 2X, I3, 4X, /, 2(1X, \"-\"), 5X)");
  // The first / ends an empty record. Then 3 blanks, a, 2 blanks and the 7 in three places give "
  // a    7"; the 4X before the next / leaves no trace, and neither does the 5X at the end.
  WriteRecords(sink, layout, {std::int32_t{7}});
  EXPECT_EQ(sink.records, (std::vector<std::string>{"", "   a    7", " - -"}));

  sink.records.clear();
  static const Layout stopAtField("(\" Value\", F8.0, \" after\")");
  // With no values, writing goes on up to the first field that needs one, so " after" is left out.
  WriteRecords(sink, stopAtField, {});
  EXPECT_EQ(sink.records, (std::vector<std::string>{" Value"}));

  sink.records.clear();
  static const Layout joined("(\" ERROR - '\", A1, \"' is not a legal answer.\")");
  WriteRecords(sink, joined, {"x"});
  EXPECT_EQ(sink.records, (std::vector<std::string>{" ERROR - 'x' is not a legal answer."}));

  sink.records.clear();
  static const Layout reuse("(\" v=\", I2)");
  // The second value starts the layout over, its literal included.
  WriteRecords(sink, reuse, {std::int32_t{1}, std::int32_t{2}});
  EXPECT_EQ(sink.records, (std::vector<std::string>{" v= 1", " v= 2"}));

  sink.records.clear();
  WriteBlankLine(sink);
  EXPECT_EQ(sink.records, (std::vector<std::string>{""}));
}

TEST(RecordWriting, MixedItemsInOneRecord) {
  CollectingSink sink;
  static const Layout layout("(3I4, 5F12.5)");
  // The C++ type of each item has to suit its field: three integers for 3I4, then five floats for
  // 5F12.5, together 3 * 4 + 5 * 12 = 72 characters.
  WriteRecords(
      sink, layout,
      {std::int32_t{25}, std::int32_t{5}, std::int32_t{1}, -131.0f, 0.25f, 20.0f, 0.25f, 0.0f});
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0],
            "  25   5   1  -131.00000      .25000    20.00000      .25000      .00000");
}

TEST(RecordReading, RowLinesShortLinesAndCommas) {
  static const Layout row("(6F12.6)");
  // The replacements put "1." at the end of the first 12-character field and "2." at the end of
  // the second; the other four fields stay blank and read as zero.
  ListSource source({std::string(72, ' ').replace(10, 2, "1.").replace(22, 2, "2."),
                     "           3           4",
                     "     5.25000     6.5    7",  // 30 characters: the third value is "    7"
                     "ignored"});
  std::array<float, 13> v{};
  std::vector<std::string> shown;
  // 13 variables read three lines.
  ASSERT_EQ(ReadRecords(source, row, {std::span<float>(v)}), ReadResult::kOk);
  // Six variables, six more, and one from the third line. Reading stops once the variables are
  // filled, so "ignored" stays in the source.
  EXPECT_EQ(source.consumed(), 3u);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(v[6], 0.000003f);  // implied decimals: no point, so the last 6 digits are decimals
  EXPECT_EQ(v[7], 0.000004f);
  EXPECT_EQ(v[12], 5.25f);

  // A comma ends a field before its full width. "99" has no point and becomes 0.000099 under
  // F12.6, and the empty field between two commas reads as zero.
  ListSource commas({"99,1.5,,7"});
  static const Layout three("(3F12.6, I4)");
  float a = 0, b = 0, c = 0;
  std::int32_t d = 0;
  ASSERT_EQ(ReadRecords(commas, three, {a, b, c, d}), ReadResult::kOk);
  EXPECT_EQ(a, 0.000099f);
  EXPECT_EQ(b, 1.5f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(d, 7);
}

TEST(RecordReading, TextFieldsAndFailures) {
  static const Layout a1("(A1)");
  static const Layout a28("(A28)");
  static const Layout a10("(A10)");
  std::array<char, 1> one{};
  std::array<char, 28> name{};
  std::array<char, 10> ten{};
  // The reads below share this source and take its lines in order, so adding or moving one shifts
  // the lines the later reads see.
  ListSource lines({"", " x", std::string(40, 'n'), "abc", "\tTab"});
  ASSERT_EQ(ReadRecords(lines, a1, {std::span<char>(one)}), ReadResult::kOk);
  EXPECT_EQ(one[0], ' ');
  ASSERT_EQ(ReadRecords(lines, a1, {std::span<char>(one)}), ReadResult::kOk);
  EXPECT_EQ(one[0], ' ');
  ASSERT_EQ(ReadRecords(lines, a28, {std::span<char>(name)}), ReadResult::kOk);
  EXPECT_EQ(std::string(name.begin(), name.end()), std::string(28, 'n'));
  ASSERT_EQ(ReadRecords(lines, a10, {std::span<char>(ten)}), ReadResult::kOk);
  EXPECT_EQ(std::string(ten.begin(), ten.end()), "abc       ");
  // Aw wider than the text passes over the first w - L characters.
  static const Layout a3("(A3)");
  // The field covers a tab, T and a; with room for one character the first 3 - 1 = 2 are passed
  // over, which leaves the a.
  ASSERT_EQ(ReadRecords(lines, a3, {std::span<char>(one)}), ReadResult::kOk);
  EXPECT_EQ(one[0], 'a');
  EXPECT_EQ(ReadRecords(lines, a1, {std::span<char>(one)}), ReadResult::kEndOfInput);

  ListSource bad({"  12a"});
  static const Layout f("(F12.6)");
  float x = 0;
  // The letter after the digits spoils the whole field; the 12 before it is not accepted as a
  // value.
  EXPECT_EQ(ReadRecords(bad, f, {x}), ReadResult::kBadField);

  // A read of no variables consumes one record.
  ListSource empty({"first", "second"});
  EXPECT_EQ(ReadRecords(empty, f, {std::span<float>()}), ReadResult::kOk);
  EXPECT_EQ(empty.consumed(), 1u);
  // A layout that needs a second record fails at the end of the input.
  ListSource oneLine({"1.0"});
  std::array<float, 7> seven{};
  EXPECT_EQ(ReadRecords(oneLine, Layout("(6F12.6)"), {std::span<float>(seven)}),
            ReadResult::kEndOfInput);
}

TEST(RecordReading, ReadFromTextIsOneRecordPaddedWithBlanks) {
  static const Layout f15("(F15.0)");
  float v = 0;
  // The 13 blanks that fill the field after "-5" do not count as zeros, so the value is not scaled
  // up.
  EXPECT_TRUE(ReadFromText("-5", f15, {v}));
  EXPECT_EQ(v, -5.0f);
  EXPECT_TRUE(ReadFromText("123", f15, {v}));
  EXPECT_EQ(v, 123.0f);
  EXPECT_FALSE(ReadFromText("abc", f15, {v}));
  float w = 0;
  EXPECT_FALSE(ReadFromText("1", f15, {v, w}));  // a second record is not there
}

}  // namespace
}  // namespace kestov
