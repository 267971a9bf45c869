// KESTOV: the dialogue on the process's standard input and output, or the command line when
// there are arguments.
#include <exception>
#include <iostream>

#include "cli/CommandLine.hpp"
#include "io/Fatal.hpp"
#include "run/Driver.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kestov::InstallSignalHandling();
  kestov::SetScreenFlusher([] { std::cout.flush(); });
  // No exception ends the process unannounced: it takes the one failure path.
  std::set_terminate(kestov::FatalUncaughtException);
  try {
    // Any argument selects the command line, which never reads the keyboard.
    if (argc > 1) {
      return kestov::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                         std::cerr);
    }
    return kestov::RunKestov(std::cin, std::cout);
  } catch (...) {
    kestov::FatalUncaughtException();
  }
}
