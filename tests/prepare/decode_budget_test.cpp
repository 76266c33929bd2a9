#include "pictures/square/decode_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A decode on a thread of its own: it takes its bytes, says so, and holds
// them until let go.
class Decode {
 public:
  Decode(DecodeBudget* budget, std::uint64_t bytes)
      : thread_([this, budget, bytes] {
          budget->Take(bytes);
          std::unique_lock<std::mutex> hold(lock_);
          in_ = true;
          changed_.notify_all();
          changed_.wait(hold, [this] { return let_go_; });
          budget->Give(bytes);
        }) {}
  ~Decode() {
    LetGo();
    thread_.join();
  }

  bool In() {
    const std::lock_guard<std::mutex> hold(lock_);
    return in_;
  }
  // Whether it is let in within a time far beyond any wake-up: a bound only
  // so that a decode never woken fails rather than hangs.
  bool WaitIn() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(60), [this] { return in_; });
  }
  void LetGo() {
    const std::lock_guard<std::mutex> hold(lock_);
    let_go_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool in_ = false;
  bool let_go_ = false;
  std::thread thread_;
};

// Until the decode is in, or waits in Take.
bool InAtOnce(DecodeBudget* budget, Decode* decode, std::uint64_t waiting_before) {
  while (!decode->In() && budget->Waiting() == waiting_before) std::this_thread::yield();
  return decode->In();
}

TEST(DecodeBudget, ADecodeIsLetInWhenItFitsBesideTheRunningOnesOrNoneRuns) {
  const struct {
    std::vector<std::uint64_t> running;
    std::uint64_t asked;
    bool in_at_once;
  } cases[] = {
      {{}, 40, true},        // alone
      {{40}, 50, true},      // both at once
      {{50}, 50, true},      // the budget to the byte
      {{40, 30}, 30, true},  // three at once
      {{60}, 50, false},     // waits for the other to end
      {{60, 40}, 1, false},  // the budget full
      {{}, 300, true},       // larger than the budget: alone
      {{40}, 300, false},    // but not beside another
      {{300}, 20, false},    // nor another beside it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.running.size() << " running, " << c.asked << " asked");
    DecodeBudget budget(100);
    std::vector<std::unique_ptr<Decode>> running;
    for (const std::uint64_t bytes : c.running) {
      running.push_back(std::make_unique<Decode>(&budget, bytes));
      ASSERT_TRUE(running.back()->WaitIn());
    }
    Decode asked(&budget, c.asked);
    EXPECT_EQ(InAtOnce(&budget, &asked, 0), c.in_at_once);
    // The end of the others lets it in.
    for (auto& decode : running) decode->LetGo();
    EXPECT_TRUE(asked.WaitIn());
  }
}

TEST(DecodeBudget, DecodesAreLetInInTheOrderTheyAsk) {
  DecodeBudget budget(100);
  auto first = std::make_unique<Decode>(&budget, 60);
  ASSERT_TRUE(first->WaitIn());
  Decode large(&budget, 50);
  ASSERT_FALSE(InAtOnce(&budget, &large, 0));
  // It would fit beside the first, but the large one asked before it.
  Decode small(&budget, 10);
  EXPECT_FALSE(InAtOnce(&budget, &small, 1));
  first.reset();
  EXPECT_TRUE(large.WaitIn());
  // Then both fit.
  EXPECT_TRUE(small.WaitIn());
  EXPECT_EQ(budget.Waiting(), 0u);
}

}  // namespace
