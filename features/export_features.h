#pragma once
// The feature vectors of a data set list, written for other trainers.

#include <cstdio>

#include "extraction/sets/feature_set.h"
#include "labels/data_set/file_list.h"

// Writes one LIBLINEAR line per entry of file_list, in list order, through
// the same extraction that classify trains on, of the set given (the
// extended set's lines hold no bias feature: a model's bias is added by
// whoever predicts with it); one vector is held at a time.
// The pictures' and the extraction's messages go to std::cout as in classify.
// Returns false as soon as out refuses a line; extraction errors are thrown
// as the extraction throws them.
bool ExportFeatures(const TFileList& file_list, std::FILE* out,
                    FeatureSet set = FeatureSet::kClassic);
