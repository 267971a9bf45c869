// KESTOV: the dialogue on the process's standard input and output, or the command line when
// there are arguments.
#include <malloc.h>

#include <exception>
#include <iostream>

#include "cli/CommandLine.hpp"
#include "io/Fatal.hpp"
#include "run/Driver.hpp"

int main(int argc, char** argv) {
  // A run is short and its buffers are few and large: they are taken from the heap and kept
  // there when freed, rather than mapped and unmapped (or trimmed) one by one, which costs every
  // processor that ran one of the run's threads a flush of its address translations.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::ios::sync_with_stdio(false);
  kestov::InstallSignalHandling();
  kestov::SetScreenFlusher([] { std::cout.flush(); });
  // No exception ends the process unannounced: it takes the one failure path.
  std::set_terminate(kestov::FatalUncaughtException);
  try {
    // Any argument selects the command line, which never reads the keyboard.
    if (argc > 1) {
      return kestov::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cin,
                                         std::cout, std::cerr);
    }
    return kestov::RunKestov(std::cin, std::cout);
  } catch (...) {
    kestov::FatalUncaughtException();
  }
}
