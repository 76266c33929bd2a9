// Reading a 10-class model of 7616 features (1.7 MB of text, as classify
// saves one) through ReadModelFile, against LIBLINEAR's load_model of the
// same file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linear.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "classifier/model/model_file_reader.h"

namespace {

// The model file in a fresh temporary folder, removed afterwards: weights of
// the sizes and signs a trained model has.
class ModelFile {
 public:
  ModelFile() {
    char folder[] = "/tmp/model_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    path_ = folder_ + "/model.txt";
    constexpr int kClasses = 10;
    constexpr int kFeatures = 7616;
    int labels[kClasses];
    for (int i = 0; i < kClasses; ++i) labels[i] = i;
    static double weights[kFeatures * kClasses];
    std::mt19937_64 random(7);
    std::normal_distribution<double> spread(0.0, 0.003);
    for (double& weight : weights) weight = spread(random);
    model made{};
    made.param.solver_type = L2R_L2LOSS_SVC_DUAL;
    made.nr_class = kClasses;
    made.nr_feature = kFeatures;
    made.bias = -1;
    made.label = labels;
    made.w = weights;
    if (save_model(path_.c_str(), &made) != 0) path_.clear();
  }
  ~ModelFile() {
    if (!path_.empty()) std::remove(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

const ModelFile& TheModel() {
  static const ModelFile file;
  return file;
}

void BM_ReadModelFile(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = open(TheModel().path().c_str(), O_RDONLY | O_CLOEXEC);
    model* read = ReadModelFile(fd);
    close(fd);
    if (read == nullptr) state.SkipWithError("the model was refused");
    free_and_destroy_model(&read);
  }
}
BENCHMARK(BM_ReadModelFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadModel(benchmark::State& state) {
  for (auto _ : state) {
    model* loaded = load_model(TheModel().path().c_str());
    if (loaded == nullptr) state.SkipWithError("the model was refused");
    free_and_destroy_model(&loaded);
  }
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
