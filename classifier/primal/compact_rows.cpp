/*
 * Packs the non-zero values of training rows end to end into fixed-size blocks and keeps, for each
 * row, pointers into its block. Adding fills the last block or opens a new one, so a row never
 * straddles two. The other methods read through those row records; moving out rebuilds dense
 * vectors in order, frees blocks as it goes and leaves the object empty.
 */
#include "classifier/primal/compact_rows.h"

#include <stdexcept>
#include <string>

namespace {

// Values a block holds (6 MB): far more than one row, little beside a share.
constexpr std::size_t kBlockValues = std::size_t{1} << 20;

}  // namespace

CompactRows::CompactRows(std::size_t number_of_features) : number_of_features_(number_of_features) {
  // An index runs from 0 to 65535, so 65536 features still fit. The first test guarantees that
  // even a row without zeros fits an empty block.
  if (number_of_features > kBlockValues || number_of_features > 65536) {
    throw std::logic_error("CompactRows: " + std::to_string(number_of_features) +
                           " features do not fit 16-bit indices");
  }
}

void CompactRows::Add(const std::vector<float>& features, std::int32_t label) {
  if (features.size() != number_of_features_) {
    throw std::logic_error("CompactRows::Add: a vector of " + std::to_string(features.size()) +
                           " features among vectors of " + std::to_string(number_of_features_));
  }
  // Counted before anything is written, because the whole row must go into one block. Negative
  // zero counts as zero; a NaN is kept.
  std::size_t length = 0;
  for (float value : features) length += value != 0.0f;
  // With 1048000 values used, a row of 1000 would pass 1048576, so it opens a new block and the
  // last 576 places stay unused.
  if (blocks_.empty() || blocks_.back().used + length > kBlockValues) {
    // Left uninitialised: pages never written take no memory.
    Block block;
    block.index.reset(new std::uint16_t[kBlockValues]);
    block.value.reset(new float[kBlockValues]);
    block.first_row = rows_.size();
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  // These pointers stay valid when blocks_ grows: moving a Block hands over its arrays without
  // relocating them.
  std::uint16_t* index = block.index.get() + block.used;
  float* value = block.value.get() + block.used;
  std::size_t k = 0;
  for (std::size_t j = 0; j < features.size(); ++j) {
    if (features[j] == 0.0f) continue;
    index[k] = static_cast<std::uint16_t>(j);
    value[k] = features[j];
    ++k;
  }
  block.used += length;
  nonzeros_ += length;
  rows_.push_back(Row{index, value, static_cast<std::uint32_t>(length)});
  labels_.push_back(label);
}

std::vector<std::size_t> CompactRows::Blocks(std::size_t nonzeros) const {
  std::vector<std::size_t> starts = {0};
  std::size_t held = 0;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    held += rows_[row].length;
    // Row lengths 3, 2, 4, 1 with nonzeros 4 give 0, 2, 3, 4. The second condition keeps the end
    // from being listed twice when the last row fills its block.
    if (held >= nonzeros && row + 1 < rows_.size()) {
      starts.push_back(row + 1);
      held = 0;
    }
  }
  if (!rows_.empty()) starts.push_back(rows_.size());
  return starts;
}

double CompactRows::SquaredNorm(std::size_t row) const {
  const Row& r = rows_[row];
  double sum = 0;
  for (std::uint32_t k = 0; k < r.length; ++k) {
    sum += static_cast<double>(r.value[k]) * static_cast<double>(r.value[k]);
  }
  return sum;
}

void CompactRows::MoveOut(
    const std::function<void(const std::vector<float>& features, std::int32_t label)>& take) {
  std::vector<float> features(number_of_features_, 0.0f);
  std::size_t block = 0;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    while (block + 1 < blocks_.size() && blocks_[block + 1].first_row <= row) {
      blocks_[block] = Block();
      ++block;
    }
    const Row& r = rows_[row];
    for (std::uint32_t k = 0; k < r.length; ++k) features[r.index[k]] = r.value[k];
    take(features, labels_[row]);
    // Clears just the entries this row set, so the one dense vector is reused at a cost that
    // follows the non-zeros.
    for (std::uint32_t k = 0; k < r.length; ++k) features[r.index[k]] = 0.0f;
  }
  blocks_.clear();
  rows_.clear();
  labels_.clear();
  nonzeros_ = 0;
}
