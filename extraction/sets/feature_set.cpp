/*
 * Maps a feature set to its vector length, training bias and name, and back from a name or a
 * model's feature count. The functions keep no state, and those taking a set treat anything but
 * kExtended as classic.
 */
#include "extraction/sets/feature_set.h"

int FeatureCount(FeatureSet set) {
  return set == FeatureSet::kExtended ? kExtendedFeatureCount : kFeatureCount;
}

double TrainingBias(FeatureSet set) {
  return set == FeatureSet::kExtended ? kExtendedBias : -1.0;
}

const std::vector<float>& TrainingRow(FeatureSet set, const std::vector<float>& features,
                                      std::vector<float>* scratch) {
  const double bias = TrainingBias(set);
  // The caller's own vector comes back uncopied and scratch stays untouched, so the result is
  // valid only while features is.
  if (bias < 0) return features;
  scratch->assign(features.begin(), features.end());
  scratch->push_back(static_cast<float>(bias));
  return *scratch;
}

const char* FeatureSetName(FeatureSet set) {
  return set == FeatureSet::kExtended ? "extended" : "classic";
}

bool FeatureSetNamed(const std::string& name, FeatureSet* set) {
  for (FeatureSet candidate : {FeatureSet::kClassic, FeatureSet::kExtended}) {
    if (name == FeatureSetName(candidate)) {
      *set = candidate;
      return true;
    }
  }
  return false;
}

FeatureSet FeatureSetOfModel(int nr_feature) {
  return nr_feature == kExtendedFeatureCount ? FeatureSet::kExtended : FeatureSet::kClassic;
}
