// A progress bar on the standard error, for a terminal: redrawn in place at most ten times a
// second, erased when the work is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "io/Progress.hpp"

namespace kestov::cli {

class ProgressBar final : public RowProgress {
 public:
  // `rows`: all the rows the passes will report; `enabled` false draws nothing.
  ProgressBar(std::int64_t rows, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void RowDone() override;
  // Erases the bar (also done when the bar goes).
  void Erase();

 private:
  void Draw();

  std::int64_t total_;
  std::int64_t done_ = 0;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace kestov::cli
