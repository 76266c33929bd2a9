#pragma once

#include "extraction/data_set.h"

// Appends one (7616-float vector, label) entry per image, in order; an empty
// list appends nothing. The first image's size is the working size for all
// of them, and only first images of 16 to 32 pixels a side succeed. Errors
// print their lines on standard output and are raised again: a std::string
// payload for text errors, a std::exception otherwise.
void ExtractFeatures(const TDataSet& data_set, TFeatures* features);
