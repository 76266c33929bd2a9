#pragma once
// The yardstick the fastest extraction is held to.

#include "extraction/data_set.h"

namespace feature_test {

// As ExtractFeatures does, through ExtractionPath::kPlain: each step as
// written.
void ExtractFeaturesPlain(const TDataSet& data_set, TFeatures* features);

}  // namespace feature_test
