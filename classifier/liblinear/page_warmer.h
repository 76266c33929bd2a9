#pragma once
// Maps fresh memory's pages in on a thread of its own. The first write to a
// fresh page costs the kernel (and a virtual machine's host) far more than
// the write; done ahead on another processor, the thread that fills the
// memory later finds its pages in place. Only the page tables change: the
// memory's contents are never touched, so the owner may write to a range at
// any time, also while it is being warmed.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

class PageWarmer {
 public:
  PageWarmer() = default;
  ~PageWarmer();
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

  // Queues [start, start + bytes) of a private anonymous mapping; the
  // thread starts with the first range. Where the kernel cannot populate
  // ahead, nothing happens and the pages come with their first writes.
  void Warm(void* start, std::size_t bytes);
  // Drops what is still queued, lets the range in hand stop at its next
  // step and waits for the thread: afterwards no range is touched, so they
  // may be unmapped.
  void Stop();

 private:
  struct Range {
    char* start;
    std::size_t bytes;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Range> queue_;
  bool stopping_ = false;
  std::thread thread_;
};
