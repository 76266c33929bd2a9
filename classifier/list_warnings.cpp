/*
 * Builds the warning texts for a list file that fits the model or its own size badly; an empty
 * string means there is nothing to warn about.
 */
#include "classifier/list_warnings.h"

#include <algorithm>

#include "classifier/model/model_labels.h"
#include "messages/quoted_path.h"

std::string ForeignModelWarning(const TModel& model, const std::string& model_path,
                                const std::vector<std::int32_t>& list_labels,
                                const std::string& list_path) {
  std::vector<int> known = ModelLabels(model);
  // Without known labels there is nothing to compare, so no warning is given.
  if (known.empty()) return {};
  // binary_search below needs sorted labels.
  std::sort(known.begin(), known.end());
  // One shared label is enough to stay silent; an empty list shares none and gets the warning.
  for (const std::int32_t label : list_labels) {
    if (std::binary_search(known.begin(), known.end(), label)) return {};
  }
  return "Warning: none of the labels in the list file " + QuotedPath(list_path) +
         " is among the " + std::to_string(known.size()) + " labels of the model file " +
         QuotedPath(model_path) + "; the model seems made for other data.";
}

std::string ManyClassesWarning(std::size_t classes, std::size_t pictures,
                               const std::string& list_path) {
  // Warns once classes exceed half the pictures: for 10 pictures, 5 classes pass and 6 do not.
  if (2 * classes <= pictures) return {};
  return "Warning: the list file " + QuotedPath(list_path) + " has " + std::to_string(classes) +
         " different labels for " + std::to_string(pictures) +
         " images; so many classes are unlikely to be meant.";
}
