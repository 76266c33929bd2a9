#include "pictures/square/decode_budget.h"

#include <algorithm>

void DecodeBudget::Take(std::uint64_t bytes) {
  std::unique_lock<std::mutex> hold(lock_);
  const std::uint64_t ticket = next_ticket_++;
  // What is left, in a form that cannot wrap round: held_ passes the budget
  // while a decode larger than it runs alone.
  changed_.wait(hold, [&] {
    return ticket == next_in_ && (running_ == 0 || bytes <= bytes_ - std::min(bytes_, held_));
  });
  held_ += bytes;
  ++running_;
  ++next_in_;
  // The next in line may fit as well.
  changed_.notify_all();
}

void DecodeBudget::Give(std::uint64_t bytes) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    held_ -= bytes;
    --running_;
  }
  changed_.notify_all();
}

std::uint64_t DecodeBudget::Waiting() {
  const std::lock_guard<std::mutex> hold(lock_);
  return next_ticket_ - next_in_;
}
