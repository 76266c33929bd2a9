// LIBLINEAR's train() alone on a features export: the reference a classify
// training is timed against. Reads the LIBLINEAR text file (each value read
// back as a 32-bit float, as classify holds it, so that the model is the
// same bytes), then times one call of train() with classify's settings and
// saves the model.
//   bench_train_export FILE.svm MODEL [C]
// Prints the seconds inside train() on standard error; LIBLINEAR's own lines
// go to standard output.

#include <linear.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " FILE.svm MODEL [C]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<double> labels;
  std::vector<std::vector<feature_node>> rows;
  int features = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double label = 0;
    fields >> label;
    labels.push_back(label);
    rows.emplace_back();
    std::string entry;
    while (fields >> entry) {
      const std::size_t colon = entry.find(':');
      const int index = std::atoi(entry.substr(0, colon).c_str());
      const float value = std::strtof(entry.c_str() + colon + 1, nullptr);
      rows.back().push_back(feature_node{index, static_cast<double>(value)});
      if (index > features) features = index;
    }
    rows.back().push_back(feature_node{-1, 0.0});
  }
  std::vector<feature_node*> x;
  for (auto& row : rows) x.push_back(row.data());
  problem prob{};
  prob.l = static_cast<int>(labels.size());
  prob.n = features;
  prob.y = labels.data();
  prob.x = x.data();
  prob.bias = -1;
  parameter param{};
  param.solver_type = L2R_L2LOSS_SVC_DUAL;
  param.C = argc > 3 ? std::atof(argv[3]) : 0.01;
  param.eps = 0.0001;
  const auto start = std::chrono::steady_clock::now();
  model* trained = train(&prob, &param);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "train() %.3f s\n", seconds);
  const int saved = save_model(argv[2], trained);
  free_and_destroy_model(&trained);
  return saved == 0 ? 0 : 1;
}
