#pragma once
// The extraction of a whole list without holding its pictures or vectors:
// one picture and one feature buffer at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "extraction/sets/feature_set.h"
#include "labels/data_set/file_list.h"

class BMP;

using FeatureVectorHandler =
    std::function<void(const std::vector<float>& features, std::int32_t label)>;

// Told of each picture as soon as it is read, before its features: the
// entry's index in the list, the picture (its sides are the file's) and
// whether the file could be read as a picture at all.
using PictureReadHandler =
    std::function<void(std::size_t index, const BMP& picture, bool readable)>;

// Who is told what while a list streams; either may be left empty.
struct StreamWatchers {
  PictureReadHandler on_read;
  // Called before each time something is printed on standard output (the
  // reads' lines then reach it when each read is over, the same bytes).
  std::function<void()> before_printing;
};

// Reads each image of file_list in order and hands its features (the
// classic set's 7616 unless set says otherwise) to
// on_vector, in list order; prints exactly the lines (order included) that
// LoadImages + ExtractFeatures print; throws as ExtractFeatures throws, after
// every image was read. The vector is valid only during the call. An
// exception from on_vector ends the stream at once, after the lines held back
// so far are printed.
void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector);
// The same, with watchers; on_read hears of every picture read, also of
// those read after an extraction error. The set changes the vectors only:
// every line printed and every error are the same for either set.
void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector,
                    const StreamWatchers& watchers, FeatureSet set = FeatureSet::kClassic);
