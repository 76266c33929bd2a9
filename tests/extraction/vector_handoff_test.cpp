// VectorHandoff: every vector reaches the handler once, in order, as it was
// given; a handler's failure comes back to the giver; an abandoned handoff
// stops without handling the rest.

#include "extraction/stream/vector_handoff.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Vector n holds n, n + 1, n + 2; its label is -n.
std::vector<float> VectorNumber(int n) {
  return {static_cast<float>(n), static_cast<float>(n + 1), static_cast<float>(n + 2)};
}

TEST(VectorHandoff, HandsEveryVectorOnceInOrder) {
  // Counts below, at, just past and well beyond the ring's length (kSlots,
  // 64 vectors), with a handler that is sometimes slower and sometimes
  // faster than the giver.
  for (const int count : {0, 1, 3, 63, 64, 65, 1000}) {
    SCOPED_TRACE(count);
    std::vector<int> seen;
    bool intact = true;
    VectorHandoff handoff([&](const std::vector<float>& features, std::int32_t label) {
      intact = intact && features == VectorNumber(-label);
      seen.push_back(-label);
      if (label % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    std::vector<float> buffer;
    for (int n = 0; n < count; ++n) {
      buffer = VectorNumber(n);  // the giver's buffer is reused at once
      handoff.Give(buffer, -n);
      buffer.assign(buffer.size(), -1.0f);
    }
    handoff.Finish();
    handoff.Finish();  // a second call has nothing to wait for
    std::vector<int> expected(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) expected[static_cast<std::size_t>(n)] = n;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(intact);
  }
}

// Where no thread can be started, the vectors are handled all the same.
TEST(VectorHandoff, WithoutASecondThreadHandsEveryVectorOnItsOwn) {
  // A limit of one process for the user leaves no room for a thread; root
  // is not held to it, so a root test acts as another user.
  const int status = InChild(
      [] {
        const rlimit one = {1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) return 2;
        // One vector needs no thread; the second finds none and the first
        // is handled before it.
        for (const int count : {1, 2, 100}) {
          std::vector<int> seen;
          VectorHandoff handoff([&](const std::vector<float>& features, std::int32_t label) {
            if (features != VectorNumber(label)) throw std::runtime_error("changed");
            seen.push_back(label);
          });
          for (int n = 0; n < count; ++n) handoff.Give(VectorNumber(n), n);
          handoff.Finish();
          if (seen.size() != static_cast<std::size_t>(count)) return 4;
          for (int n = 0; n < count; ++n) {
            if (seen[static_cast<std::size_t>(n)] != n) return 3;
          }
        }
        return 0;
      },
      geteuid() == 0);
  EXPECT_EQ(status, 0);
}

TEST(VectorHandoff, AHandlersFailureReachesTheGiver) {
  int handled = 0;
  VectorHandoff handoff([&](const std::vector<float>&, std::int32_t label) {
    if (label == 5) throw std::runtime_error("vector 5 refused");
    ++handled;
  });
  // The failure comes back from a later Give or from Finish, never lost.
  try {
    for (int n = 0; n < 1000; ++n) handoff.Give(VectorNumber(n), n);
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "vector 5 refused");
  }
  EXPECT_THROW(handoff.Finish(), std::runtime_error);
  EXPECT_EQ(handled, 5);  // nothing after the failure is handled
}

// The failure of a single vector's handling, which no thread ran, comes
// back from Finish, every time it is called.
TEST(VectorHandoff, TheOnlyVectorsFailureReachesFinish) {
  VectorHandoff handoff(
      [](const std::vector<float>&, std::int32_t) { throw std::runtime_error("refused"); });
  handoff.Give(VectorNumber(0), 0);
  EXPECT_THROW(handoff.Finish(), std::runtime_error);
  EXPECT_THROW(handoff.Finish(), std::runtime_error);
}

TEST(VectorHandoff, AnAbandonedHandoffStopsAtOnce) {
  int handled = 0;
  {
    VectorHandoff handoff([&](const std::vector<float>&, std::int32_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++handled;
    });
    for (int n = 0; n < 40; ++n) handoff.Give(VectorNumber(n), n);
  }  // no Finish: the giver stopped early, say on an error of its own
  EXPECT_LT(handled, 40);
}

}  // namespace
