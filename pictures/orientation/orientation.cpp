#include "pictures/orientation/orientation.h"

#include <cstring>
#include <utility>

namespace {

// Each orientation as three choices: the rows shown taken from the stored
// columns, the stored picture read from its right edge, from its bottom edge.
struct Turn {
  bool exchanged;
  bool from_right;
  bool from_bottom;
};

Turn TurnOf(int orientation) {
  static constexpr Turn kTurns[] = {
      {false, false, false},  // 1: upright as stored
      {false, true, false},   // 2: mirrored left to right
      {false, true, true},    // 3: turned half round
      {false, false, true},   // 4: mirrored top to bottom
      {true, false, false},   // 5: mirrored along the main diagonal
      {true, false, true},    // 6: turned a quarter clockwise to show
      {true, true, true},     // 7: mirrored along the other diagonal
      {true, true, false},    // 8: turned a quarter anticlockwise to show
  };
  return orientation >= 1 && orientation <= 8 ? kTurns[orientation - 1] : kTurns[0];
}

}  // namespace

bool SwapsSides(int orientation) {
  return TurnOf(orientation).exchanged;
}

StoredPoint StoredPointShown(int orientation, int width, int height, int x, int y) {
  const Turn turn = TurnOf(orientation);
  const int column = turn.exchanged ? y : x;
  const int row = turn.exchanged ? x : y;
  return {turn.from_right ? width - 1 - column : column, turn.from_bottom ? height - 1 - row : row};
}

void TurnUpright(int orientation, int* width, int* height, std::vector<std::uint8_t>* bgr) {
  if (orientation < 2 || orientation > 8) return;
  const int w = *width;
  const int h = *height;
  const int out_w = SwapsSides(orientation) ? h : w;
  const int out_h = SwapsSides(orientation) ? w : h;
  std::vector<std::uint8_t> turned(bgr->size());
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const StoredPoint from = StoredPointShown(orientation, w, h, x, y);
      std::memcpy(turned.data() + (static_cast<std::size_t>(y) * out_w + x) * 3,
                  bgr->data() + (static_cast<std::size_t>(from.y) * w + from.x) * 3, 3);
    }
  }
  *bgr = std::move(turned);
  *width = out_w;
  *height = out_h;
}
