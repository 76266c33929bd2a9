#pragma once
// The lists that travel between the stages of classify, each in list-file order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BMP;

// (image path with the list's directory prefix, label)
using TFileList = std::vector<std::pair<std::string, std::int32_t>>;
// (image, label); the filler owns the images and releases them with ClearDataset.
using TDataSet = std::vector<std::pair<BMP*, std::int32_t>>;
// (feature vector of 7616 floats, label)
using TFeatures = std::vector<std::pair<std::vector<float>, std::int32_t>>;
