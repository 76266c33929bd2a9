#pragma once

#include <string>

#include "extraction/gradients/matrix.h"

class BMP;

// Fills the intensity matrix over its n_rows x n_cols. Matrix row i is the
// picture's x and column j its y (the picture transposed); coordinates
// outside the picture are served by the BMP layer's nearest edge pixel.
void GrayScale(const BMP* image, Matrix<double>& intensity);

// The pixel reads GrayScale makes for a rows x cols matrix, in its order and
// with the BMP layer's warnings, but without a matrix: a picture too large to work
// on is still read the way the extraction reads it before it fails.
void ReadLikeGrayScale(const BMP* image, int rows, int cols);

// Replaces *image by the picture at path, keeping only the pixels GrayScale
// reads for a rows x cols matrix: x below rows, y below cols. The picture's
// sides, every line the BMP layer prints and every pixel GrayScale gets stay as a
// whole read gives them. False when the file could not be read as a picture
// (the 1 x 1 image is left).
bool ReadForGrayScale(const std::string& path, int rows, int cols, BMP* image);
