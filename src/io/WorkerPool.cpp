#include "io/WorkerPool.hpp"

#include <pthread.h>
#include <sched.h>

#include <csignal>

namespace kestov {

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

std::thread ThreadWithoutSignals(std::function<void()> body) {
  // A thread starts with its creator's signal mask: it is made with every signal blocked, and
  // the caller's own mask is restored at once.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  struct Restore {
    sigset_t* mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
  } restore{&previous};
  return std::thread(std::move(body));
}

WorkerPool::WorkerPool(unsigned threads) {
  if (threads <= 1) return;
  workers_.reserve(threads - 1);
  for (unsigned slot = 1; slot < threads; ++slot)
    workers_.push_back(ThreadWithoutSignals([this, slot] { Work(slot); }));
}

WorkerPool::~WorkerPool() {
  Wait();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(std::size_t count, std::function<void(std::size_t, unsigned)> task) {
  Start(count, std::move(task));
  Wait();
}

void WorkerPool::Start(std::size_t count, std::function<void(std::size_t, unsigned)> task) {
  Wait();
  {
    std::lock_guard lock(mutex_);
    task_ = std::move(task);
    count_ = count;
    next_ = 0;
    finished_ = 0;
    started_ = true;
    ++round_;
  }
  if (!workers_.empty()) wake_.notify_all();
}

void WorkerPool::Wait() {
  if (!started_) return;
  TakeTasks(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return finished_ == count_; });
  started_ = false;
}

void WorkerPool::TakeTasks(unsigned slot) {
  std::unique_lock lock(mutex_);
  while (started_ && next_ < count_) {
    const std::size_t index = next_++;
    lock.unlock();
    try {
      task_(index, slot);
    } catch (...) {
      // A task that fails (memory exhausted) ends its round: the tasks not yet handed out are
      // dropped, so that a Wait while the failure unwinds waits only for those in flight.
      lock.lock();
      count_ = next_;
      if (++finished_ == count_) done_.notify_one();
      throw;
    }
    lock.lock();
    if (++finished_ == count_) done_.notify_one();
  }
}

void WorkerPool::Work(unsigned slot) {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
    }
    TakeTasks(slot);
  }
}

}  // namespace kestov
