// Training that cannot fit is refused before LIBLINEAR runs, and a failed
// allocation of the rows leaves the problem usable. The tests that shrink
// the address space of a child process cannot run under the sanitizers,
// whose own reservations take most of it.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "classifier/liblinear/classifier.h"
#include "classifier/liblinear/training_problem.h"
#include "tests/support/build_kind.h"
#include "tests/support/child_process.h"

namespace {

// The process's address space now, in bytes; 0 when it cannot be told.
std::uintmax_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uintmax_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE));
}

// Limits the address space to what is in use and room more; false when
// that cannot be done.
bool LimitAddressSpace(std::uintmax_t room) {
  const std::uintmax_t in_use = AddressSpaceInUse();
  if (in_use == 0) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = static_cast<rlim_t>(in_use + room);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool LiftAddressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

// A class per sample, 7616 features: LIBLINEAR's weights alone take
// 2000 x 7616 doubles, 116 MiB, where the address space has 64 MiB to spare.
TEST(Train, RefusesWhatCannotFitBeforeLiblinearRuns) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers reserve the address space";
  constexpr int kSamples = 2000;
  constexpr std::size_t kFeatures = 7616;
  TrainingProblem problem(kSamples);
  std::vector<float> features(kFeatures, 0.0f);
  for (int n = 0; n < kSamples; ++n) {
    features[static_cast<std::size_t>(n) % kFeatures] = 1.0f;
    problem.Add(features, n);
    features[static_cast<std::size_t>(n) % kFeatures] = 0.0f;
  }
  const int status = InChild([&] {
    if (!LimitAddressSpace(std::uintmax_t{64} << 20)) return 2;
    TModel model;
    try {
      TClassifier(TClassifierParams{}).Train(problem, &model);
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      return message.find("not enough memory") != std::string::npos &&
                     message.find("2000 classes") != std::string::npos
                 ? 0
                 : 3;
    }
    return 4;  // trained after all
  });
  EXPECT_EQ(status, 0);
}

// LIBLINEAR counts the weights in an int: 281 971 classes of 7616 features,
// the fewest whose weights an int cannot count, are refused before it runs.
TEST(Train, RefusesMoreWeightsThanAnIntCounts) {
  if (!kOptimizedBuild) GTEST_SKIP() << "2 G feature values to scan: minutes in this build";
  constexpr int kClasses = 281971;
  constexpr std::size_t kFeatures = 7616;
  TrainingProblem problem(kClasses);
  std::vector<float> features(kFeatures, 0.0f);
  for (int n = 0; n < kClasses; ++n) {
    features[static_cast<std::size_t>(n) % kFeatures] = 1.0f;
    problem.Add(features, n);
    features[static_cast<std::size_t>(n) % kFeatures] = 0.0f;
  }
  TModel model;
  try {
    TClassifier(TClassifierParams{}).Train(problem, &model);
    ADD_FAILURE() << "trained";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("number_of_classes <= INT_MAX"), std::string::npos)
        << error.what();
  }
}

// A block of rows that could not be mapped is not kept: once memory is back,
// the next row goes into a block that exists.
TEST(TrainingProblem, AFailedMappingLeavesNoBlockBehind) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers reserve the address space";
  const int status = InChild([] {
    // Rows expected by the million: the first block wants 16 MB.
    TrainingProblem problem(std::size_t{1} << 24);
    const std::vector<float> features = {0.0f, 1.5f, 0.0f, 2.5f};
    if (!LimitAddressSpace(std::uintmax_t{4} << 20)) return 2;
    try {
      problem.Add(features, 7);
      return 3;  // the mapping did not fail
    } catch (const std::bad_alloc&) {
    }
    if (!LiftAddressSpaceLimit()) return 2;
    problem.Add(features, 7);
    const struct problem record = problem.Record();
    return record.l == 1 && record.x[0][0].index == 2 && record.x[0][1].index == 4 ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace

// Rows that fill several blocks (a block holds at most 2^20 nodes) read back
// as written: whether the rows come as expected, fewer (room reserved in
// vain) or more (blocks beyond the expected ones).
TEST(TrainingProblem, RowsAcrossManyBlocksReadBackAsWritten) {
  constexpr std::size_t kRows = 700;
  constexpr std::size_t kFeatures = 5000;
  for (const std::size_t expected_rows : {kRows, 4 * kRows, std::size_t{1}}) {
    TrainingProblem rows(expected_rows);
    std::vector<float> features(kFeatures);
    for (std::size_t row = 0; row < kRows; ++row) {
      // Every value tells its row and column; every other row is shorter.
      for (std::size_t column = 0; column < kFeatures; ++column) {
        const bool kept = row % 2 == 0 || column % 3 != 0;
        features[column] = kept ? static_cast<float>(row * kFeatures + column + 1) : 0.0f;
      }
      rows.Add(features, static_cast<std::int32_t>(row));
    }
    const problem record = rows.Record();
    ASSERT_EQ(record.l, static_cast<int>(kRows));
    std::size_t wrong = 0;
    for (std::size_t row = 0; row < kRows; ++row) {
      const feature_node* node = record.x[row];
      for (std::size_t column = 0; column < kFeatures; ++column) {
        if (row % 2 != 0 && column % 3 == 0) continue;
        wrong +=
            node->index != static_cast<int>(column + 1) ||
            node->value != static_cast<double>(static_cast<float>(row * kFeatures + column + 1));
        ++node;
      }
      wrong += node->index != -1;
      wrong += record.y[row] != static_cast<double>(row);
    }
    EXPECT_EQ(wrong, 0u) << expected_rows << " rows expected";
  }
}
