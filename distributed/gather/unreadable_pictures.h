#pragma once
// The pictures of each share that could not be read, gathered on process 0
// so that it can sum up the whole list's reading as classify does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "distributed/job/process_group.h"
#include "extraction/reading_summary.h"

struct Unreadable {
  std::uint64_t count = 0;
  std::vector<std::string> first;  // the first names, enough for any summary

  void Add(const std::string& path);
};

// Process 0 gets every process's, in rank order (its own first); the others
// send theirs and get none. Every process calls it.
std::vector<Unreadable> GatherUnreadable(const Unreadable& mine, const ProcessGroup& group);

// Notes every picture of a list of total entries after the first in
// *summary, in list order as far as the summary can tell: each share's
// unreadable pictures (their first names), then the readable rest.
void NoteTheRest(const std::vector<Unreadable>& shares, std::size_t total, ReadingSummary* summary);
