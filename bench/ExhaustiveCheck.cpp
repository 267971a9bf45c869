// Checks the exact number paths against the general ones over far more values than the test
// suite can afford: every 32-bit real for each Fw.d the program writes of 32-bit values, a large
// random sample of 64-bit values for F9.3, and every F12.6 text of up to eight digits plus random
// longer texts for numeric input. Runs on all processors; prints one line per check and exits 1
// on the first mismatch it reports.
//
//   kestov_exhaustive_check [--quick]      (--quick: every 61st 32-bit pattern only)
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"

namespace {

struct Descriptor {
  int width;
  int decimals;
};

std::mutex reportMutex;
std::atomic<bool> failed{false};

void ReportMismatch(const std::string& what) {
  std::lock_guard<std::mutex> lock(reportMutex);
  if (!failed.exchange(true)) std::fprintf(stderr, "MISMATCH %s\n", what.c_str());
}

unsigned WorkerCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

// Runs body(begin, end) over [0, total) split into chunks handed out to the workers.
template <typename Body>
void Parallel(std::uint64_t total, Body body) {
  constexpr std::uint64_t kChunk = 1 << 20;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < WorkerCount(); ++w) {
    workers.emplace_back([&] {
      for (;;) {
        const std::uint64_t begin = next.fetch_add(kChunk);
        if (begin >= total || failed) return;
        body(begin, std::min(total, begin + kChunk));
      }
    });
  }
  for (std::thread& t : workers) t.join();
}

bool CheckFloatOutput(Descriptor f, std::uint64_t stride) {
  std::atomic<std::uint64_t> fallbacks{0};
  const std::uint64_t total = (std::uint64_t{1} << 32) / stride;
  Parallel(total, [&](std::uint64_t begin, std::uint64_t end) {
    std::string fast, general;
    std::uint64_t declined = 0;
    for (std::uint64_t i = begin; i < end; ++i) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(i * stride));
      fast.clear();
      general.clear();
      kestov::AppendReal(fast, value, f.width, f.decimals);
      kestov::AppendRealGeneral(general, static_cast<double>(value), f.width, f.decimals, 7);
      if (fast != general) {
        char what[160];
        std::snprintf(what, sizeof what, "F%d.%d of %.9g (bits %08x): '%s' vs general '%s'",
                      f.width, f.decimals, static_cast<double>(value),
                      static_cast<unsigned>(i * stride), fast.c_str(), general.c_str());
        ReportMismatch(what);
        return;
      }
      std::string scratch;
      if (!kestov::AppendRealFast(scratch, value, f.width, f.decimals)) ++declined;
    }
    fallbacks += declined;
  });
  std::printf("F%d.%d, 32-bit: %llu values, %llu left to the general path%s\n", f.width, f.decimals,
              static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(fallbacks.load()), failed ? "  FAILED" : "");
  return !failed;
}

bool CheckDoubleOutput(Descriptor f, std::uint64_t count) {
  std::atomic<std::uint64_t> fallbacks{0};
  Parallel(count, [&](std::uint64_t begin, std::uint64_t end) {
    std::mt19937_64 random(begin);
    std::uniform_real_distribution<double> exponent(-12.0, 6.0);
    std::string fast, general;
    std::uint64_t declined = 0;
    for (std::uint64_t i = begin; i < end; ++i) {
      double value = std::pow(10.0, exponent(random));
      if (i % 3 == 0) {
        // Near a tie at the last decimal: k + 1/2 in units of 10^-d, moved a few steps.
        const double unit = std::pow(10.0, -f.decimals);
        value = (static_cast<double>(random() % 100000000) + 0.5) * unit;
        for (std::uint64_t s = random() % 8; s > 0; --s)
          value = std::nextafter(value, (i & 8) ? 0.0 : 1e300);
      }
      if (i & 1) value = -value;
      fast.clear();
      general.clear();
      kestov::AppendReal(fast, value, f.width, f.decimals);
      kestov::AppendRealGeneral(general, value, f.width, f.decimals, 16);
      if (fast != general) {
        char what[160];
        std::snprintf(what, sizeof what, "F%d.%d of %.17g: '%s' vs general '%s'", f.width,
                      f.decimals, value, fast.c_str(), general.c_str());
        ReportMismatch(what);
        return;
      }
      std::string scratch;
      if (!kestov::AppendRealFast(scratch, value, f.width, f.decimals)) ++declined;
    }
    fallbacks += declined;
  });
  std::printf("F%d.%d, 64-bit: %llu values, %llu left to the general path%s\n", f.width, f.decimals,
              static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(fallbacks.load()), failed ? "  FAILED" : "");
  return !failed;
}

// The nearest 32-bit real to the text, by the standard library, from the same digits.
float Reference(std::string_view text) {
  std::string plain;
  for (char c : text) {
    if (c != ' ' && c != '+') plain.push_back(c);
  }
  float value = 0;
  std::from_chars(plain.data(), plain.data() + plain.size(), value);
  return value;
}

void CompareInput(std::string_view text) {
  float value = 0;
  const float expected = Reference(text);
  // A field whose digits are all zero reads as zero without sign.
  if (!kestov::ParseRealField(text, 6, value) ||
      (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(expected) &&
       !(value == 0 && expected == 0))) {
    ReportMismatch("input '" + std::string(text) + "'");
  }
}

bool CheckInput() {
  // Every text n / 10^6 for n < 10^8, in the F12.6 form the program writes, both signs.
  const std::uint64_t total = 100000000;
  Parallel(total, [&](std::uint64_t begin, std::uint64_t end) {
    char text[32];
    for (std::uint64_t n = begin; n < end && !failed; ++n) {
      std::snprintf(text, sizeof text, "%12.6f", static_cast<double>(n) / 1e6);
      CompareInput(text);
      std::snprintf(text, sizeof text, "%12.6f", -static_cast<double>(n) / 1e6);
      CompareInput(text);
    }
  });
  std::printf("F12.6 input: every text of up to 8 digits, both signs%s\n",
              failed ? "  FAILED" : "");
  // Random texts of 1 to 20 digits with the point anywhere, and halfway points between floats.
  Parallel(total, [&](std::uint64_t begin, std::uint64_t end) {
    std::mt19937_64 random(begin);
    char text[64];
    for (std::uint64_t i = begin; i < end && !failed; ++i) {
      if (i % 2 == 0) {
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % (digits + 1));
        int len = 0;
        if (random() & 1) text[len++] = '-';
        for (int k = 0; k < digits; ++k) {
          if (k == point) text[len++] = '.';
          text[len++] = static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text[len++] = '.';
        CompareInput(std::string_view(text, static_cast<std::size_t>(len)));
      } else {
        const float f =
            std::bit_cast<float>(static_cast<std::uint32_t>(0x30000000u + random() % 0x1f000000u));
        const double mid =
            (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30f))) / 2;
        auto r = std::to_chars(text, text + sizeof text, mid, std::chars_format::fixed,
                               1 + static_cast<int>(random() % 23));
        CompareInput(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
      }
    }
  });
  std::printf("input: %llu random texts and halfway points%s\n",
              static_cast<unsigned long long>(total), failed ? "  FAILED" : "");
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::uint64_t stride = quick ? 61 : 1;
  const Descriptor floatFields[] = {{12, 6}, {12, 5}, {12, 4}, {8, 0}, {9, 5}, {5, 2}};
  bool ok = true;
  for (Descriptor f : floatFields) ok = ok && CheckFloatOutput(f, stride);
  ok = ok && CheckDoubleOutput({9, 3}, quick ? 10000000 : 1000000000);
  ok = ok && CheckInput();
  std::printf(ok ? "all identical\n" : "MISMATCH found\n");
  return ok ? 0 : 1;
}
