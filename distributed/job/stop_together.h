#pragma once
// A failure that every process of the run meets at the same step, so that
// all of them end together instead of waiting for one another: process 0
// carries the error to report, the others carry none and end quietly.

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
