#include "classifier/liblinear/training_memory.h"

#include <linear.h>
#include <sys/mman.h>

#include <cstddef>

namespace {

constexpr std::uintmax_t kInt = sizeof(int);
constexpr std::uintmax_t kDouble = sizeof(double);
constexpr std::uintmax_t kPointer = sizeof(void*);

}  // namespace

std::uintmax_t TrainingBytes(int solver_type, std::uintmax_t rows, std::uintmax_t features,
                             std::uintmax_t classes) {
  const bool both_columns = solver_type == MCSVM_CS;
  // The model: one weight per feature and class (one per feature for two
  // classes, but for MCSVM_CS), and the labels.
  const std::uintmax_t columns = classes == 2 && !both_columns ? 1 : classes;
  std::uintmax_t bytes = features * columns * kDouble + classes * kInt;
  // Grouping by class: the order of the rows and each row's class; per
  // class its label, first row, count and cost.
  bytes += rows * 2 * kInt + classes * (3 * kInt + kDouble);
  // The rows in class order, the subproblem's rows and its targets.
  bytes += rows * (2 * kPointer + kDouble);
  if (both_columns) {
    // Per row and class: the dual variables and an index.
    bytes += rows * classes * (kDouble + kInt) + rows * 4 * kInt + classes * 4 * kDouble;
  } else {
    // One class against the rest at a time: its weights, then the dual
    // solver's diagonal, index, dual variables and signs of the rows.
    if (classes > 2) bytes += features * kDouble;
    bytes += rows * (2 * kDouble + kInt + 1);
  }
  return bytes;
}

bool MemoryAvailable(std::uintmax_t bytes) {
  if (bytes == 0) return true;
  if (bytes > SIZE_MAX) return false;
  const std::size_t size = static_cast<std::size_t>(bytes);
  void* trial = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (trial == MAP_FAILED) return false;
  munmap(trial, size);
  return true;
}
