#include "classifier/model/model_file_size.h"

#include <linear.h>

namespace {

// "-2.2250738585072014e-308": the longest number written with "%.17g", then
// its separating blank.
constexpr std::uintmax_t kLongestWeight = 24 + 1;
// A blank and "-2147483648".
constexpr std::uintmax_t kLongestLabel = 1 + 11;
// Every header line but the labels, each at its longest ("solver_type" and
// the longest solver name, "nr_class", "nr_feature", "bias", "w"), with room
// to spare.
constexpr std::uintmax_t kHeaderWithoutLabels = 256;
// "\r\n".
constexpr std::uintmax_t kLineEnd = 2;

std::uintmax_t Classes(const TModelShape& shape) {
  return shape.nr_class < 0 ? 0 : static_cast<std::uintmax_t>(shape.nr_class);
}

std::uintmax_t Rows(const TModelShape& shape) {
  return (shape.nr_feature < 0 ? 0 : static_cast<std::uintmax_t>(shape.nr_feature)) +
         (shape.with_bias ? 1 : 0);
}

}  // namespace

std::uintmax_t ModelWeightCount(const TModelShape& shape) {
  const std::uintmax_t per_row =
      Classes(shape) == 2 && shape.solver_type != MCSVM_CS ? 1 : Classes(shape);
  return Rows(shape) * per_row;  // at most 2^31 * 2^31
}

std::uintmax_t ModelFileSizeLimit(const TModelShape& shape) {
  // At most 2^62 weights of 25 bytes: far beyond any file, so the sum is
  // capped rather than let wrap around.
  const std::uintmax_t weights = ModelWeightCount(shape);
  if (weights > UINTMAX_MAX / 64) return UINTMAX_MAX;
  return kHeaderWithoutLabels + Classes(shape) * kLongestLabel + kLineEnd +
         weights * kLongestWeight + Rows(shape) * kLineEnd;
}

TModelShape ShapeOf(const model& held) {
  TModelShape shape;
  shape.solver_type = held.param.solver_type;
  shape.nr_class = held.nr_class;
  shape.nr_feature = held.nr_feature;
  shape.with_bias = held.bias >= 0;
  return shape;
}
