#pragma once
// Several computations, each on a thread of its own, whose passes over the
// rows and sums across the processes go together: once every member has
// asked for its pass, the passes run block of rows by block of rows, each
// block for every member in turn while it is in the cache, so that a round
// reads the rows from memory once instead of once a member; then one call
// sums all of them, so that the processes meet once a round, not once a sum.
// The threads run one at a time, in member order, and the passes on the
// thread that called Run, so the work stays on one core and every run does
// the same steps in the same order. A member's pass gives the same bits as
// the same pass run alone: its rows come in the same order.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "classifier/primal/row_pass.h"

// Non-zero values in a block of rows that the members' passes of a round go
// over in turn (6 bytes each: 192 KB), small enough to stay in the core's
// second-level cache beside a member's vectors, large enough that those
// vectors' trips through it cost little beside the rows'.
constexpr std::size_t kNonzerosInBlock = 32768;

class LockstepSums {
 public:
  // Replaces *values by its sum across the processes (scratch is room it may
  // keep from call to call) and returns the payload bytes it sent. One
  // process needs none: NoSumAcross.
  using SumAcross =
      std::function<std::uint64_t(std::vector<double>* values, std::vector<double>* scratch)>;
  static std::uint64_t NoSumAcross(std::vector<double>*, std::vector<double>*) { return 0; }

  // blocks: where the blocks of rows start, then where the last one ends.
  LockstepSums(int members, std::vector<std::size_t> blocks, SumAcross sum_across);
  LockstepSums(const LockstepSums&) = delete;
  LockstepSums& operator=(const LockstepSums&) = delete;

  // Runs work(member, pass_and_sum) for every member, each on its own
  // thread; the member's thread waits in pass_and_sum for the round.
  // Returns when all have ended; rethrows the first exception of a member
  // (by member order). A collective call: every process runs the same
  // members, which ask for sums of the same lengths.
  void Run(const std::function<void(int member, const PassAndSum& pass_and_sum)>& work);

  // Rounds (sums across the processes) so far, and the payload bytes sent.
  int rounds() const { return rounds_; }
  std::uint64_t bytes_sent() const { return bytes_sent_; }

 private:
  enum class State { kWaiting, kRunning, kAsked, kEnded };

  void Sum(int member, const RowPass& pass, std::vector<double>* values);
  void PassRound();
  void AwaitTurn(std::unique_lock<std::mutex>& lock, int member);
  void SumRound();
  void StopAll();  // with mutex_ held: every thread ends

  int members_;
  SumAcross sum_across_;
  std::mutex mutex_;
  // Each thread sleeps on its own condition: a change wakes only the thread
  // it concerns, not every member to look and sleep again.
  std::vector<std::condition_variable> member_turn_;  // a member may run or must stop
  std::condition_variable member_done_;               // the running member asked or ended
  std::vector<State> states_;                         // guarded by mutex_, as below
  std::vector<std::size_t> blocks_;
  // Each member's pass of the round, and the vector it sums into.
  struct Asked {
    const RowPass* pass = nullptr;
    std::vector<double>* values = nullptr;
  };
  std::vector<Asked> asked_;
  bool stopping_ = false;  // a member failed: the others end
  // The round's vectors one after the other, and the room the sum needs:
  // kept from round to round, so that their pages are touched only once.
  std::vector<double> round_, parts_;
  int rounds_ = 0;
  std::uint64_t bytes_sent_ = 0;
};
