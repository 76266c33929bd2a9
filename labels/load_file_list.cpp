/*
 * Appends each entry that ReadLabelList hands on to the caller's list, which is not cleared first.
 */
#include "labels/load_file_list.h"

#include <utility>

#include "labels/read_label_list.h"

void LoadFileList(const std::string& path, TFileList* file_list) {
  ReadLabelList(path, [file_list](std::string&& entry_path, std::int32_t label) {
    file_list->emplace_back(std::move(entry_path), label);
  });
}
