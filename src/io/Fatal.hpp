// The one way a run ends early: a read or write that no dialogue handles (the message names the
// operation and the file, exit status 1), and the field-length stop of RCARD (exit status 0).
#pragma once

#include <csignal>
#include <string>
#include <string_view>

namespace kestov {

// How an early end is carried out. The default writes `standardOutput` to the standard output,
// `standardError` to the standard error, removes the run's unfinished output files and ends the
// process with `exitStatus`. Tests install a handler that throws instead, to run in-process.
using TerminationHandler = void (*)(int exitStatus, std::string_view standardOutput,
                                    std::string_view standardError);
TerminationHandler SetTerminationHandler(TerminationHandler handler);

// Ends the run after an unhandled read or write failure. `operation` says what failed ("read of
// row 5"), `file` names the file or the keyboard, `reason` what went wrong (may be empty).
[[noreturn]] void FatalIoError(std::string_view operation, std::string_view file,
                               std::string_view reason);

// Ends the run after an exception that reached the entry point, or after std::terminate: a
// failure that is no read or write of the program's own (memory exhausted, a library's
// complaint). One message, "KESTOV: the run failed: <reason>", the unfinished files removed,
// exit status 1. Call it from a catch block or as the terminate handler.
[[noreturn]] void FatalUncaughtException();

// Ends the run after a refusal that comes only once the input has been read (a value an output
// cannot hold): one message, "KESTOV: <what>", the unfinished files removed, exit status 1.
[[noreturn]] void FatalRefusal(std::string_view what);

// The prefix of the messages above: "KESTOV: " for the dialogue (the default); the command line
// sets "kestov: ", the prefix of all its messages.
void SetMessagePrefix(std::string_view prefix);

// How a message names a file: file 'name'.
std::string FileLabel(std::string_view name);

// Ends the run at once with exit status 0 after writing `line` to the standard output.
[[noreturn]] void StopRun(std::string_view line);

// Unfinished output files are removed when a run ends early.
void RegisterUnfinishedFile(const std::string& path);
void UnregisterUnfinishedFile(const std::string& path);
// Removes every registered unfinished file (the default handler does this before exiting).
void RemoveUnfinishedFiles();

// For the program itself (not for tests): SIGPIPE and SIGXFSZ are ignored, so that the write
// they would interrupt fails and ends the run the usual way; SIGINT, SIGTERM and SIGHUP (unless
// inherited as ignored) remove the unfinished files and end the process by the same signal.
void InstallSignalHandling();

// While an object of this type lives, SIGINT, SIGTERM and SIGHUP are held back; one that arrived
// meanwhile is delivered when it goes (and ends the run as usual, by that signal).
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Called before the process ends early, so that the screen shown so far reaches the user.
void SetScreenFlusher(void (*flush)());

}  // namespace kestov
