#include "cli/ProgressBar.hpp"

#include <algorithm>
#include <string>

namespace kestov::cli {
namespace {

constexpr int kWidth = 40;
constexpr auto kInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar(std::int64_t rows, bool enabled)
    : total_(std::max<std::int64_t>(rows, 1)), enabled_(enabled) {}

ProgressBar::~ProgressBar() { Erase(); }

void ProgressBar::RowDone() {
  ++done_;
  if (!enabled_) return;
  // The bar shows at the first row; after that the clock is asked only every 64 rows (a row of
  // a few columns takes far less than a read of the clock).
  if (done_ != 1 && (done_ & 63) != 0 && done_ != total_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + kInterval;
  Draw();
}

void ProgressBar::Draw() {
  const std::int64_t done = std::min(done_, total_);
  const int filled = static_cast<int>(done * kWidth / total_);
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kWidth - filled), '.');
  line += "] " + std::to_string(done * 100 / total_) + "%";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace kestov::cli
