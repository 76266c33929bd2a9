/*
 * Reads a list through LoadFileList and keeps its paths alone; a path listed twice stays twice.
 */
#include "labels/data_set/picture_paths.h"

#include <utility>

#include "labels/data_set/load_file_list.h"

std::vector<std::string> PicturePaths(const std::string& list_path) {
  TFileList file_list;
  LoadFileList(list_path, &file_list);
  std::vector<std::string> paths;
  paths.reserve(file_list.size());
  // The list is local and not used again, so its strings can be moved out.
  for (auto& entry : file_list) paths.push_back(std::move(entry.first));
  return paths;
}
