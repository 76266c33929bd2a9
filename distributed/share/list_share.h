#pragma once
// A data set list split into contiguous shares, one per process. Every
// process reads the list file itself (the same path names the same file on
// every machine, as the pictures' paths do) and keeps only its share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "distributed/job/process_group.h"
#include "labels/data_set/file_list.h"

// First list index of rank's share when total entries are split among size
// processes: shares differ by at most one entry, the larger ones first.
std::size_t ShareStart(std::size_t total, int rank, int size);

// The rank whose share holds list entry index.
int ShareOwner(std::size_t index, std::size_t total, const ProcessGroup& group);

struct ListShare {
  std::size_t total = 0;  // entries of the whole list
  std::size_t begin = 0;  // this process's share: entries [begin, end)
  std::size_t end = 0;
  // The share's entries, or on process 0 when asked for, the whole list;
  // entries[0] is entry entries_from of the list.
  TFileList entries;
  std::size_t entries_from = 0;
  // The list's labels in the order they first appear.
  std::vector<std::int32_t> labels_by_first_appearance;

  const TFileList::value_type& entry(std::size_t index) const {
    return entries[index - entries_from];
  }
};

// Reads this process's share of the list at path. A list that gives no
// entries stops every process (TogetherStop) with LoadDataSetList's error for
// action; so does a list that reads differently on the processes, or that
// changes while it is read. Warnings about the list's lines are printed by
// process 0 only, unless warn is false (the list was read before).
ListShare ReadListShare(const std::string& path, const std::string& action,
                        const ProcessGroup& group, bool whole_list_on_first, bool warn = true);
