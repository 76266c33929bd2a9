#pragma once
// Text passed from one process to another as a single message of chars, of
// whatever length the receiver finds on arrival.

#include <cstddef>
#include <string>

#include "distributed/job/process_group.h"

// Sends size bytes of text to process to under tag; size must fit an int.
void SendText(const char* text, std::size_t size, int to, int tag, const ProcessGroup& group);

// Receives the next text that process from sends under tag.
std::string ReceiveText(int from, int tag, const ProcessGroup& group);
