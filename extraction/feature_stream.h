#pragma once
// The extraction of a whole list without holding its pictures or vectors:
// one picture and one feature buffer at a time.

#include <cstdint>
#include <functional>
#include <vector>

#include "labels/file_list.h"

using FeatureVectorHandler =
    std::function<void(const std::vector<float>& features, std::int32_t label)>;

// Reads each image of file_list in order and hands its 7616 features to
// on_vector, in list order; prints exactly the lines (order included) that
// LoadImages + ExtractFeatures print; throws as ExtractFeatures throws, after
// every image was read. The vector is valid only during the call. An
// exception from on_vector ends the stream at once, after the lines held back
// so far are printed.
void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector);
