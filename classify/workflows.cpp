#include "classify/workflows.h"

#include <stdexcept>

// Placeholders until the workflows land.
void TrainClassifier(const std::string&, const std::string&) {
  throw std::runtime_error("training is not built yet");
}

void PredictData(const std::string&, const std::string&, const std::string&) {
  throw std::runtime_error("prediction is not built yet");
}

void LoadImages(const TFileList&, TDataSet*) {}
void ClearDataset(TDataSet*) {}
