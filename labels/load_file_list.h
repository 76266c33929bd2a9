#pragma once
// The data set list of classify, read into a TFileList.

#include <string>

#include "labels/file_list.h"

// Appends the list's entries to file_list in file order, each name with the
// list's directory prefix in front.
void LoadFileList(const std::string& path, TFileList* file_list);
