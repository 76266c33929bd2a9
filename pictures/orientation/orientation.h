#pragma once
// The eight orientations a picture file may declare for its stored rows
// (EXIF and TIFF number them alike, 1 to 8), written once for every kind
// that has one: which stored pixel is shown where once the picture is upright.

#include <cstdint>
#include <vector>

struct StoredPoint {
  int x = 0;
  int y = 0;
};

// Orientations 5 to 8 show the stored columns as rows: the upright picture
// is height x width. Values outside 1...8 count as 1 (upright as stored).
bool SwapsSides(int orientation);

// The stored pixel shown at column x, row y of the upright picture, for a
// stored picture of width x height.
StoredPoint StoredPointShown(int orientation, int width, int height, int x, int y);

// The picture turned upright: rows of 3-byte pixels, the sides updated.
void TurnUpright(int orientation, int* width, int* height, std::vector<std::uint8_t>* bgr);
