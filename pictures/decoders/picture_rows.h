#pragma once
// How a decoder hands over a picture without holding it whole: it names the
// stored sides and the orientation its file declares, learns which stored
// square counts, and gives the rows of that square as it decodes them.

#include <cstdint>
#include <functional>
#include <vector>

// The stored square whose pixels count: columns [left, left + side), rows
// [top, top + side) of the picture as stored.
struct StoredSquare {
  int left = 0;
  int top = 0;
  int side = 0;
};

struct PictureRows {
  // Called once, before any row, with the stored sides and the orientation
  // (1...8).
  std::function<StoredSquare(int width, int height, int orientation)> start;
  // Stored row y of the square (each once, in any order): its side pixels
  // of blue, green, red from column left on.
  std::function<void(int y, const std::uint8_t* bgr)> row;
  // Part of stored row y, for the decoders that give a row in passes: laid
  // out as for row, only the pixels at stored columns first, first + step,
  // first + 2 * step, ... count. The parts of a row cover it once.
  std::function<void(int y, int first, int step, const std::uint8_t* bgr)> part;
};

// For the decoders that hold a picture whole (width x height, rows of blue,
// green, red): its square handed over. False, with nothing handed over,
// when the pixels do not fill those sides.
bool GiveWholePicture(const PictureRows& rows, int width, int height, int orientation,
                      const std::vector<std::uint8_t>& bgr);
