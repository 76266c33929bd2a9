#include "extraction/cells/histogram.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "extraction/feature_layout.h"

int BinOf(double theta, int bin_count) {
  const double w = M_PI / bin_count;
  const double c = theta / w;
  const int half = bin_count / 2;
  int d;
  if (c >= 0) {
    d = (static_cast<std::int32_t>(std::floor(c)) + 1) / 2;
    if (d >= half) d = -half;
  } else {
    d = (static_cast<std::int32_t>(std::ceil(c)) - 1) / 2;
  }
  return half + d;
}

void Histogram(const Matrix<double>& magnitude, const Matrix<double>& direction,
               const std::vector<Squares>& cells, int bin_count, std::vector<float>& buffer) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Squares& cell = cells[k];
    for (int i = cell.first_row; i <= cell.last_row; ++i) {
      for (int j = cell.first_col; j <= cell.last_col; ++j) {
        const double theta = direction(i, j, 0);
        const double v = magnitude(i, j, 0);
        // at(): a bin_count the rule does not fit must not write past the buffer.
        buffer.at(k * static_cast<std::size_t>(bin_count) + BinOf(theta, bin_count)) =
            static_cast<float>(std::fabs(v));
      }
    }
  }
  Normalize_Histogram(bin_count, buffer);
}

namespace {

// Divides the group by the root of sum, its squares added in bin order. The
// root is zero only when every value is (it is at least the largest value):
// those zeros are kept rather than made NaNs.
template <typename GroupSize>
void ScaleGroup(GroupSize group_size, float* values, double sum) {
  const std::size_t group = group_size;
  const float norm = static_cast<float>(std::sqrt(sum));
  if (norm == 0) return;
  for (std::size_t b = 0; b < group; ++b) values[b] = values[b] / norm;
}

// Four groups at a time: four independent chains of additions for the
// processor to overlap, each group's own sum still in bin order.
template <typename GroupSize>
void NormalizeGroups(GroupSize group_size, float* values, std::size_t groups) {
  const std::size_t group = group_size;
  constexpr std::size_t kLanes = 4;
  std::size_t g = 0;
  for (; g + kLanes <= groups; g += kLanes) {
    float* first = values + g * group;
    double sum[kLanes] = {0, 0, 0, 0};
    for (std::size_t b = 0; b < group; ++b) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        const double x = first[lane * group + b];
        sum[lane] += x * x;
      }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      ScaleGroup(group_size, first + lane * group, sum[lane]);
    }
  }
  for (; g < groups; ++g) {
    float* first = values + g * group;
    double sum = 0;
    for (std::size_t b = 0; b < group; ++b) {
      const double x = first[b];
      sum += x * x;
    }
    ScaleGroup(group_size, first, sum);
  }
}

}  // namespace

void Normalize_Histogram(int bin_count, std::vector<float>& buffer) {
  if (bin_count <= 0) return;
  const std::size_t group = static_cast<std::size_t>(bin_count);
  // Whole groups only: a short tail (never made here) is left as it is.
  const std::size_t groups = buffer.size() / group;
  // The features' own bin count as a constant, so that each group's loops
  // unroll into straight vector code.
  if (bin_count == kBinCount) {
    NormalizeGroups(std::integral_constant<std::size_t, kBinCount>(), buffer.data(), groups);
  } else {
    NormalizeGroups(group, buffer.data(), groups);
  }
}
