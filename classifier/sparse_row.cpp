#include "classifier/sparse_row.h"

#include <linear.h>

std::size_t SparseRowLength(const std::vector<float>& features) {
  std::size_t length = 1;  // the terminator
  for (float value : features) length += value != 0.0f;
  return length;
}

feature_node* WriteSparseRow(const std::vector<float>& features, feature_node* row) {
  feature_node* node = row;
  for (std::size_t j = 0; j < features.size(); ++j) {
    if (features[j] != 0.0f) {
      node->index = static_cast<int>(j + 1);
      node->value = features[j];
      ++node;
    }
  }
  node->index = -1;
  node->value = 0.0;
  return node + 1;
}
