/*
 * Joins the paths of a list with labels from a separate vector, index by index, and writes them as
 * a label list. The sizes are compared first, so the write is reached only with one label for each
 * path.
 */
#include "labels/data_set/save_predictions.h"

#include "labels/data_set/write_label_list.h"
#include "output/output_error.h"

bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path, std::string* error) {
  // Checked in every build: a mismatch would pair paths with wrong labels.
  if (file_list.size() != labels.size()) {
    return FalseWithMessage("file_list.size() == labels.size() does not hold (" +
                                std::to_string(file_list.size()) + " paths, " +
                                std::to_string(labels.size()) + " labels); nothing is written",
                            error);
  }
  // A new list, since file_list carries labels of its own, which must not reach the file.
  TFileList predicted;
  predicted.reserve(file_list.size());
  for (std::size_t i = 0; i < file_list.size(); ++i) {
    predicted.emplace_back(file_list[i].first, labels[i]);
  }
  std::string reason;
  // The right side runs only after a failed write, when reason has been filled in.
  return WriteLabelList(predicted, path, &reason) ||
         FalseWithMessage("cannot write the predictions file " + reason, error);
}
