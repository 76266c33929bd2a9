#pragma once
// The shape of a feature vector and the meaning of its directions.
//
// Layout. kCellCount cells x kBinCount bins = kFeatureCount floats; cell k
// owns elements kBinCount * k .. kBinCount * k + kBinCount - 1 (cell order:
// InitializeSquares). Each cell's values are scaled to unit length, and a
// cell of zeros stays zeros.
//
// Axes. The intensity matrix is the picture transposed: matrix row i is the
// picture's x (from the left), column j its y (from the top). gx (Sobel_x)
// differentiates along j, next minus previous; gy (Sobel_y) along i, previous
// minus next: in the picture, gx grows with intensity rising downwards and gy
// with intensity rising to the left.
//
// Directions. The direction is atan2(gy, gx) in [-pi, pi] (0: brighter below,
// pi/2: brighter to the left). Bin 4 + k holds the directions nearest
// k * pi / 4 for k = -3 .. 3, bin 0 those nearest +-pi; a direction exactly
// between two goes to the bin farther from 0.

constexpr int kBinCount = 8;
constexpr int kCellCount = 952;
constexpr int kFeatureCount = kCellCount * kBinCount;  // 7616

// Side of the frame the cells are laid over, and of the derivative filters'
// scratch matrix: no working side may exceed it.
constexpr int kFrameSide = 32;

// Smallest working side: below it the cells' mirrored reads leave the image.
constexpr int kMinWorkingSide = 16;
