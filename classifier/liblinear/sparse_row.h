#pragma once
// How a feature vector becomes a row of LIBLINEAR nodes: the non-zero values
// in index order, numbered from 1, then the terminator (index -1, value 0).
// LIBLINEAR's arithmetic skips nothing that a zero would contribute, so such
// rows train and predict exactly as dense ones do, with far fewer nodes.

#include <cstddef>
#include <vector>

struct feature_node;

// Nodes the vector's row takes, the terminator included.
std::size_t SparseRowLength(const std::vector<float>& features);

// Writes the vector's row from row on; returns the node after the terminator.
feature_node* WriteSparseRow(const std::vector<float>& features, feature_node* row);
