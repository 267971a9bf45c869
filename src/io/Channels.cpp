/*
 * Keeps at most one file at a time in each channel, in the variant file_, and finds the run's four
 * channels by unit number. Opening or creating closes the previous file first, and closing commits
 * an output, so reusing a channel finishes what it held. CloseOutputsTogether writes out all the
 * outputs it is given before it commits the first.
 */
#include "io/Channels.hpp"

#include <vector>

#include "io/Fatal.hpp"

namespace kestov {
namespace {

// For the tests of a commit of several files: the run may be told to wait between two renames.
void PauseBetweenRenames() { PauseWhereTestAsks("KESTOV_TEST_PAUSE_BETWEEN_RENAMES"); }

}  // namespace

bool Channel::OpenTextInput(std::string_view name) {
  Close();
  // The new file sits in the channel before its opening is tried, so a failure must empty the
  // channel again.
  if (!file_.emplace<TextInputFile>().Open(name)) {
    file_.emplace<std::monostate>();
    return false;
  }
  return true;
}

bool Channel::OpenRecordInput(std::string_view name, std::int64_t recordLength) {
  Close();
  if (!file_.emplace<RecordFile>().OpenForReading(name, recordLength)) {
    file_.emplace<std::monostate>();
    return false;
  }
  return true;
}

TextOutputFile& Channel::CreateTextOutput(std::string_view name) {
  Close();
  TextOutputFile& file = file_.emplace<TextOutputFile>();
  file.Create(name);
  return file;
}

RecordFile& Channel::CreateRecordOutput(std::string_view name, std::int64_t recordLength) {
  Close();
  RecordFile& file = file_.emplace<RecordFile>();
  file.Create(name, recordLength);
  return file;
}

void Channel::Close() {
  // Commit has to precede the emplace below, which destroys the file. A RecordFile opened for
  // reading passes through Commit too.
  if (auto* out = std::get_if<TextOutputFile>(&file_)) out->Commit();
  if (auto* records = std::get_if<RecordFile>(&file_)) records->Commit();
  file_.emplace<std::monostate>();
}

void Channel::WriteOut() {
  if (auto* out = std::get_if<TextOutputFile>(&file_)) out->WriteOut();
  if (auto* records = std::get_if<RecordFile>(&file_)) records->WriteOut();
}

Channel& Channels::operator[](std::int32_t unit) {
  if (unit == units_.inLat) return inLat_;
  if (unit == units_.inLon) return inLon_;
  if (unit == units_.outLat) return outLat_;
  if (unit == units_.outLon) return outLon_;
  // An unknown unit has no channel to refer to, so the process ends here.
  std::abort();
}

void CloseOutputsTogether(Channels& channels, std::initializer_list<std::int32_t> units) {
  std::vector<Channel*> outputs;
  for (std::int32_t unit : units) {
    Channel& channel = channels[unit];
    if (!channel.IsOpen()) continue;
    channel.WriteOut();
    outputs.push_back(&channel);
  }
  // Lives until the function returns, and so spans every rename in the loop below.
  const SignalsHeld held;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i > 0) PauseBetweenRenames();
    outputs[i]->Close();
  }
}

}  // namespace kestov
