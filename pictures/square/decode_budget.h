#pragma once
// Bytes that the workers' decodes may hold whole at once. A decode asks for
// what it will hold and waits until that fits beside what the running ones
// hold, or until none runs: one larger than the whole budget then runs alone.
// Decodes are let in in the order they ask, so a large one is not passed
// over for ever by a stream of smaller ones that would fit.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class DecodeBudget {
 public:
  explicit DecodeBudget(std::uint64_t bytes) : bytes_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // Waits for the turn of a decode that holds bytes, then counts them held.
  void Take(std::uint64_t bytes);
  // Gives back what Take counted, and wakes those waiting.
  void Give(std::uint64_t bytes);
  // How many wait in Take for their turn.
  std::uint64_t Waiting();

  // Take on construction, Give on destruction; nothing without a budget.
  class Share {
   public:
    Share(DecodeBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {
      if (budget_ != nullptr) budget_->Take(bytes_);
    }
    ~Share() {
      if (budget_ != nullptr) budget_->Give(bytes_);
    }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    DecodeBudget* budget_;
    std::uint64_t bytes_;
  };

 private:
  const std::uint64_t bytes_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  int running_ = 0;
  // Tickets in the order Take is called; the one numbered next_in is let in next.
  std::uint64_t next_ticket_ = 0;
  std::uint64_t next_in_ = 0;
};
