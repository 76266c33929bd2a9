#pragma once
// A label list file as every list is written: one "name label" line per
// entry, in the order given.

#include <string>

#include "labels/data_set/file_list.h"

// Writes the entries to path through ReplaceFile (output/replace_file.h): a
// failed write leaves an existing file as it was. False with ReplaceFile's
// reason (the quoted path and why) in *reason when reason is given.
bool WriteLabelList(const TFileList& entries, const std::string& path,
                    std::string* reason = nullptr);
