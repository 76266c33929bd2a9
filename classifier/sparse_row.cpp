#include "classifier/sparse_row.h"

#include <linear.h>

std::size_t SparseRowLength(const std::vector<float>& features) {
  std::size_t length = 1;  // the terminator
  for (float value : features) length += value != 0.0f;
  return length;
}

feature_node* WriteSparseRow(const std::vector<float>& features, feature_node* row) {
  feature_node* node = row;
  const float* values = features.data();
  const std::size_t count = features.size();
  for (std::size_t j = 0; j < count; ++j) {
    // Every value is written and a zero then overwritten by the next: a
    // branch on a quarter-filled vector's zeros would be mispredicted often.
    // The writes never pass the terminator's node.
    node->index = static_cast<int>(j + 1);
    node->value = values[j];
    node += values[j] != 0.0f;
  }
  node->index = -1;
  node->value = 0.0;
  return node + 1;
}
