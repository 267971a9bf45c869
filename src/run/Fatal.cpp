/*
 * Ends a run early with a message and an exit status. FatalIoError and StopRun compose the text
 * and pass it through Terminate to the current handler, by default one that flushes the screen,
 * deletes the files still registered as unfinished and leaves the process. The handler, the
 * flusher and the list of files are shared by the whole process.
 */
#include "run/Fatal.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

namespace kestov {
namespace {

std::vector<std::string>& UnfinishedFiles() {
  static std::vector<std::string> files;
  return files;
}

void (*screenFlusher)() = nullptr;

// The screen is flushed first so that earlier output stands before the message. _Exit runs no
// destructors or exit handlers and may leave stream buffers unwritten, hence the explicit removal
// and flushes.
void DefaultTermination(int exitStatus, std::string_view standardOutput,
                        std::string_view standardError) {
  if (screenFlusher != nullptr) screenFlusher();
  RemoveUnfinishedFiles();
  if (!standardOutput.empty()) {
    std::fwrite(standardOutput.data(), 1, standardOutput.size(), stdout);
  }
  std::fflush(stdout);
  if (!standardError.empty()) {
    std::fwrite(standardError.data(), 1, standardError.size(), stderr);
  }
  std::fflush(stderr);
  std::_Exit(exitStatus);
}

TerminationHandler currentHandler = DefaultTermination;

[[noreturn]] void Terminate(int exitStatus, std::string_view out, std::string_view err) {
  currentHandler(exitStatus, out, err);
  std::abort();  // a handler that returns breaks the contract
}

}  // namespace

// Null brings back the default handler; the returned one lets the caller restore what was set
// before.
TerminationHandler SetTerminationHandler(TerminationHandler handler) {
  TerminationHandler previous = currentHandler;
  currentHandler = handler != nullptr ? handler : DefaultTermination;
  return previous;
}

void SetScreenFlusher(void (*flush)()) { screenFlusher = flush; }

void FatalIoError(std::string_view operation, std::string_view file, std::string_view reason) {
  std::string message = "KESTOV: ";
  message.append(operation);
  message.append(" failed on ");
  message.append(file);
  if (!reason.empty()) {
    message.append(": ");
    message.append(reason);
  }
  message.append("\n");
  Terminate(1, {}, message);
}

std::string FileLabel(std::string_view name) {
  std::string label = "file '";
  label.append(name);
  label.append("'");
  return label;
}

void StopRun(std::string_view line) {
  std::string out(line);
  out.append("\n");
  Terminate(0, out, {});
}

void RegisterUnfinishedFile(const std::string& path) { UnfinishedFiles().push_back(path); }

// Drops every entry equal to `path`, compared as text, so the spelling must be the one registered.
void UnregisterUnfinishedFile(const std::string& path) {
  auto& files = UnfinishedFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

// A file that is already gone or cannot be removed does not keep the others from being tried.
void RemoveUnfinishedFiles() {
  for (const std::string& path : UnfinishedFiles()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  UnfinishedFiles().clear();
}

}  // namespace kestov
