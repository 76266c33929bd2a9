// ExtractFeatures per image, on lists of in-memory pictures of one size.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bmp/bmp.h"
#include "extraction/extract_features.h"
#include "extraction/image_features.h"

namespace {

constexpr int kImagesPerList = 256;

// Smooth shapes plus noise, so that directions spread over all bins.
std::vector<std::unique_ptr<BMP>> MakePictures(int side) {
  std::mt19937 random(side);
  std::uniform_int_distribution<int> noise(0, 40);
  std::vector<std::unique_ptr<BMP>> pictures;
  for (int n = 0; n < kImagesPerList; ++n) {
    auto picture = std::make_unique<BMP>();
    picture->SetSize(side, side);
    for (int x = 0; x < side; ++x) {
      for (int y = 0; y < side; ++y) {
        const int dx = x - side / 2 + n % 5;
        const int dy = y - side / 2 + n % 7;
        const int base = (dx * dx + dy * dy) < side * side / 8 ? 180 : 40;
        const auto level = static_cast<std::uint8_t>(base + noise(random));
        picture->SetPixel(x, y,
                          RGBApixel{level, static_cast<std::uint8_t>(level / 2),
                                    static_cast<std::uint8_t>(255 - level), 0});
      }
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

void BM_ExtractFeatures(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto pictures = MakePictures(side);
  TDataSet data_set;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    data_set.emplace_back(pictures[n].get(), static_cast<std::int32_t>(n % 10));
  }
  for (auto _ : state) {
    TFeatures features;
    ExtractFeatures(data_set, &features);
    benchmark::DoNotOptimize(features.data());
  }
  // Time per image: 1 / items_per_second (CPU time).
  state.SetItemsProcessed(state.iterations() * kImagesPerList);
}

void BM_ExtractFeaturesWarm(benchmark::State& state) {
  // Keeps freed memory in the process, so each list's copies land on pages
  // the previous list already touched: the extraction without the kernel's
  // cost of fresh pages.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  BM_ExtractFeatures(state);
}

// One buffer reused for every image, as the streaming workflows run it: the
// extraction alone, no copies.
void ImageFeaturesOf(benchmark::State& state, FeatureSet set) {
  const int side = static_cast<int>(state.range(0));
  const auto pictures = MakePictures(side);
  ImageFeatures extraction(*pictures.front(), ExtractionPath::kFastest, set);
  for (auto _ : state) {
    for (const auto& picture : pictures) {
      benchmark::DoNotOptimize(extraction.Compute(*picture).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kImagesPerList);
}

void BM_ImageFeatures(benchmark::State& state) {
  ImageFeaturesOf(state, FeatureSet::kClassic);
}

// The extended set: the classic vector, then what is derived from it.
void BM_ImageFeaturesExtended(benchmark::State& state) {
  ImageFeaturesOf(state, FeatureSet::kExtended);
}

}  // namespace

// Fresh output memory for every list, as a run of the program gets.
BENCHMARK(BM_ExtractFeatures)->Arg(16)->Arg(28)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractFeaturesWarm)->Arg(16)->Arg(28)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageFeatures)->Arg(16)->Arg(28)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageFeaturesExtended)->Arg(16)->Arg(28)->Arg(32)->Unit(benchmark::kMillisecond);
