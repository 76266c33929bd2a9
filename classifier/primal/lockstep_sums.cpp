/*
 * Runs each member on its own thread but lets them proceed only in turn, using a state per member
 * guarded by one mutex. A member goes from waiting to running, then either asks for a sum and
 * sleeps or ends. Once no member is left to run, the thread in Run makes the asked passes and the
 * joint sum, writes the results back and sets the askers waiting again. A failure anywhere raises
 * a shared stop flag that wakes every sleeper, and all threads are joined before the exception
 * leaves Run.
 */
#include "classifier/primal/lockstep_sums.h"

#include <thread>
#include <utility>

namespace {

// Thrown on a member's thread when another member failed, to end it.
struct Stopped {};

}  // namespace

LockstepSums::LockstepSums(int members, std::vector<std::size_t> blocks, SumAcross sum_across)
    : members_(members),
      sum_across_(std::move(sum_across)),
      member_turn_(members),
      states_(members, State::kWaiting),
      blocks_(std::move(blocks)),
      asked_(members) {}

void LockstepSums::StopAll() {
  stopping_ = true;
  for (std::condition_variable& turn : member_turn_) turn.notify_all();
  member_done_.notify_all();
}

void LockstepSums::AwaitTurn(std::unique_lock<std::mutex>& lock, int member) {
  member_turn_[member].wait(lock, [&] { return states_[member] == State::kRunning || stopping_; });
  // Unwinds the member's work from inside its pending sum, so its thread can end and be joined.
  if (stopping_) throw Stopped{};
}

void LockstepSums::Sum(int member, const RowPass& pass, std::vector<double>* values) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Bare pointers suffice: the caller stays blocked in this function while the round uses its pass
  // and vector.
  asked_[member] = Asked{&pass, values};
  states_[member] = State::kAsked;
  member_done_.notify_one();
  // Its turn comes again only after the round's sum.
  AwaitTurn(lock, member);
}

// Block by block, the block's part of every asked pass, in member order.
void LockstepSums::PassRound() {
  // The list holds one more entry than there are blocks, so a lone 0 means no rows and no pass
  // runs.
  for (std::size_t b = 0; b + 1 < blocks_.size(); ++b) {
    for (int m = 0; m < members_; ++m) {
      if (states_[m] == State::kAsked) (*asked_[m].pass)(blocks_[b], blocks_[b + 1]);
    }
  }
}

// The asked vectors one after the other in member order, summed in one call.
void LockstepSums::SumRound() {
  std::vector<double>& all = round_;
  all.clear();
  for (int m = 0; m < members_; ++m) {
    if (states_[m] == State::kAsked)
      all.insert(all.end(), asked_[m].values->begin(), asked_[m].values->end());
  }
  bytes_sent_ += sum_across_(&all, &parts_);
  ++rounds_;
  std::size_t at = 0;
  for (int m = 0; m < members_; ++m) {
    if (states_[m] != State::kAsked) continue;
    std::vector<double>& values = *asked_[m].values;
    // Vectors of lengths 3 and 2 come back from places 0 to 2 and 3 to 4, which relies on visiting
    // members in the same order as when they were gathered.
    for (double& value : values) value = all[at++];
    states_[m] = State::kWaiting;
  }
}

void LockstepSums::Run(
    const std::function<void(int member, const PassAndSum& pass_and_sum)>& work) {
  std::vector<std::exception_ptr> failures(members_);
  std::vector<std::thread> threads;
  const auto member_main = [&](int member) {
    const PassAndSum sum = [this, member](const RowPass& pass, std::vector<double>* v) {
      Sum(member, pass, v);
    };
    try {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        AwaitTurn(lock, member);
      }
      // Runs without the mutex, which the member's own calls to Sum must take.
      work(member, sum);
    } catch (const Stopped&) {
    } catch (...) {
      failures[member] = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A member ended by Stopped has no failure recorded, so just the original exceptions can be
    // rethrown.
    if (failures[member]) StopAll();
    states_[member] = State::kEnded;
    member_done_.notify_one();
  };
  try {
    for (int m = 0; m < members_; ++m) threads.emplace_back(member_main, m);
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      StopAll();
    }
    // Threads already started must be joined before the rethrow, since destroying a joinable
    // thread terminates the program. The mutex is released first because they need it to end.
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Each member still going runs until it asks for a sum or ends, one
      // after the other.
      bool any_asked = false;
      for (int m = 0; m < members_ && !stopping_; ++m) {
        if (states_[m] != State::kWaiting) continue;
        states_[m] = State::kRunning;
        member_turn_[m].notify_one();
        member_done_.wait(lock, [&] {
          return states_[m] == State::kAsked || states_[m] == State::kEnded || stopping_;
        });
        any_asked = any_asked || states_[m] == State::kAsked;
      }
      // No member asking means that all have ended, as each one still waiting was just given its
      // turn.
      if (stopping_ || !any_asked) break;
      try {
        PassRound();
        SumRound();
      } catch (...) {
        StopAll();
        // The woken members need the mutex to leave their wait, so joining while holding it would
        // deadlock.
        lock.unlock();
        for (std::thread& thread : threads) thread.join();
        throw;
      }
    }
    if (stopping_) StopAll();
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
