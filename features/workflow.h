#pragma once
// What features does: checks where the vectors go, reads the list, and
// writes one LIBLINEAR line per picture.

#include <optional>
#include <string>

#include "extraction/sets/feature_set.h"

// Writes the vectors of the list at data_set_path to output_path, replacing
// that file only once every line is written, or to standard output when
// there is none. Returns the program's status; a refusal or a failed write
// has been reported on standard error.
int ExportFeatureVectors(const std::string& data_set_path,
                         const std::optional<std::string>& output_path,
                         FeatureSet set = FeatureSet::kClassic);
