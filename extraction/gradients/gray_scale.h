#pragma once

#include "extraction/gradients/matrix.h"

class BMP;

// Fills the intensity matrix over its n_rows x n_cols. Matrix row i is the
// picture's x and column j its y (the picture transposed); coordinates
// outside the picture are served by the kit's nearest edge pixel.
void GrayScale(const BMP* image, Matrix<double>& intensity);

// The pixel reads GrayScale makes for a rows x cols matrix, in its order and
// with the kit's warnings, but without a matrix: a picture too large to work
// on is still read the way the extraction reads it before it fails.
void ReadLikeGrayScale(const BMP* image, int rows, int cols);
