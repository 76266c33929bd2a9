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
#include "extraction/cells/cell_histograms.h"
#include "extraction/cells/squares.h"
#include "extraction/gradients/sobel.h"
#include "extraction/image_features.h"
#include "labels/data_set/load_file_list.h"
#include "labels/reading/directory_prefix.h"

namespace {

// Each picture's classic vector and the intensities of the 32 x 32 frame the
// cells lie on (mirrored beyond the picture as the cells read it).
struct Vectors {
  std::vector<std::vector<float>> rows;
  std::vector<std::vector<double>> frames;
  // Each cell's bins as sums of its pixels' gradient lengths (the lengths of
  // the truncated responses, as the classic bins' squares), in double.
  std::vector<std::vector<float>> sums;
  std::vector<std::int32_t> labels;
};

// The cells' bins as sums of the gradient lengths of their pixels.
std::vector<float> SummedBins(const Matrix<double>& intensity, const CellPixels& pixels) {
  Matrix<double> gx(intensity.n_rows, intensity.n_cols);
  Matrix<double> gy(intensity.n_rows, intensity.n_cols);
  Sobel_x(intensity, gx);
  Sobel_y(intensity, gy);
  const int count = intensity.n_rows * intensity.n_cols;
  std::vector<double> length(count);
  std::vector<int> bin(count);
  for (int p = 0; p < count; ++p) {
    const double x = static_cast<std::int32_t>(gx.data[p]);
    const double y = static_cast<std::int32_t>(gy.data[p]);
    length[p] = std::sqrt(x * x + y * y);
    bin[p] = OrientationBin(gx.data[p], gy.data[p]);
  }
  std::vector<float> sums(kFeatureCount, 0.0f);
  std::size_t q = 0;
  std::size_t k = 0;
  for (const CellRun& run : pixels.runs) {
    for (std::size_t c = 0; c < run.cells; ++c, ++k) {
      double bins[kBinCount] = {};
      for (int i = 0; i < run.pixels_per_cell; ++i, ++q) {
        bins[bin[pixels.offsets[q]]] += length[pixels.offsets[q]];
      }
      for (int b = 0; b < kBinCount; ++b) sums[k * kBinCount + b] = static_cast<float>(bins[b]);
    }
  }
  return sums;
}

Vectors Read(const TFileList& list) {
  Vectors read;
  BMP image;
  std::optional<ImageFeatures> extraction;
  std::vector<Squares> cells;
  InitializeSquares(cells);
  CellPixels pixels;
  for (const auto& [path, label] : list) {
    if (extraction) {
      extraction->ReadPicture(path, &image);
    } else {
      ReadWithinFrame(path, &image);
      extraction.emplace(image, ExtractionPath::kFastest);
      ResolveCellPixels(cells, extraction->rows(), extraction->cols(), &pixels);
    }
    read.rows.push_back(extraction->Compute(image));
    read.sums.push_back(SummedBins(extraction->intensity(), pixels));
    std::vector<double> frame;
    for (int i = 0; i < kFrameSide; ++i) {
      for (int j = 0; j < kFrameSide; ++j) frame.push_back(extraction->intensity()(i, j));
    }
    read.frames.push_back(frame);
    read.labels.push_back(label);
  }
  return read;
}

using Variant =
    std::function<void(const std::vector<float>& classic, const std::vector<float>& sums,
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
  return [=](const std::vector<float>& classic, const std::vector<float>&,
             const std::vector<double>& frame, std::vector<float>* out) {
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
  return [=](const std::vector<float>& classic, const std::vector<float>&,
             const std::vector<double>& frame, std::vector<float>* out) {
    out->clear();
    AppendRoots(classic, length, out);
    AppendBlocks(frame, 2, top, out);
    if (coarse_top > 0) AppendBlocks(frame, 4, coarse_top, out);
    out->push_back(static_cast<float>(bias));
  };
}

Variant Classic() {
  return [](const std::vector<float>& classic, const std::vector<float>&,
            const std::vector<double>&, std::vector<float>* out) { *out = classic; };
}

// How the summed bins are shaped before they are scaled as one vector.
enum class SumShape {
  kPlain,          // the sums as they are
  kRoots,          // their square roots
  kCellUnit,       // each cell scaled to length 1
  kCellUnitRoots,  // each cell scaled to length 1, then the roots
};

// The summed bins, shaped, then scaled as one vector to length (when it is
// above 0; below 0, multiplied by -length instead), the frame's 2 x 2 block
// means to top, then a bias column.
Variant Sums(SumShape shape, double length, double top, double bias) {
  return [=](const std::vector<float>&, const std::vector<float>& sums,
             const std::vector<double>& frame, std::vector<float>* out) {
    out->clear();
    for (int k = 0; k < kCellCount; ++k) {
      double squares = 0;
      for (int b = 0; b < kBinCount; ++b)
        squares += double{sums[k * kBinCount + b]} * sums[k * kBinCount + b];
      const double norm = squares > 0 ? std::sqrt(squares) : 1;
      for (int b = 0; b < kBinCount; ++b) {
        double v = sums[k * kBinCount + b];
        if (shape == SumShape::kCellUnit || shape == SumShape::kCellUnitRoots) v /= norm;
        if (shape == SumShape::kRoots || shape == SumShape::kCellUnitRoots) v = std::sqrt(v);
        out->push_back(static_cast<float>(v));
      }
    }
    if (length < 0) {
      for (float& v : *out) v = static_cast<float>(v * -length);
    } else if (length > 0) {
      double squares = 0;
      for (float v : *out) squares += double{v} * v;
      if (squares > 0) {
        for (float& v : *out) v = static_cast<float>(v * (length / std::sqrt(squares)));
      }
    }
    if (top > 0) AppendBlocks(frame, 2, top, out);
    if (top < 0) AppendBlocks(frame, 1, -top, out);
    out->push_back(static_cast<float>(bias));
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
  const Vectors train = Read(train_list);
  const Vectors test = Read(test_list);
  const std::size_t prefix = DirectoryPrefix(argv[1]).size();
  std::vector<std::string> names;
  for (const auto& entry : train_list) names.push_back(entry.first.substr(prefix));

  // Lengths and scales in pairs that weigh the blocks alike: roots at length
  // 8 with pixels to 0.64 is roots as they are (about 40 long) with pixels to
  // about 3.2.
  // The mean length of the summed bins' roots over the training list: a fixed
  // factor that brings it to 40.
  double mean_root_length = 0;
  for (const std::vector<float>& sums : train.sums) {
    double total = 0;
    for (float s : sums) total += s;
    mean_root_length += std::sqrt(total) / train.sums.size();
  }
  const double fixed = -40 / mean_root_length;
  std::cerr << "mean length of the summed bins' roots " << mean_root_length << "\n";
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
      {"sums at 40, 16x16 to 9.6", Sums(SumShape::kPlain, 40, 9.6, 32)},
      {"sum roots at 40, 16x16 to 9.6", Sums(SumShape::kRoots, 40, 9.6, 32)},
      {"sums cell unit, 16x16 to 9.6", Sums(SumShape::kCellUnit, 0, 9.6, 32)},
      {"sums cell unit roots, 16x16 to 9.6", Sums(SumShape::kCellUnitRoots, 0, 9.6, 32)},
      {"sums at 40, no pixels", Sums(SumShape::kPlain, 40, 0, 32)},
      {"sum roots at 40, no pixels", Sums(SumShape::kRoots, 40, 0, 32)},
      {"sum roots at 40, 16x16 to 6.4", Sums(SumShape::kRoots, 40, 6.4, 32)},
      {"sum roots at 40, 16x16 to 12.8", Sums(SumShape::kRoots, 40, 12.8, 32)},
      {"sum roots fixed to 40 on average, 16x16 to 9.6", Sums(SumShape::kRoots, fixed, 9.6, 32)},
      {"sum roots at 40, 32x32 to 4.8", Sums(SumShape::kRoots, 40, -4.8, 32)},
      {"sum roots at 40, 16x16 to 4.8", Sums(SumShape::kRoots, 40, 4.8, 32)},
      {"sum roots at 40, 16x16 to 3.2", Sums(SumShape::kRoots, 40, 3.2, 32)},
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
    make(train.rows[0], train.sums[0], train.frames[0], &row);
    const std::size_t dimension = row.size();
    CompactRows compact(dimension);
    for (std::size_t i = 0; i < train.rows.size(); ++i) {
      make(train.rows[i], train.sums[i], train.frames[i], &row);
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
      make(test.rows[i], test.sums[i], test.frames[i], &row);
      right += predictor.Predict(row) == test.labels[i];
    }
    std::printf("%-30s %9zu %12.6g %9s %9.4f %10.1f\n", variants[v].first.c_str(), dimension, cost,
                chosen.c_str(), static_cast<double>(right) / test.rows.size(), seconds);
    std::fflush(stdout);
  }
  return 0;
}
