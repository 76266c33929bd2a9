#pragma once
// A failure that every process of the run meets at the same step, so that
// all of them end together instead of waiting for one another: process 0
// carries the error to report, the others carry none and end quietly.

#include <cstdint>
#include <exception>

#include "distributed/job/process_group.h"

struct TogetherStop {
  std::exception_ptr error;  // on process 0 only
};

// Throws TogetherStop with error on process 0 and without it elsewhere.
[[noreturn]] void StopTogether(const ProcessGroup& group, std::exception_ptr error);

// Whether the condition holds on every process (each passes its own); a
// collective call.
bool TrueEverywhere(bool holds, const ProcessGroup& group);

// Process 0's value of a flag, on every process; a collective call.
bool FirstProcessSays(bool value, const ProcessGroup& group);

// The lowest rank whose value differs from process 0's, on every process;
// -1 when all hold the same. A collective call.
int FirstRankDiffering(std::uint64_t value, const ProcessGroup& group);

// Process rank's value of a flag, on every process; a collective call.
bool ProcessSays(int rank, bool value, const ProcessGroup& group);

// Each process passes its own refusal, or none. When any process holds one,
// every process stops together (TogetherStop), process 0 carrying the refusal
// of the lowest rank that holds one: its own as it is, another's as a
// std::runtime_error with the same message. A collective call.
void StopOnAnyRefusal(std::exception_ptr refusal, const ProcessGroup& group);
