#include "io/WorkerPool.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace kestov {
namespace {

// Every task of every round runs exactly once, on a slot below size(), and Run returns only
// when all of them have: the caller then sees every result.
TEST(WorkerPool, RunsEveryTaskOnceBeforeReturning) {
  for (unsigned threads : {0u, 1u, 2u, 7u}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    EXPECT_EQ(pool.size(), threads > 1 ? threads : 1u);
    for (std::size_t count : {0u, 1u, 3u, 100u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      std::atomic<bool> badSlot = false;
      pool.Run(count, [&](std::size_t index, unsigned slot) {
        if (slot >= pool.size()) badSlot = true;
        runs[index].fetch_add(1);
      });
      for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(runs[k].load(), 1) << "task " << k;
      EXPECT_FALSE(badSlot);
    }
  }
}

// Started tasks run while the caller goes on; Wait returns when every one has run once, a
// second Wait at once, and a pool destroyed with tasks started waits for them first.
TEST(WorkerPool, StartedTasksAreAllDoneWhenWaitReturns) {
  for (unsigned threads : {1u, 2u, 7u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> runs(500);
    {
      WorkerPool pool(threads);
      pool.Wait();
      for (int round = 0; round < 3; ++round) {
        pool.Start(runs.size(), [&](std::size_t index, unsigned) { runs[index].fetch_add(1); });
        pool.Wait();
        for (std::size_t k = 0; k < runs.size(); ++k) {
          ASSERT_EQ(runs[k].load(), round + 1) << "task " << k;
        }
        pool.Wait();
      }
      pool.Start(runs.size(), [&](std::size_t index, unsigned) { runs[index].fetch_add(1); });
    }
    for (std::size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k].load(), 4) << "task " << k;
  }
}

// A task that fails on the caller's thread (memory exhausted while it formats) leaves the Wait
// it threw from; the Wait of the unwinding writer, and the pool's end, return once the tasks in
// flight are done, rather than wait for tasks that will never run. Run in a child that an
// alarm ends, so that a hang fails the test.
TEST(WorkerPool, AWaitWhileATaskFailureUnwindsReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    EXPECT_EXIT(
        {
          alarm(5);
          {
            WorkerPool pool(threads);
            std::atomic<bool> thrown = false;
            pool.Start(100, [&](std::size_t, unsigned slot) {
              if (slot == 0 && !thrown.exchange(true)) throw std::bad_alloc();
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            try {
              pool.Wait();
            } catch (const std::bad_alloc&) {
            }
            if (!thrown) std::_Exit(2);
            pool.Wait();
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace kestov
