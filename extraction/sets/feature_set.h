#pragma once
// The two feature sets a user can choose between: what each vector holds,
// how long it is, and how a model file tells which one it was trained on.
//
// classic: the kFeatureCount cell histograms of feature_layout.h.
// extended: kExtendedFeatureCount values (extended_features.h): the roots of
//   the cells' histograms of summed gradient lengths, scaled as one vector,
//   then the intensities of the kFrameSide x kFrameSide frame in blocks; its
//   models carry a bias term of kExtendedBias.
//
// A model names its set by its feature count alone: kFeatureCount is the
// classic set, kExtendedFeatureCount the extended one (whatever its bias).

#include <string>
#include <vector>

#include "extraction/feature_layout.h"
#include "extraction/sets/extended_features.h"

enum class FeatureSet {
  kClassic,
  kExtended,
};

constexpr int kExtendedFeatureCount = kFeatureCount + kPixelCount;  // 7872

// The bias term of the extended set's models, LIBLINEAR's "bias" (-1: none):
// near the length of the histograms' roots (kHistogramLength), so that the
// intercept weighs about as much as they do.
constexpr double kExtendedBias = 8;

// The vectors' length.
int FeatureCount(FeatureSet set);

// The bias a model of the set is trained with; below 0 for none.
double TrainingBias(FeatureSet set);

// The vector as a training row: itself, or for a set with a bias term the
// vector with that bias appended, written into *scratch (LIBLINEAR's bias
// feature, the last of the row).
const std::vector<float>& TrainingRow(FeatureSet set, const std::vector<float>& features,
                                      std::vector<float>* scratch);

// "classic" or "extended".
const char* FeatureSetName(FeatureSet set);

// The set of that name; false, leaving *set alone, for any other text.
bool FeatureSetNamed(const std::string& name, FeatureSet* set);

// The set whose vectors a model of nr_feature features takes: the extended
// set for its length, the classic one otherwise (a model of another length
// is then refused as one made for other vectors).
FeatureSet FeatureSetOfModel(int nr_feature);
