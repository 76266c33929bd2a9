#pragma once
// The predictions file of classify: a label list with one entry per line.

#include <cstdint>
#include <string>
#include <vector>

#include "labels/data_set/file_list.h"

// Writes the label list (WriteLabelList) of the entries' paths with the
// labels taken from labels: a failed write leaves an existing file as it
// was. Returns false, with the reason in *error when error is given,
// when the sizes differ (nothing is written) or the file could not be
// written.
bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path, std::string* error = nullptr);
