#pragma once
// Sums a vector over all processes so that every process gets the very same
// bits on every run: each process sums one slice of the vector over the
// processes in rank order, then all slices are shared. (A plain
// MPI_Allreduce leaves the order of the additions to the library, which need
// not give every process the same result; the solver's decisions would then
// part ways.) Per call each process sends about 2 (p - 1) / p of the vector.

#include <cstdint>
#include <vector>

#include "distributed/job/process_group.h"

// Replaces *values (the same length on every process) by their sum over the
// group's processes. *parts is room for the others' parts of this process's
// slice, kept by the caller from call to call so that its pages are touched
// only once. Returns the payload bytes this process handed to MPI for the
// others.
std::uint64_t SumAcrossProcesses(std::vector<double>* values, const ProcessGroup& group,
                                 std::vector<double>* parts);
