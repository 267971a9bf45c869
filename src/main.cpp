// KESTOV: the console bound to the process's standard input and output.
#include <iostream>

#include "run/Driver.hpp"
#include "run/Fatal.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  kestov::InstallSignalHandling();
  kestov::SetScreenFlusher([] { std::cout.flush(); });
  return kestov::RunKestov(std::cin, std::cout);
}
