// Loads arbitrary bytes as a model file; whatever loads must equal what
// LIBLINEAR's own loader makes of the same bytes, predict without fault on
// vectors of its feature count, and survive a save and reload.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <linear.h>

#include "classifier/liblinear/classifier.h"
#include "classifier/model/model.h"
#include "tests/support/same_model.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FolderForTheRun() + "model.txt";
  if (!WriteBytes(path, data, size)) return 0;
  TModel model;
  model.Load(path);
  if (model.get() == nullptr) return 0;
  struct model* reference = load_model(path.c_str());
  if (reference == nullptr || !ModelDifference(*model.get(), *reference).empty()) std::abort();
  free_and_destroy_model(&reference);

  const int features = get_nr_feature(model.get());
  if (features < 1 || features > 1 << 16) return 0;
  TFeatures samples;
  for (int s = 0; s < 3; ++s) {
    std::vector<float> vector(static_cast<std::size_t>(features), 0.0f);
    for (int j = s; j < features; j += 3)
      vector[static_cast<std::size_t>(j)] = 0.25f * static_cast<float>(j % 7);
    samples.emplace_back(std::move(vector), 0);
  }
  std::vector<std::int32_t> labels;
  try {
    TClassifier(TClassifierParams{}).Predict(samples, model, &labels);
  } catch (const std::runtime_error&) {
    return 0;  // a refusal (say, a regression model) is a sound answer
  }
  if (labels.size() != samples.size()) std::abort();

  model.Save(path);
  TModel reloaded;
  reloaded.Load(path);
  if (reloaded.get() == nullptr) std::abort();
  return 0;
}
