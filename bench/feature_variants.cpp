// Variants of the extended feature set, each judged by the cost search's
// cross-validation on a training list, then trained once at the chosen cost
// and tested on a test list: the table behind the extended set's definition.
//
//   bench_feature_variants TRAIN_LIST TEST_LIST [THREADS]
//
// Prints one line a variant: dimension (bias column included), chosen C, the
// cross-validated mean precision there, the test precision and the final
// training's time. Every variant is built from the classic vector and the
// frame's intensities, with a constant column for the bias.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classifier/cross_validation/cost_search.h"
#include "classifier/liblinear/classifier.h"
#include "classifier/liblinear/training_problem.h"
#include "classifier/primal/compact_rows.h"
#include "extraction/feature_layout.h"
#include "bmp/bmp.h"
#include "extraction/image_features.h"
#include "labels/data_set/load_file_list.h"
#include "labels/reading/directory_prefix.h"

namespace {

// Each picture's classic vector and the intensities of the 32 x 32 frame the
// cells lie on (mirrored beyond the picture as the cells read it).
struct Vectors {
  std::vector<std::vector<float>> rows;
  std::vector<std::vector<double>> frames;
  std::vector<std::int32_t> labels;
};

Vectors Read(const TFileList& list) {
  Vectors read;
  BMP image;
  std::optional<ImageFeatures> extraction;
  for (const auto& [path, label] : list) {
    if (extraction) {
      extraction->ReadPicture(path, &image);
    } else {
      ReadWithinFrame(path, &image);
      extraction.emplace(image, ExtractionPath::kFastest);
    }
    read.rows.push_back(extraction->Compute(image));
    std::vector<double> frame;
    for (int i = 0; i < kFrameSide; ++i) {
      for (int j = 0; j < kFrameSide; ++j) frame.push_back(extraction->intensity()(i, j));
    }
    read.frames.push_back(frame);
    read.labels.push_back(label);
  }
  return read;
}

using Variant = std::function<void(const std::vector<float>& classic,
                                   const std::vector<double>& frame, std::vector<float>* out)>;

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

// The roots (at a common length, or as they are for 0), the frame's pixels
// from 0 to top (none for 0), then a bias column.
Variant Pixels(double length, double top, double bias) {
  return [=](const std::vector<float>& classic, const std::vector<double>& frame,
             std::vector<float>* out) {
    out->clear();
    AppendRoots(classic, length, out);
    for (int k = 0; top > 0 && k < kFrameSide * kFrameSide; ++k) {
      out->push_back(static_cast<float>(frame[k] * (top / 255)));
    }
    out->push_back(static_cast<float>(bias));
  };
}

// The frame's block means (block x block pixels each), from 0 to top.
void AppendBlocks(const std::vector<double>& frame, int block, double top,
                  std::vector<float>* out) {
  for (int a = 0; a < kFrameSide; a += block) {
    for (int b = 0; b < kFrameSide; b += block) {
      double sum = 0;
      for (int i = 0; i < block; ++i) {
        for (int j = 0; j < block; ++j) sum += frame[(a + i) * kFrameSide + b + j];
      }
      out->push_back(static_cast<float>(sum / (block * block) * (top / 255)));
    }
  }
}

// The same with the frame's pixels as 2 x 2 means (16 x 16), and with
// coarse_top > 0 also as 4 x 4 means (8 x 8) to coarse_top.
Variant HalfResolutionPixels(double length, double top, double bias, double coarse_top = 0) {
  return [=](const std::vector<float>& classic, const std::vector<double>& frame,
             std::vector<float>* out) {
    out->clear();
    AppendRoots(classic, length, out);
    AppendBlocks(frame, 2, top, out);
    if (coarse_top > 0) AppendBlocks(frame, 4, coarse_top, out);
    out->push_back(static_cast<float>(bias));
  };
}

Variant Classic() {
  return [](const std::vector<float>& classic, const std::vector<double>&,
            std::vector<float>* out) { *out = classic; };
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
  const Vectors train = Read(train_list);
  const Vectors test = Read(test_list);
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
      {"roots as they are, pixels 16x16 to 3.2", HalfResolutionPixels(0, 3.2, 32)},
      {"roots as they are, pixels 16x16 to 6.4", HalfResolutionPixels(0, 6.4, 32)},
      {"roots as they are, pixels 16x16 to 9.6", HalfResolutionPixels(0, 9.6, 32)},
      {"roots as they are, pixels 16x16 to 12.8", HalfResolutionPixels(0, 12.8, 32)},
      {"roots as they are, pixels to 4.8", Pixels(0, 4.8, 32)},
      {"+ 16x16 to 9.6 and 8x8 to 9.6", HalfResolutionPixels(0, 9.6, 32, 9.6)},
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
    make(train.rows[0], train.frames[0], &row);
    const std::size_t dimension = row.size();
    CompactRows compact(dimension);
    for (std::size_t i = 0; i < train.rows.size(); ++i) {
      make(train.rows[i], train.frames[i], &row);
      compact.Add(row, train.labels[i]);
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

    TrainingProblem problem(train.rows.size());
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
    for (std::size_t i = 0; i < test.rows.size(); ++i) {
      make(test.rows[i], test.frames[i], &row);
      right += predictor.Predict(row) == test.labels[i];
    }
    std::printf("%-30s %9zu %12.6g %9s %9.4f %10.1f\n", variants[v].first.c_str(), dimension, cost,
                chosen.c_str(), static_cast<double>(right) / test.rows.size(), seconds);
    std::fflush(stdout);
  }
  return 0;
}
