#pragma once
// The extraction error that stops the list, as classify raises it, and its
// way from the process whose share holds it to process 0, which reports it.

#include <exception>
#include <string>

#include "distributed/job/process_group.h"

// What RaiseExtractionError throws for an error: a text payload, or a plain
// std::exception (then text is empty and is_text false).
struct RaisedError {
  bool is_text = false;
  std::string text;
};

// Raises error as the extraction does and catches what it throws; what the
// raising prints goes where std::cout goes.
RaisedError RaiseCaught(std::exception_ptr error);

// Process 0 gets the error that process owner raised (its own when owner is
// 0); owner sends it. Other processes get an empty one. Called by process 0
// and owner.
RaisedError ErrorOnFirst(const RaisedError& raised, int owner, const ProcessGroup& group);
