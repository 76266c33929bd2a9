/*
 * Loads the ground truth first, then the predictions, and returns the verdict of TestLabels, which
 * prints to standard output.
 */
#include "evaluate/workflow.h"

#include "evaluate/test_labels.h"
#include "labels/pairing/label_map.h"

bool EvaluatePredictions(const std::string& ground_truth_path,
                         const std::string& predictions_path) {
  TLabelMap ground_truth;
  TLabelMap predicted;
  LoadLabels(ground_truth_path, &ground_truth);
  LoadLabels(predictions_path, &predicted);
  return TestLabels(ground_truth, predicted);
}
