#pragma once
// The pictures of one process's share read and described, at the working size
// that the first picture of the whole list fixes, with standard output as
// classify prints it for the whole list.

#include <string>

#include "distributed/share/list_share.h"
#include "distributed/job/process_group.h"
#include "extraction/stream/feature_stream.h"

// Reads each picture of the share in order and hands its features to
// on_vector. Then process 0 prints, in list order, what classify prints while
// it reads and describes the whole list: every picture's reading lines, then
// the extraction's lines. An extraction error anywhere in the list stops
// every process together (TogetherStop) after that, process 0 carrying the
// error that classify's extraction raises. On standard error process 0 tells
// what classify tells of the whole list's reading: the pictures that could
// not be read (named relative to list_path) and, on a stop, a first picture
// of a size the features cannot use. The vectors are of the set given; what
// is printed is the same for either. A collective call.
void ExtractShare(const std::string& list_path, const ListShare& share, const ProcessGroup& group,
                  const FeatureVectorHandler& on_vector, FeatureSet set = FeatureSet::kClassic);
