#include "extraction/stream/vector_handoff.h"

#include <system_error>
#include <utility>

VectorHandoff::VectorHandoff(FeatureVectorHandler handle) : handle_(std::move(handle)) {}

VectorHandoff::~VectorHandoff() {
  StopThread();
}

void VectorHandoff::Give(const std::vector<float>& features, std::int32_t label) {
  // Until the thread runs, only this one touches the counts and slots.
  if (!on_this_thread_ && !thread_.joinable()) {
    if (given_ == 0) {
      // The first vector waits in its slot: a list of one picture is
      // handled by Finish, without starting a thread at all.
      slots_[0].features.assign(features.begin(), features.end());
      slots_[0].label = label;
      given_ = 1;
      return;
    }
    try {
      thread_ = std::thread([this] { Run(); });  // it finds the first vector waiting
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes, say): each vector is
      // then handled as it is given, the same way, only later.
      on_this_thread_ = true;
      HandleHere(slots_[0].features, slots_[0].label);
    }
  }
  if (on_this_thread_) {
    HandleHere(features, label);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (given_ - handled_ == kSlots && !failure_) {
    giver_waiting_ = true;
    emptied_.wait(lock, [this] { return given_ - handled_ <= kSlots - kBatch || failure_; });
    giver_waiting_ = false;
  }
  if (failure_) std::rethrow_exception(failure_);
  Slot& slot = slots_[given_ % kSlots];
  // The thread does not touch a slot between its handling and its refill,
  // so the copy may run unlocked.
  lock.unlock();
  slot.features.assign(features.begin(), features.end());
  slot.label = label;
  lock.lock();
  ++given_;
  const bool wake = handler_waiting_ && given_ - handled_ >= kBatch;
  lock.unlock();
  if (wake) filled_.notify_one();
}

void VectorHandoff::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!no_more_ && !on_this_thread_) {
    no_more_ = true;
    lock.unlock();
    if (thread_.joinable()) {
      filled_.notify_one();
      thread_.join();
    } else if (given_ == 1) {
      try {
        HandleHere(slots_[0].features, slots_[0].label);
      } catch (...) {
        // Kept in failure_, rethrown below.
      }
    }
    lock.lock();
  }
  if (failure_) std::rethrow_exception(failure_);
}

void VectorHandoff::HandleHere(const std::vector<float>& features, std::int32_t label) {
  if (failure_) std::rethrow_exception(failure_);
  try {
    handle_(features, label);
  } catch (...) {
    failure_ = std::current_exception();
    throw;
  }
}

void VectorHandoff::StopThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  filled_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void VectorHandoff::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (given_ == handled_ && !no_more_ && !stop_) {
      handler_waiting_ = true;
      filled_.wait(lock, [this] { return given_ - handled_ >= kBatch || no_more_ || stop_; });
      handler_waiting_ = false;
    }
    if (stop_ || given_ == handled_) return;  // stopped, or no more to come
    // The giver does not touch a slot between its filling and its handling.
    Slot& slot = slots_[handled_ % kSlots];
    lock.unlock();
    std::exception_ptr failure;
    try {
      handle_(slot.features, slot.label);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    ++handled_;
    if (failure) {
      failure_ = failure;
      stop_ = true;
    }
    if (giver_waiting_ && (failure || given_ - handled_ <= kSlots - kBatch)) {
      lock.unlock();
      emptied_.notify_one();
      lock.lock();
    }
  }
}
