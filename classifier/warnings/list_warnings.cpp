/*
 * Builds one-line warnings about a picture list that suits its model or its cross-validation
 * badly. Each function works on its arguments alone and returns an empty string when its test
 * finds nothing to report.
 */
#include "classifier/warnings/list_warnings.h"

#include <algorithm>
#include <map>

#include "classifier/model/model_labels.h"
#include "messages/quoted_path.h"

std::string ForeignModelWarning(const TModel& model, const std::string& model_path,
                                const std::vector<std::int32_t>& list_labels,
                                const std::string& list_path) {
  std::vector<int> known = ModelLabels(model);
  if (known.empty()) return {};
  // The binary search below needs ascending order. One shared label is enough to stay silent.
  std::sort(known.begin(), known.end());
  for (const std::int32_t label : list_labels) {
    if (std::binary_search(known.begin(), known.end(), label)) return {};
  }
  return "Warning: none of the labels in the list file " + QuotedPath(list_path) +
         " is among the " + std::to_string(known.size()) + " labels of the model file " +
         QuotedPath(model_path) + "; the model seems made for other data.";
}

std::string ManyClassesWarning(std::size_t classes, std::size_t pictures,
                               const std::string& list_path) {
  // Exactly one class for two pictures still passes: 10 pictures may have 5 classes, while 6 bring
  // the warning.
  if (2 * classes <= pictures) return {};
  return "Warning: the list file " + QuotedPath(list_path) + " has " + std::to_string(classes) +
         " different labels for " + std::to_string(pictures) +
         " images; so many classes are unlikely to be meant.";
}

std::string SmallClassesWarning(const std::vector<std::int32_t>& labels, int folds,
                                const std::string& list_path) {
  // The map gives ascending labels and holds only those that occur, so every count is at least 1.
  std::map<std::int32_t, std::size_t> counts;
  for (const std::int32_t label : labels) ++counts[label];
  constexpr std::size_t kNamed = 5;
  std::size_t small = 0;
  std::string named;
  for (const auto& [label, count] : counts) {
    if (count >= static_cast<std::size_t>(folds)) continue;
    // Counting goes on past the fifth small class although naming stops: with seven, the text says
    // 7, names the five lowest labels and ends in an ellipsis.
    if (++small > kNamed) continue;
    named += std::string(small > 1 ? ", " : "") + "label " + std::to_string(label) + ": " +
             std::to_string(count) + (count == 1 ? " image" : " images");
  }
  if (small == 0) return {};
  if (small > kNamed) named += ", ...";
  return "Warning: in the list file " + QuotedPath(list_path) + ", " + std::to_string(small) +
         (small == 1 ? " class has" : " classes have") + " fewer images than the " +
         std::to_string(folds) + " folds (" + named +
         "); their precision is measured on few images.";
}
