// Variants of the extended feature set, each judged by the cost search's
// cross-validation on a training list, then trained once at the chosen cost
// and tested on a test list: the table behind the extended set's definition.
//
//   bench_feature_variants TRAIN_LIST TEST_LIST [THREADS]
//
// Prints one line a variant: dimension (bias column included), chosen C, the
// cross-validated mean precision there, the test precision and the final
// training's time. Every variant is built from the classic vector and the
// frame's intensities (read back from the extended vector), with a constant
// column for the bias.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classifier/cross_validation/cost_search.h"
#include "classifier/liblinear/classifier.h"
#include "classifier/liblinear/training_problem.h"
#include "classifier/primal/compact_rows.h"
#include "extraction/sets/extended_features.h"
#include "extraction/sets/feature_set.h"
#include "extraction/stream/feature_stream.h"
#include "labels/data_set/load_file_list.h"
#include "labels/reading/directory_prefix.h"

namespace {

struct Vectors {
  std::vector<std::vector<float>> rows;
  std::vector<std::int32_t> labels;
};

Vectors Read(const TFileList& list, FeatureSet set) {
  Vectors read;
  StreamFeatures(
      list,
      [&read](const std::vector<float>& features, std::int32_t label) {
        read.rows.push_back(features);
        read.labels.push_back(label);
      },
      StreamWatchers(), set);
  return read;
}

using Variant = std::function<void(const std::vector<float>& classic,
                                   const std::vector<float>& extended, std::vector<float>* out)>;

// The classic values' roots, scaled when length > 0 to that length as one
// vector.
void AppendRoots(const std::vector<float>& classic, double length, std::vector<float>* out) {
  const std::size_t start = out->size();
  double squares = 0;
  for (float h : classic) {
    out->push_back(std::sqrt(h));
    squares += double{out->back()} * out->back();
  }
  if (length <= 0 || squares == 0) return;
  for (std::size_t k = start; k < out->size(); ++k) {
    (*out)[k] = static_cast<float>((*out)[k] * (length / std::sqrt(squares)));
  }
}

// The frame's intensity at element k of the frame, from the extended vector.
double Intensity(const std::vector<float>& extended, int k) {
  return extended[static_cast<std::size_t>(kFeatureCount + k)] / kPixelScale;
}

// The roots (at a common length, or as they are for 0), the frame's pixels
// from 0 to top (none for 0), then a bias column.
Variant Pixels(double length, double top, double bias) {
  return [=](const std::vector<float>& classic, const std::vector<float>& extended,
             std::vector<float>* out) {
    out->clear();
    AppendRoots(classic, length, out);
    for (int k = 0; top > 0 && k < kFramePixelCount; ++k) {
      out->push_back(static_cast<float>(Intensity(extended, k) * (top / 255)));
    }
    out->push_back(static_cast<float>(bias));
  };
}

// The same with the frame's pixels as 2 x 2 means (16 x 16).
Variant HalfResolutionPixels(double length, double top, double bias) {
  return [=](const std::vector<float>& classic, const std::vector<float>& extended,
             std::vector<float>* out) {
    out->clear();
    AppendRoots(classic, length, out);
    for (int i = 0; i < kFrameSide; i += 2) {
      for (int j = 0; j < kFrameSide; j += 2) {
        const double sum = (Intensity(extended, i * kFrameSide + j) +
                            Intensity(extended, i * kFrameSide + j + 1)) +
                           (Intensity(extended, (i + 1) * kFrameSide + j) +
                            Intensity(extended, (i + 1) * kFrameSide + j + 1));
        out->push_back(static_cast<float>(sum / 4 * (top / 255)));
      }
    }
    out->push_back(static_cast<float>(bias));
  };
}

Variant Classic() {
  return [](const std::vector<float>& classic, const std::vector<float>&, std::vector<float>* out) {
    *out = classic;
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " TRAIN_LIST TEST_LIST [THREADS]\n";
    return 2;
  }
  const int threads = argc > 3 ? std::atoi(argv[3]) : 2;
  const TFileList train_list = LoadDataSetList(argv[1], "train");
  const TFileList test_list = LoadDataSetList(argv[2], "predict");
  const Vectors train_classic = Read(train_list, FeatureSet::kClassic);
  const Vectors train_extended = Read(train_list, FeatureSet::kExtended);
  const Vectors test_classic = Read(test_list, FeatureSet::kClassic);
  const Vectors test_extended = Read(test_list, FeatureSet::kExtended);
  const std::size_t prefix = DirectoryPrefix(argv[1]).size();
  std::vector<std::string> names;
  for (const auto& entry : train_list) names.push_back(entry.first.substr(prefix));

  // Lengths and scales in pairs that weigh the blocks alike: roots at length
  // 8 with pixels to 0.64 is roots as they are (about 40 long) with pixels to
  // about 3.2.
  const std::vector<std::pair<std::string, Variant>> variants = {
      {"classic, as specified", Classic()},
      {"roots at length 8, bias 8", Pixels(8, 0, 8)},
      {"+ pixels 32x32 to 0.32", Pixels(8, 0.32, 8)},
      {"+ pixels 32x32 to 0.64", Pixels(8, 0.64, 8)},
      {"+ pixels 32x32 to 1.28", Pixels(8, 1.28, 8)},
      {"+ pixels 16x16 to 1.28", HalfResolutionPixels(8, 1.28, 8)},
      {"+ pixels 16x16 to 2.56", HalfResolutionPixels(8, 2.56, 8)},
      {"roots as they are, pixels to 1.6", Pixels(0, 1.6, 32)},
      {"roots as they are, pixels to 3.2", Pixels(0, 3.2, 32)},
      {"roots as they are, pixels to 6.4", Pixels(0, 6.4, 32)},
      {"roots as they are, bias 32", Pixels(0, 0, 32)},
  };
  const char* only = std::getenv("VARIANT");
  std::printf("%-30s %9s %12s %9s %9s %10s\n", "variant", "dimension", "C", "CV", "test",
              "train s");
  std::vector<float> row;
  for (std::size_t v = 0; v < variants.size(); ++v) {
    // VARIANT=3,7: only those.
    if (only != nullptr &&
        ("," + std::string(only) + ",").find("," + std::to_string(v) + ",") == std::string::npos) {
      continue;
    }
    const Variant& make = variants[v].second;
    make(train_classic.rows[0], train_extended.rows[0], &row);
    const std::size_t dimension = row.size();
    CompactRows compact(dimension);
    for (std::size_t i = 0; i < train_classic.rows.size(); ++i) {
      make(train_classic.rows[i], train_extended.rows[i], &row);
      compact.Add(row, train_classic.labels[i]);
    }
    CrossValidationSettings settings;
    settings.search_cost = true;
    settings.threads = threads;
    std::ostringstream table;
    std::ostringstream notes;
    const double cost = CrossValidate(compact, names, settings, table, notes);
    std::string chosen = table.str();
    chosen = chosen.substr(chosen.rfind("mean precision ") + 15, 6);
    std::cerr << table.str();

    TrainingProblem problem(train_classic.rows.size());
    compact.MoveOut([&problem](const std::vector<float>& features, std::int32_t label) {
      problem.Add(features, label);
    });
    TClassifierParams params;
    params.C = cost;
    TModel model;
    const auto start = std::chrono::steady_clock::now();
    TClassifier(params).Train(problem, &model);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    VectorPredictor predictor(model, static_cast<int>(dimension));
    std::size_t right = 0;
    for (std::size_t i = 0; i < test_classic.rows.size(); ++i) {
      make(test_classic.rows[i], test_extended.rows[i], &row);
      right += predictor.Predict(row) == test_classic.labels[i];
    }
    std::printf("%-30s %9zu %12.6g %9s %9.4f %10.1f\n", variants[v].first.c_str(), dimension, cost,
                chosen.c_str(), static_cast<double>(right) / test_classic.rows.size(), seconds);
    std::fflush(stdout);
  }
  return 0;
}
