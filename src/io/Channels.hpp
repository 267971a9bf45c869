// The channels of a run, numbered by the UnitTable: the console (keyboard and screen) and four
// file channels. A file channel holds no file or one open file; closing an empty channel does
// nothing, opening a channel that holds a file closes that file first, and closing keeps the
// file (an output file takes its final name then).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "io/Files.hpp"

namespace kestov {

// The channel numbers of a run, set once at start.
struct UnitTable {
  std::int32_t keyboard = 5;  // lines typed by the user
  std::int32_t screen = 6;    // every screen record
  std::int32_t inLat = 11;    // input latitude-shift file (".las" or ".laa")
  std::int32_t inLon = 12;    // input longitude-shift file (".los" or ".loa")
  std::int32_t outLat = 21;   // output latitude-shift file, or the information report
  std::int32_t outLon = 22;   // output longitude-shift file
};

class Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Opens an existing text file for reading; false when it cannot be opened (the channel is
  // then empty).
  bool OpenTextInput(std::string_view name);
  // Opens an existing file of fixed-length records for reading; false when it cannot be opened.
  bool OpenRecordInput(std::string_view name, std::int64_t recordLength);
  // Creates an output file (a failure ends the run).
  TextOutputFile& CreateTextOutput(std::string_view name);
  RecordFile& CreateRecordOutput(std::string_view name, std::int64_t recordLength);

  // Closes the file, keeping it; nothing happens when the channel is empty.
  void Close();
  // An output file: writes it out and closes it, still under its temporary name (Close then
  // only renames it). Nothing happens for an input or an empty channel.
  void WriteOut();
  bool IsOpen() const { return !std::holds_alternative<std::monostate>(file_); }

  // The open file, of the kind it was opened as.
  TextInputFile& textInput() { return std::get<TextInputFile>(file_); }
  TextOutputFile& textOutput() { return std::get<TextOutputFile>(file_); }
  RecordFile& records() { return std::get<RecordFile>(file_); }

 private:
  std::variant<std::monostate, TextInputFile, TextOutputFile, RecordFile> file_;
};

// The four file channels of a run, reached by their unit numbers.
class Channels {
 public:
  explicit Channels(const UnitTable& units) : units_(units) {}
  const UnitTable& units() const { return units_; }
  // The channel of a file unit (inLat, inLon, outLat or outLon); any other number is a
  // programming error and aborts.
  Channel& operator[](std::int32_t unit);

 private:
  UnitTable units_;
  Channel inLat_, inLon_, outLat_, outLon_;
};

// Closes output channels as one: every file is written out first (a failure ends the run before
// any of them has its final name), then each takes its final name in the order given, with
// SIGINT, SIGTERM and SIGHUP held back from the first rename to the last, so that a signal never
// leaves some outputs renamed and others not. Empty channels are skipped.
void CloseOutputsTogether(Channels& channels, std::initializer_list<std::int32_t> units);

}  // namespace kestov
