/*
 * Reads a data set list twice on each process and keeps only the wanted range of its entries in
 * memory. The first reading yields the count, a fingerprint and the order of the labels; once the
 * processes agree on these, the count fixes the ranges. The second reading stores the entries and
 * must give the same fingerprint. The decisions to stop are taken jointly, so all processes of the
 * group have to call ReadListShare together.
 */
#include "distributed/share/list_share.h"

#include <mpi.h>

#include <algorithm>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "labels/splitting/name_hash.h"
#include "distributed/job/stop_together.h"
#include "labels/data_set/load_file_list.h"
#include "labels/reading/read_label_list.h"
#include "messages/quoted_path.h"

namespace {

// What one reading of the list gave: the number of entries and a
// fingerprint of their names and labels.
struct ListReading {
  std::uint64_t entries = 0;
  Fnv1aHash fingerprint;

  void Add(const std::string& path, std::int32_t label) {
    fingerprint.AddText(path);
    fingerprint.AddNumber(static_cast<std::uint32_t>(label));
    ++entries;
  }
};

// Whether every process read the same as process 0.
bool SameEverywhere(const ListReading& mine, const ProcessGroup& group) {
  // The broadcast overwrites this copy with process 0's values, while mine stays intact for the
  // comparison.
  std::uint64_t first[2] = {mine.entries, mine.fingerprint.value()};
  if (group.size > 1) MPI_Bcast(first, 2, MPI_UINT64_T, 0, group.comm);
  return TrueEverywhere(first[0] == mine.entries && first[1] == mine.fingerprint.value(), group);
}

[[noreturn]] void StopOnList(const ProcessGroup& group, const std::string& path,
                             const std::string& action, const std::string& what) {
  StopTogether(group,
               std::make_exception_ptr(std::runtime_error(
                   "Cannot " + action + ": the data set list " + QuotedPath(path) + " " + what)));
}

}  // namespace

std::size_t ShareStart(std::size_t total, int rank, int size) {
  const auto r = static_cast<std::size_t>(rank);
  const auto p = static_cast<std::size_t>(size);
  // For 10 entries and 4 processes the starts are 0, 3, 6 and 8, and rank 4 gives 10, the end of
  // the last share. Dividing before multiplying keeps total * r from overflowing. With fewer
  // entries than processes the last shares are empty.
  return total / p * r + std::min(r, total % p);
}

// Climbs while the next share starts at or before index: with 10 entries on 4 processes, index 6
// passes the starts 3 and 6 and stops before 8, giving rank 2. An index past the list would give
// the last rank.
int ShareOwner(std::size_t index, std::size_t total, const ProcessGroup& group) {
  int owner = 0;
  while (owner + 1 < group.size && ShareStart(total, owner + 1, group.size) <= index) ++owner;
  return owner;
}

ListShare ReadListShare(const std::string& path, const std::string& action,
                        const ProcessGroup& group, bool whole_list_on_first, bool warn) {
  // A stream without a buffer discards whatever is written to it.
  std::ostream nowhere(nullptr);
  std::ostream& warnings = group.rank == 0 && warn ? std::cerr : nowhere;
  ListShare share;
  // First reading: the count, the fingerprint and the labels' order.
  ListReading first;
  std::unordered_set<std::int32_t> seen;
  ReadLabelList(
      path,
      [&](std::string&& entry_path, std::int32_t label) {
        first.Add(entry_path, label);
        if (seen.insert(label).second) share.labels_by_first_appearance.push_back(label);
      },
      warnings);
  if (!SameEverywhere(first, group))
    StopOnList(group, path, action, "does not read the same on every process");
  if (first.entries == 0) {
    // The list's own loader words the refusal; it reads nothing more now.
    std::exception_ptr refusal;
    // Every process has counted zero entries by now, so all of them come here. The error is caught
    // rather than let out, so that they can stop together.
    try {
      LoadDataSetList(path, action);
    } catch (...) {
      refusal = std::current_exception();
    }
    if (refusal) StopTogether(group, refusal);
    StopOnList(group, path, action, "changed while it was read");
  }
  share.total = first.entries;
  share.begin = ShareStart(share.total, group.rank, group.size);
  share.end = ShareStart(share.total, group.rank + 1, group.size);
  const bool whole = whole_list_on_first && group.rank == 0;
  share.entries_from = whole ? 0 : share.begin;
  const std::size_t keep_end = whole ? share.total : share.end;
  share.entries.reserve(keep_end - share.entries_from);
  // Second reading: this process's entries.
  ListReading second;
  ReadLabelList(
      path,
      [&](std::string&& entry_path, std::int32_t label) {
        const std::size_t index = second.entries;
        // The path has to be hashed before it is moved into the share below. Entries outside the
        // range are hashed too, since the fingerprint covers the whole list.
        second.Add(entry_path, label);
        if (index >= share.entries_from && index < keep_end) {
          share.entries.emplace_back(std::move(entry_path), label);
        }
      },
      nowhere);
  const bool unchanged =
      second.entries == first.entries && second.fingerprint.value() == first.fingerprint.value();
  if (!TrueEverywhere(unchanged, group)) {
    StopOnList(group, path, action, "changed while it was read");
  }
  return share;
}
