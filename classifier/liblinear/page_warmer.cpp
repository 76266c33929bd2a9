#include "classifier/liblinear/page_warmer.h"

#include <sys/mman.h>

#include <algorithm>

namespace {

// A huge page at a time: a stop waits for one step at most.
constexpr std::size_t kStep = std::size_t{2} << 20;

// Linux 5.14's advice, named here for older headers.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

}  // namespace

PageWarmer::~PageWarmer() {
  Stop();
}

void PageWarmer::Warm(void* start, std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    queue_.push_back(Range{static_cast<char*>(start), bytes});
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else {
    wake_.notify_one();
  }
}

void PageWarmer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PageWarmer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Range range = queue_.front();
    queue_.pop_front();
    // From the end back: the owner writes from the start on, so that where
    // it catches up the two map different pages at once rather than wait
    // for the same one.
    while (range.bytes > 0 && !stopping_) {
      const std::size_t step = range.bytes % kStep != 0 ? range.bytes % kStep : kStep;
      range.bytes -= step;
      lock.unlock();
      // An older kernel refuses the advice: the range is then left alone.
      const bool populated = madvise(range.start + range.bytes, step, MADV_POPULATE_WRITE) == 0;
      lock.lock();
      if (!populated) break;
    }
  }
}
