/*
 * Sets up one extraction from the first picture, applies it on the plain path to the whole data
 * set in order, and hands any exception to RaiseExtractionError.
 */
#include "plain_extraction.h"

#include <exception>

#include "extraction/extract_features.h"
#include "extraction/image_features.h"

namespace feature_test {

void ExtractFeaturesPlain(const TDataSet& data_set, TFeatures* features) {
  try {
    // An empty set has no first picture to take the working size from.
    if (data_set.empty()) return;
    ImageFeatures extraction(*data_set.front().first, ExtractionPath::kPlain);
    for (const auto& [image, label] : data_set) {
      features->emplace_back(extraction.Compute(*image), label);
    }
  } catch (...) {
    RaiseExtractionError(std::current_exception());
  }
}

}  // namespace feature_test
