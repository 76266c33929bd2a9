#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The entries of a data set list in file order: (image path with the list's
// directory prefix, label).
using TFileList = std::vector<std::pair<std::string, std::int32_t>>;
