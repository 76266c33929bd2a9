#pragma once
// Lines that every process held back, printed by process 0 in rank order:
// the whole list's lines in list order, since the shares follow the list.

#include <cstddef>
#include <functional>

#include "distributed/job/process_group.h"

// Hands the text held back to take, in pieces, in order.
using Replay = std::function<void(const char* text, std::size_t size)>;
using HeldReplay = std::function<void(const Replay& take)>;

// Process 0 prints its own text, then each other process's, in rank order;
// the others send theirs (nothing when not included) in pieces, and an empty
// piece after the last. Every process calls it.
void PrintInRankOrder(const HeldReplay& mine, bool included, const ProcessGroup& group);
