#pragma once
// The pictures a data set list names, as the run reads them.

#include <string>
#include <vector>

// The paths of the list's entries in file order, each with the list's
// directory prefix; none for a list that cannot be read.
std::vector<std::string> PicturePaths(const std::string& list_path);
