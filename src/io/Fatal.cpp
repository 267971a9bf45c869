#include "io/Fatal.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <vector>

namespace kestov {
namespace {

// The unfinished files, where a signal handler can reach them: each slot holds a path of its
// own (allocated outside the handler) or nothing. A run has at most a few outputs at a time;
// should the slots be full, a path is still removed at an early end, though not on a signal.
constexpr std::size_t kSlots = 32;
std::array<std::atomic<char*>, kSlots> unfinishedSlots{};
std::vector<std::string>& OverflowFiles() {
  static std::vector<std::string> files;
  return files;
}

// Removes every unfinished file and ends the process by the signal itself, so that whoever
// started it sees how it ended (a shell shows 128 + the signal number).
extern "C" void EndOnSignal(int signalNumber) {
  for (std::atomic<char*>& slot : unfinishedSlots) {
    if (char* path = slot.load()) unlink(path);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void (*screenFlusher)() = nullptr;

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

TerminationHandler SetTerminationHandler(TerminationHandler handler) {
  TerminationHandler previous = currentHandler;
  currentHandler = handler != nullptr ? handler : DefaultTermination;
  return previous;
}

void SetScreenFlusher(void (*flush)()) { screenFlusher = flush; }

SignalsHeld::SignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signalNumber);
  pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

namespace {

std::string& MessagePrefix() {
  static std::string prefix = "KESTOV: ";
  return prefix;
}

}  // namespace

void SetMessagePrefix(std::string_view prefix) { MessagePrefix() = prefix; }

void FatalRefusal(std::string_view what) {
  Terminate(1, {}, MessagePrefix() + std::string(what) + "\n");
}

void FatalIoError(std::string_view operation, std::string_view file, std::string_view reason) {
  std::string message = MessagePrefix();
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

void FatalUncaughtException() {
  std::string reason = "the program was ended by an internal error";
  if (const std::exception_ptr caught = std::current_exception()) {
    try {
      std::rethrow_exception(caught);
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
      reason = "an exception of an unknown kind";
    }
  }
  Terminate(1, {}, MessagePrefix() + "the run failed: " + reason + "\n");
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

void RegisterUnfinishedFile(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (std::atomic<char*>& slot : unfinishedSlots) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return;
  }
  delete[] copy;
  OverflowFiles().push_back(path);
}

void UnregisterUnfinishedFile(const std::string& path) {
  for (std::atomic<char*>& slot : unfinishedSlots) {
    char* held = slot.load();
    if (held != nullptr && path == held) {
      slot.store(nullptr);
      delete[] held;
    }
  }
  auto& files = OverflowFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

void RemoveUnfinishedFiles() {
  std::error_code ignored;
  for (std::atomic<char*>& slot : unfinishedSlots) {
    if (char* held = slot.exchange(nullptr)) {
      std::filesystem::remove(held, ignored);
      delete[] held;
    }
  }
  for (const std::string& path : OverflowFiles()) std::filesystem::remove(path, ignored);
  OverflowFiles().clear();
}

void InstallSignalHandling() {
  // A closed pipe or a file-size limit makes the failing write return an error, which takes the
  // one failure path (message, exit status 1, unfinished files removed).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // left ignored, as a background job has it
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace kestov
