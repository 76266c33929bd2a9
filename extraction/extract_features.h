#pragma once

#include <exception>

#include "extraction/data_set.h"

// Appends one (kFeatureCount-float vector, label) entry per image, in order;
// an empty list appends nothing. The first image's size is the working size
// for all of them, and only first images of 16 to 32 pixels a side succeed.
// Errors print their lines on standard output and are raised again (see
// RaiseExtractionError); entries appended before stay.
void ExtractFeatures(const TDataSet& data_set, TFeatures* features);

// How the extraction ends on an error: prints "Error. " and the text, "Program
// will be terminated." and an empty line for a std::string payload and throws
// the same text; prints "Fatal error. " and the description for a
// std::exception and throws a std::exception copied from it; for anything
// else prints "Fatal error. Unexpected exception." and throws a text.
[[noreturn]] void RaiseExtractionError(std::exception_ptr error);
