#include "extraction/extract_features.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>

#include "extraction/image_features.h"

void ExtractFeatures(const TDataSet& data_set, TFeatures* features) {
  try {
    if (data_set.empty()) return;  // no first image to size the matrices by
    ImageFeatures extraction(*data_set.front().first, ExtractionPath::kFastest);
    // Room for the whole list up front, but still growing geometrically for
    // callers that append a list at a time.
    const std::size_t needed = features->size() + data_set.size();
    if (features->capacity() < needed) {
      features->reserve(std::max(needed, 2 * features->capacity()));
    }
    for (const auto& [image, label] : data_set) {
      features->emplace_back(extraction.Compute(*image), label);
    }
  } catch (...) {
    RaiseExtractionError(std::current_exception());
  }
}

void RaiseExtractionError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::string& text) {
    std::cout << "Error. " << text << std::endl
              << "Program will be terminated." << std::endl
              << std::endl;
    throw text;
  } catch (const std::exception& failure) {
    std::cout << "Fatal error. " << failure.what() << std::endl << std::endl;
    throw std::exception(failure);
  } catch (...) {
    std::cout << "Fatal error. Unexpected exception." << std::endl << std::endl;
    throw std::string("Unexpected exception during extracting features.");
  }
}
