/*
 * Adds a vector up across processes in two exchanges: the first sends each process all parts of
 * one slice, which it adds in rank order, and the second gives every process all finished slices.
 * Both are collective, so each process has to make the call with a vector of equal length.
 */
#include "distributed/sums/rank_order_sum.h"

#include <mpi.h>

#include <climits>
#include <cstddef>
#include <stdexcept>

namespace {

// First element of rank's slice of a vector of n elements.
int SliceStart(std::size_t n, int rank, int size) {
  return static_cast<int>(n * static_cast<std::size_t>(rank) / static_cast<std::size_t>(size));
}

}  // namespace

std::uint64_t SumAcrossProcesses(std::vector<double>* values, const ProcessGroup& group,
                                 std::vector<double>* parts) {
  if (group.size == 1) return 0;
  const std::size_t n = values->size();
  // MPI takes int counts and offsets here; this bound also keeps r * mine below within int.
  if (n > static_cast<std::size_t>(INT_MAX) / static_cast<std::size_t>(group.size)) {
    throw std::logic_error("SumAcrossProcesses: the vector is too long for one call");
  }
  std::vector<int> counts(group.size), starts(group.size);
  for (int r = 0; r < group.size; ++r) {
    // Ten elements over 4 processes start at 0, 2, 5 and 7, giving counts 2, 3, 2 and 3.
    starts[r] = SliceStart(n, r, group.size);
    counts[r] = SliceStart(n, r + 1, group.size) - starts[r];
  }
  const int mine = counts[group.rank];
  // Every process's part of my slice, process after process.
  parts->resize(static_cast<std::size_t>(mine) * group.size);
  std::vector<int> part_counts(group.size, mine), part_starts(group.size);
  for (int r = 0; r < group.size; ++r) part_starts[r] = r * mine;
  MPI_Alltoallv(values->data(), counts.data(), starts.data(), MPI_DOUBLE, parts->data(),
                part_counts.data(), part_starts.data(), MPI_DOUBLE, group.comm);
  // The slice's sum in rank order, in place of process 0's part.
  double* slice = parts->data();
  for (int r = 1; r < group.size; ++r) {
    const double* part = parts->data() + static_cast<std::size_t>(r) * mine;
    for (int k = 0; k < mine; ++k) slice[k] += part[k];
  }
  MPI_Allgatherv(slice, mine, MPI_DOUBLE, values->data(), counts.data(), starts.data(), MPI_DOUBLE,
                 group.comm);
  // For 10 elements, 4 processes and a slice of 2 this is 8 * (8 + 2 * 3) = 112 bytes.
  return sizeof(double) * (static_cast<std::uint64_t>(n - mine) +
                           static_cast<std::uint64_t>(mine) * (group.size - 1));
}
