#pragma once
// Label list files: "name label" entries separated by any white space. Names
// are relative to the list's folder, so every name read gets the list's
// directory prefix in front.

#include <cstdint>
#include <string>
#include <vector>

#include "classify/data_types.h"

// Appends the list's entries to file_list in file order.
void LoadFileList(const std::string& path, TFileList* file_list);

// Writes one "path label" line per entry. Returns false when the file could
// not be written completely.
bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path);
