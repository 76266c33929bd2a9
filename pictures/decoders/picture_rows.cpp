/*
 * Hands over the chosen square of a picture already decoded whole, row by row from the top, as
 * pointers into its pixels.
 */
#include "pictures/decoders/picture_rows.h"

bool GiveWholePicture(const PictureRows& rows, int width, int height, int orientation,
                      const std::vector<std::uint8_t>& bgr) {
  if (width < 1 || height < 1 ||
      bgr.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    return false;
  }
  const StoredSquare square = rows.start(width, height, orientation);
  for (int y = square.top; y < square.top + square.side; ++y) {
    // At width 10 and left 2, row 3 starts at byte (30 + 2) * 3 = 96.
    rows.row(y, bgr.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(square.left)) *
                                 3);
  }
  return true;
}
