#pragma once
// The data set list of classify, read into a TFileList.

#include <string>

#include "labels/data_set/file_list.h"

// Appends the list's entries to file_list in file order, each name with the
// list's directory prefix in front.
void LoadFileList(const std::string& path, TFileList* file_list);

// The entries of the data set list at path, for a run that needs at least
// one: a list that gives none (missing, unreadable or empty) throws
// std::runtime_error "Cannot <action>: the data set list ... is missing,
// unreadable or holds no entries", before any image is read.
TFileList LoadDataSetList(const std::string& path, const std::string& action);
