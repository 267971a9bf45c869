// Worker threads for the passes that format or compress blocks of rows: the caller hands out a
// number of tasks and waits for all of them, so that only the caller ever writes a file, reads
// the input or takes the failure path. The workers never receive a signal: SIGINT, SIGTERM,
// SIGHUP and the rest go to the thread that writes, whose handling removes unfinished files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestov {

// The number of processors this process may run on (at least 1).
unsigned AvailableProcessors();

// A thread that never receives a signal (every signal blocked from its start), running `body`.
std::thread ThreadWithoutSignals(std::function<void()> body);

class WorkerPool {
 public:
  // `threads` counts the caller: 0 or 1 starts no worker, and Run then calls every task itself.
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // The threads that run tasks, the caller included: the slots a task may be given.
  unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Calls task(index, slot) for index 0 .. count - 1 and returns when every call has returned.
  // `slot` (below size()) is the same for calls that run on the same thread, so a task may use
  // buffers of its slot without locking. Tasks compute, nothing else; one that throws on the
  // caller's thread (memory exhausted) ends the round: Run or Wait passes the exception on at
  // once, the tasks not yet begun are dropped, and the next Wait (that of the unwinding writer)
  // returns when the tasks in flight are done.
  void Run(std::size_t count, std::function<void(std::size_t, unsigned)> task);

  // Run in two halves, so that the caller can read or write while the workers compute: Start
  // hands the tasks to the workers and returns at once; Wait takes the tasks not yet taken on
  // the caller's thread (slot 0) and returns when every call has returned. Wait without a Start
  // (or a second Wait) returns at once. Without workers, Wait makes every call itself. The
  // task's data must stay as it is until Wait has returned.
  void Start(std::size_t count, std::function<void(std::size_t, unsigned)> task);
  void Wait();

 private:
  void Work(unsigned slot);
  void TakeTasks(unsigned slot);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void(std::size_t, unsigned)> task_;
  bool started_ = false;  // a Start not yet waited for
  std::size_t count_ = 0;
  std::size_t next_ = 0;      // the next task to hand out
  std::size_t finished_ = 0;  // tasks that have returned
  std::size_t round_ = 0;     // counts the calls of Run, so that a worker joins each once
  bool stopping_ = false;
};

}  // namespace kestov
