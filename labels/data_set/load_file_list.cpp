/*
 * Collects the entries that ReadLabelList hands on into a TFileList, and turns an empty result
 * into an exception for runs that need entries.
 */
#include "labels/data_set/load_file_list.h"

#include <stdexcept>
#include <utility>

#include "labels/reading/read_label_list.h"
#include "messages/quoted_path.h"

void LoadFileList(const std::string& path, TFileList* file_list) {
  ReadLabelList(path, [file_list](std::string&& entry_path, std::int32_t label) {
    file_list->emplace_back(std::move(entry_path), label);
  });
}

TFileList LoadDataSetList(const std::string& path, const std::string& action) {
  TFileList file_list;
  LoadFileList(path, &file_list);
  // ReadLabelList returns normally for a list it cannot open, so an empty result stands for every
  // such case.
  if (file_list.empty()) {
    throw std::runtime_error("Cannot " + action + ": the data set list " + QuotedPath(path) +
                             " is missing, unreadable or holds no entries");
  }
  return file_list;
}
