// Prints the training objective that a model file reaches on a data set
// list (model_objective.h), per classifier and summed.
//
//   model_objective LIST MODEL [C]     (C: 0.01)

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tests/distributed/model_objective.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: model_objective LIST MODEL [C]\n";
    return 2;
  }
  const double C = argc > 3 ? std::strtod(argv[3], nullptr) : 0.01;
  const std::vector<double> objectives = objective_test::ClassifierObjectives(argv[1], argv[2], C);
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
