#include "pictures/square/square_shrink.h"

#include <algorithm>

namespace {

struct Weight {
  int source = 0;           // index within the square
  std::uint32_t share = 0;  // the length of the overlap, in units below
};

// In units where a source pixel is side long and an output pixel square
// long, both spans measure square * side; output pixel i covers
// [i * square, (i + 1) * square) and source pixel j covers [j * side,
// (j + 1) * side). The shares of each output pixel add up to square.
std::vector<std::vector<Weight>> Overlaps(int square, int side) {
  std::vector<std::vector<Weight>> overlaps(static_cast<std::size_t>(side));
  const std::uint64_t out_length = static_cast<std::uint64_t>(square);
  const std::uint64_t in_length = static_cast<std::uint64_t>(side);
  for (int i = 0; i < side; ++i) {
    const std::uint64_t begin = static_cast<std::uint64_t>(i) * out_length;
    const std::uint64_t end = begin + out_length;
    for (std::uint64_t j = begin / in_length; j * in_length < end; ++j) {
      const std::uint64_t from = std::max(begin, j * in_length);
      const std::uint64_t to = std::min(end, (j + 1) * in_length);
      overlaps[static_cast<std::size_t>(i)].push_back(
          {static_cast<int>(j), static_cast<std::uint32_t>(to - from)});
    }
  }
  return overlaps;
}

}  // namespace

std::vector<std::uint8_t> ShrinkCentredSquare(const BgrView& picture, int side) {
  const int square = std::min(picture.width, picture.height);
  const int left = (picture.width - square) / 2;
  const int top = (picture.height - square) / 2;
  const std::vector<std::vector<Weight>> overlaps = Overlaps(square, side);
  const std::size_t out_row = static_cast<std::size_t>(side) * 3;

  // Each source row of the square, averaged across: at most 255 * square.
  std::vector<std::uint32_t> across(static_cast<std::size_t>(square) * out_row);
  for (int y = 0; y < square; ++y) {
    const std::uint8_t* row = picture.pixels +
                              static_cast<std::size_t>(top + y) * picture.row_bytes +
                              static_cast<std::size_t>(left) * 3;
    std::uint32_t* sums = across.data() + static_cast<std::size_t>(y) * out_row;
    for (int x = 0; x < side; ++x) {
      std::uint32_t blue = 0, green = 0, red = 0;
      for (const Weight& weight : overlaps[static_cast<std::size_t>(x)]) {
        const std::uint8_t* pixel = row + static_cast<std::size_t>(weight.source) * 3;
        blue += pixel[0] * weight.share;
        green += pixel[1] * weight.share;
        red += pixel[2] * weight.share;
      }
      sums[3 * x] = blue;
      sums[3 * x + 1] = green;
      sums[3 * x + 2] = red;
    }
  }

  // Then down the columns: at most 255 * square * square, divided by
  // square * square with rounding to the nearest.
  const std::uint64_t area =
      static_cast<std::uint64_t>(square) * static_cast<std::uint64_t>(square);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * out_row);
  std::vector<std::uint64_t> column(out_row);
  for (int y = 0; y < side; ++y) {
    std::fill(column.begin(), column.end(), 0);
    for (const Weight& weight : overlaps[static_cast<std::size_t>(y)]) {
      const std::uint32_t* sums = across.data() + static_cast<std::size_t>(weight.source) * out_row;
      for (std::size_t k = 0; k < out_row; ++k) {
        column[k] += static_cast<std::uint64_t>(sums[k]) * weight.share;
      }
    }
    for (std::size_t k = 0; k < out_row; ++k) {
      out[static_cast<std::size_t>(y) * out_row + k] =
          static_cast<std::uint8_t>((column[k] + area / 2) / area);
    }
  }
  return out;
}
