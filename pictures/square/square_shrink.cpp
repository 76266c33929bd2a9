#include "pictures/square/square_shrink.h"

#include <algorithm>

#include "pictures/orientation/orientation.h"

SquareShrink::SquareShrink(int width, int height, int orientation, int side)
    : orientation_(orientation), side_(side) {
  // The centred square of the picture shown, then the stored pixels its
  // opposite corners come from: they bound the same square as stored.
  const bool swapped = SwapsSides(orientation);
  const int shown_width = swapped ? height : width;
  const int shown_height = swapped ? width : height;
  const int square = std::min(width, height);
  const int left = (shown_width - square) / 2;
  const int top = (shown_height - square) / 2;
  const StoredPoint first = StoredPointShown(orientation, width, height, left, top);
  const StoredPoint last =
      StoredPointShown(orientation, width, height, left + square - 1, top + square - 1);
  square_ = {std::min(first.x, last.x), std::min(first.y, last.y), square};

  // In units where a source pixel is side long and an output pixel square
  // long, both spans measure square * side; output pixel i covers
  // [i * square, (i + 1) * square) and source pixel j covers [j * side,
  // (j + 1) * side). The shares of each output pixel add up to square.
  overlaps_.resize(static_cast<std::size_t>(side));
  const std::uint64_t out_length = static_cast<std::uint64_t>(square);
  const std::uint64_t in_length = static_cast<std::uint64_t>(side);
  for (int i = 0; i < side; ++i) {
    const std::uint64_t begin = static_cast<std::uint64_t>(i) * out_length;
    const std::uint64_t end = begin + out_length;
    for (std::uint64_t j = begin / in_length; j * in_length < end; ++j) {
      const std::uint64_t from = std::max(begin, j * in_length);
      const std::uint64_t to = std::min(end, (j + 1) * in_length);
      overlaps_[static_cast<std::size_t>(i)].push_back(
          {static_cast<int>(j), static_cast<std::uint32_t>(to - from)});
    }
  }
  covering_.resize(static_cast<std::size_t>(square));
  for (int i = 0; i < side; ++i) {
    for (const Weight& weight : overlaps_[static_cast<std::size_t>(i)]) {
      covering_[static_cast<std::size_t>(weight.source)].push_back({i, weight.share});
    }
  }
  sums_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3, 0);
}

void SquareShrink::AddRow(int y, const std::uint8_t* bgr) {
  AddRowPart(y, square_.left, 1, bgr);
}

void SquareShrink::AddRowPart(int y, int first, int step, const std::uint8_t* bgr) {
  const int j = y - square_.top;
  if (j < 0 || j >= square_.side || step < 1) return;
  // The part's first column within the square.
  const int from =
      first >= square_.left ? first - square_.left : ((first - square_.left) % step + step) % step;
  // The row averaged across: at most 255 * square. The sources of an output
  // pixel are consecutive, so those of the part are found by stepping.
  const std::size_t out_row = static_cast<std::size_t>(side_) * 3;
  std::vector<std::uint32_t> across(out_row);
  for (int x = 0; x < side_; ++x) {
    const std::vector<Weight>& weights = overlaps_[static_cast<std::size_t>(x)];
    const int lowest = weights.front().source;
    const int count = static_cast<int>(weights.size());
    std::uint32_t blue = 0, green = 0, red = 0;
    const int begin = from >= lowest ? from - lowest : ((from - lowest) % step + step) % step;
    for (int k = begin; k < count; k += step) {
      const Weight& weight = weights[static_cast<std::size_t>(k)];
      const std::uint8_t* pixel = bgr + static_cast<std::size_t>(weight.source) * 3;
      blue += pixel[0] * weight.share;
      green += pixel[1] * weight.share;
      red += pixel[2] * weight.share;
    }
    across[3 * static_cast<std::size_t>(x)] = blue;
    across[3 * static_cast<std::size_t>(x) + 1] = green;
    across[3 * static_cast<std::size_t>(x) + 2] = red;
  }
  // Then its share of every output row it lies under: at most
  // 255 * square * square in all.
  for (const Weight& output : covering_[static_cast<std::size_t>(j)]) {
    std::uint64_t* sums = sums_.data() + static_cast<std::size_t>(output.source) * out_row;
    for (std::size_t k = 0; k < out_row; ++k) {
      sums[k] += static_cast<std::uint64_t>(across[k]) * output.share;
    }
  }
}

std::vector<std::uint8_t> SquareShrink::Result() const {
  // Divided by square * square with rounding to the nearest.
  const std::uint64_t area =
      static_cast<std::uint64_t>(square_.side) * static_cast<std::uint64_t>(square_.side);
  std::vector<std::uint8_t> out(sums_.size());
  for (std::size_t k = 0; k < sums_.size(); ++k) {
    out[k] = static_cast<std::uint8_t>((sums_[k] + area / 2) / area);
  }
  int width = side_;
  int height = side_;
  TurnUpright(orientation_, &width, &height, &out);
  return out;
}

std::vector<std::uint8_t> ShrinkCentredSquare(const BgrView& picture, int side) {
  SquareShrink shrink(picture.width, picture.height, 1, side);
  const StoredSquare square = shrink.Square();
  for (int y = square.top; y < square.top + square.side; ++y) {
    shrink.AddRow(y, picture.pixels + static_cast<std::size_t>(y) * picture.row_bytes +
                         static_cast<std::size_t>(square.left) * 3);
  }
  return shrink.Result();
}
