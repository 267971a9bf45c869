/*
 * Checks the file layer against files on disk: a channel holding one file at a time, text records
 * ended by line feeds, and binary records of fixed length addressed by number. Output tests write
 * first, then compare the bytes found under the final name, which an output gets when its channel
 * is closed or reused, or when it is committed. Runs that end in failure go through
 * test::CaptureTermination, so the folder can be examined afterwards.
 */
#include "io/Channels.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "io/Fatal.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

TEST(Channel, ClosingAnEmptyChannelDoesNothing) {
  Channel channel;
  EXPECT_FALSE(channel.IsOpen());
  channel.Close();
  channel.Close();
  EXPECT_FALSE(channel.IsOpen());
  // A failed open returns false and leaves the channel empty, so the last Close again has nothing
  // to do.
  EXPECT_FALSE(channel.OpenTextInput("/nonexistent/kestov/file.laa"));
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_FALSE(channel.OpenRecordInput("/nonexistent/kestov/file.las", 256));
  EXPECT_FALSE(channel.IsOpen());
  channel.Close();
}

TEST(Channel, OpeningAFullChannelClosesItsFileFirstAndClosingKeepsIt) {
  test::TempDir dir;
  const std::string first = (dir / "first.inf").string();
  const std::string second = (dir / "second.inf").string();
  Channel channel;
  channel.CreateTextOutput(first).PutRecord(" one");
  // The output is written under a temporary name until the channel lets it go.
  EXPECT_FALSE(fs::exists(first));
  // Reusing the channel puts the first file under its name, so it can be read here while the
  // second is still open.
  channel.CreateTextOutput(second).PutRecord(" two");
  EXPECT_EQ(test::ReadFileBytes(first), " one\r\n");
  channel.Close();
  EXPECT_EQ(test::ReadFileBytes(second), " two\r\n");
  // Two entries are the two outputs, so no temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(Channel, AFailedRunLeavesNoHalfWrittenFileAndKeepsTheOldOne) {
  test::TempDir dir;
  const std::string name = (dir / "grid.laa").string();
  test::WriteFileBytes(name, "old contents\r\n");
  const auto ended = test::CaptureTermination([&] {
    // The channel lives inside the captured run, so its output is still open when the failure
    // comes.
    Channel channel;
    channel.CreateTextOutput(name).PutRecord(" new");
    FatalIoError("write", "file 'grid.laa'", "disk full");
  });
  ASSERT_TRUE(ended.happened);
  EXPECT_EQ(test::ReadFileBytes(name), "old contents\r\n");
  // The single entry is the old file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TextInputFile, RecordsEndAtLfAndALastLineWithoutLfCounts) {
  test::TempDir dir;
  const std::string name = (dir / "lines.laa").string();
  // A CR is dropped just before an LF and kept elsewhere: "last\rx" stays whole, and a bare CR LF
  // gives an empty record.
  test::WriteFileBytes(name, "one\r\ntwo\n\r\nlast\rx");
  TextInputFile file;
  ASSERT_TRUE(file.Open(name));
  std::vector<std::string> records;
  std::string_view record;
  while (file.NextRecord(record)) records.emplace_back(record);
  EXPECT_EQ(records, (std::vector<std::string>{"one", "two", "", "last\rx"}));
  file.Rewind();
  ASSERT_TRUE(file.NextRecord(record));
  EXPECT_EQ(record, "one");
}

TEST(TextInputFile, VeryLongLinesKeepTheirFront) {
  test::TempDir dir;
  const std::string name = (dir / "long.laa").string();
  const std::string longLine(TextInputFile::kMaxKept * 5, '7');
  // What exceeds kMaxKept is dropped up to the line end, so the second read gives "next" and not
  // more sevens.
  test::WriteFileBytes(name, longLine + "\r\nnext\r\n");
  TextInputFile file;
  ASSERT_TRUE(file.Open(name));
  std::string_view record;
  ASSERT_TRUE(file.NextRecord(record));
  EXPECT_EQ(record.size(), TextInputFile::kMaxKept);
  ASSERT_TRUE(file.NextRecord(record));
  EXPECT_EQ(record, "next");
  EXPECT_FALSE(file.NextRecord(record));
}

TEST(RecordFile, RecordsAreZeroFilledAndAddressedByNumber) {
  test::TempDir dir;
  const std::string name = (dir / "grid.las").string();
  {
    RecordFile out;
    out.Create(name, 8);
    const std::uint8_t a[] = {1, 2, 3};
    const std::uint8_t b[] = {4, 5, 6, 7, 8, 9, 10, 11};
    out.WriteRecord(1, a);
    out.WriteRecord(2, b);
    out.Commit();
  }
  // The explicit length 16 keeps the zero bytes, at which a plain C string would stop. The escapes
  // are octal: \10 is 8 and \13 is 11. The first record has three bytes given and five filled.
  EXPECT_EQ(test::ReadFileBytes(name), std::string("\1\2\3\0\0\0\0\0\4\5\6\7\10\11\12\13", 16));
  RecordFile in;
  ASSERT_TRUE(in.OpenForReading(name, 8));
  std::uint8_t bytes[8] = {};
  ASSERT_TRUE(in.ReadRecord(2, bytes));
  EXPECT_EQ(bytes[7], 11);
  EXPECT_FALSE(in.ReadRecord(3, bytes));
  // A span shorter than the record takes its front: three of eight bytes.
  ASSERT_TRUE(in.ReadRecord(1, std::span<std::uint8_t>(bytes, 3)));
  EXPECT_EQ(bytes[2], 3);
  // A record longer than the record length ends the run instead of spilling into the next.
  const auto ended = test::CaptureTermination([&] {
    RecordFile out;
    out.Create((dir / "narrow.las").string(), 4);
    const std::uint8_t tooLong[5] = {};
    out.WriteRecord(1, tooLong);
  });
  EXPECT_TRUE(ended.happened);
  EXPECT_EQ(ended.exitStatus, 1);
  // The run ended before Commit, so the name never appears.
  EXPECT_FALSE(fs::exists(dir / "narrow.las"));
}

}  // namespace
}  // namespace kestov
