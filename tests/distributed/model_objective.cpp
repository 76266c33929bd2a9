// Prints the training objective that a model file reaches on a data set
// list (model_objective.h), per classifier and summed. With
// --balance_classes each class's cost is weighted as classify
// --balance_classes weighs it, from the list's labels.
//
//   model_objective LIST MODEL [C [--balance_classes]]     (C: 0.01)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "classifier/weights/class_weights.h"
#include "labels/data_set/load_file_list.h"
#include "tests/distributed/model_objective.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--balance_classes") != 0)) {
    std::cerr << "usage: model_objective LIST MODEL [C [--balance_classes]]\n";
    return 2;
  }
  const double C = argc > 3 ? std::strtod(argv[3], nullptr) : 0.01;
  std::map<long, double> weights;
  if (argc == 5) {
    std::vector<std::int32_t> labels;
    for (const auto& entry : LoadDataSetList(argv[1], "measure")) labels.push_back(entry.second);
    const ClassWeights balancing = BalancingWeights(labels);
    for (std::size_t k = 0; k < balancing.labels.size(); ++k) {
      weights[balancing.labels[k]] = balancing.weights[k];
    }
  }
  const std::vector<double> objectives =
      objective_test::ClassifierObjectives(argv[1], argv[2], C, weights);
  if (objectives.empty()) {
    std::cerr << "not a model file without a bias term: " << argv[2] << "\n";
    return 1;
  }
  double total = 0;
  for (std::size_t k = 0; k < objectives.size(); ++k) {
    std::printf("classifier %zu: %.10g\n", k + 1, objectives[k]);
    total += objectives[k];
  }
  std::printf("objective %.10g\n", total);
  return 0;
}
