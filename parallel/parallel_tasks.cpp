/*
 * Spreads indexed tasks over the calling thread and its helpers, which draw from one shared
 * counter until the indexes run out or a task throws; also counts usable processors.
 */
#include "parallel/parallel_tasks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void RunTasks(std::size_t count, int threads,
              const std::function<void(std::size_t index, int thread)>& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first_error;
  std::mutex error_mutex;
  auto work = [&](int thread) {
    for (std::size_t index = next++; index < count && !failed; index = next++) {
      try {
        task(index, thread);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(error_mutex);
        if (!first_error) first_error = std::current_exception();
        failed = true;
      }
    }
  };
  // The caller works as thread 0, so it is taken off: 3 tasks on 64 threads start 2 helpers, and
  // no tasks start none.
  const int helpers = static_cast<int>(
      std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0));
  std::vector<std::thread> running;
  running.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
  try {
    for (int thread = 1; thread <= helpers; ++thread) running.emplace_back(work, thread);
  } catch (...) {
    // No more threads to be had: the ones running and this one do the rest.
  }
  work(0);
  // Joined before the rethrow, since the helpers use this call's locals by reference; first_error
  // then needs no lock.
  for (std::thread& thread : running) thread.join();
  if (first_error) std::rethrow_exception(first_error);
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // hardware_concurrency may give 0 when it cannot tell, hence the floor of 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
