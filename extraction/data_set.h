#pragma once
// The lists that travel through the extraction, each in list-file order.

#include <cstdint>
#include <utility>
#include <vector>

class BMP;

// (image, label); the filler owns the images and releases them with ClearDataset.
using TDataSet = std::vector<std::pair<BMP*, std::int32_t>>;
// (feature vector of kFeatureCount floats, feature_layout.h; label)
using TFeatures = std::vector<std::pair<std::vector<float>, std::int32_t>>;
