#pragma once
// The training objective that a model file reaches on a data set list,
// computed from the weights in the file (read as text, by its own rules) and
// the list's feature vectors: the sum over the model's classifiers of
//   w.w / 2 + C sum_i max(0, 1 - y_i w.x_i)^2
// (y_i = +1 for the classifier's class, -1 for the others; one classifier for
// the first of two classes). A model of the extended set's length is measured
// on that set's vectors, each with the model's bias as its last feature.

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "extraction/stream/feature_stream.h"
#include "labels/data_set/load_file_list.h"

namespace objective_test {

struct ModelText {
  std::vector<long> labels;
  long features = 0;
  double bias = -1;
  std::vector<double> w;  // features x classifiers, row after row
};

// False when the file is not a model file.
inline bool ReadModelText(const std::string& path, ModelText* text) {
  std::ifstream in(path);
  std::string key;
  while (in >> key && key != "w") {
    if (key == "nr_class") {
      long classes = 0;
      in >> classes;
      text->labels.resize(static_cast<std::size_t>(classes > 0 ? classes : 0));
    } else if (key == "label") {
      for (long& label : text->labels) in >> label;
    } else if (key == "nr_feature") {
      in >> text->features;
    } else if (key == "bias") {
      in >> text->bias;
    } else {
      std::string ignored;
      in >> ignored;
    }
  }
  double value;
  while (in >> value) text->w.push_back(value);
  const std::size_t classifiers = text->labels.size() == 2 ? 1 : text->labels.size();
  const std::size_t rows = static_cast<std::size_t>(text->features) + (text->bias >= 0 ? 1 : 0);
  return key == "w" && !text->labels.empty() && text->features > 0 &&
         text->w.size() == rows * classifiers;
}

// Each classifier's objective, in the model's order; empty when the model
// file cannot be read. weights: each class's cost weight (none: 1), applied
// as LIBLINEAR applies them: to a classifier's own class, and with two
// classes to each.
inline std::vector<double> ClassifierObjectives(const std::string& list_path,
                                                const std::string& model_path, double C,
                                                const std::map<long, double>& weights = {}) {
  ModelText model;
  if (!ReadModelText(model_path, &model)) return {};
  const std::size_t classifiers = model.labels.size() == 2 ? 1 : model.labels.size();
  const std::size_t n = static_cast<std::size_t>(model.features) + (model.bias >= 0 ? 1 : 0);
  const FeatureSet set = FeatureSetOfModel(static_cast<int>(model.features));
  std::vector<double> loss(classifiers, 0.0);
  std::vector<float> row;
  const TFileList list = LoadDataSetList(list_path, "measure");
  std::ostringstream ignored;  // the pictures' lines
  std::streambuf* previous = std::cout.rdbuf(ignored.rdbuf());
  StreamFeatures(
      list,
      [&](const std::vector<float>& features, std::int32_t label) {
        row = features;
        if (model.bias >= 0) row.push_back(static_cast<float>(model.bias));
        const std::vector<float>& x = row;
        for (std::size_t k = 0; k < classifiers; ++k) {
          double wx = 0;
          for (std::size_t j = 0; j < n && j < x.size(); ++j)
            wx += model.w[j * classifiers + k] * x[j];
          const double y = label == model.labels[k] ? 1.0 : -1.0;
          const double slack = 1 - y * wx;
          const long side = y > 0 ? model.labels[k] : classifiers == 1 ? model.labels[1] : 0;
          const auto weight = weights.find(side);
          const double r = y < 0 && classifiers != 1 ? 1.0
                           : weight == weights.end() ? 1.0
                                                     : weight->second;
          if (slack > 0) loss[k] += r * slack * slack;
        }
      },
      StreamWatchers(), set);
  std::cout.rdbuf(previous);
  std::vector<double> objectives;
  for (std::size_t k = 0; k < classifiers; ++k) {
    double ww = 0;
    for (std::size_t j = 0; j < n; ++j) {
      ww += model.w[j * classifiers + k] * model.w[j * classifiers + k];
    }
    objectives.push_back(0.5 * ww + C * loss[k]);
  }
  return objectives;
}

inline double ModelObjective(const std::string& list_path, const std::string& model_path,
                             double C = 0.01, const std::map<long, double>& weights = {}) {
  double total = 0;
  for (double objective : ClassifierObjectives(list_path, model_path, C, weights)) {
    total += objective;
  }
  return total;
}

}  // namespace objective_test
