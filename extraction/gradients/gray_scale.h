#pragma once

#include "extraction/gradients/matrix.h"

class BMP;

// Fills the intensity matrix over its n_rows x n_cols. Matrix row i is the
// picture's x and column j its y (the picture transposed); coordinates
// outside the picture are served by the kit's nearest edge pixel.
void GrayScale(const BMP* image, Matrix<double>& intensity);
