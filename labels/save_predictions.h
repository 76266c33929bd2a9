#pragma once
// The predictions file of classify: a label list with one entry per line.

#include <cstdint>
#include <string>
#include <vector>

#include "labels/file_list.h"

// Writes one "path label" line per entry, labels taken from labels. Returns
// false, with the reason in *error when error is given, when the sizes differ
// (nothing is written) or the file could not be written completely. A path
// that is a regular file or does not exist yet is written through a temporary
// file in the same folder, so that a failed write leaves the old file as it
// was; anything else (a device, a pipe, a symbolic link), and a writable file
// in a folder that refuses new files, is written directly.
bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path, std::string* error = nullptr);
