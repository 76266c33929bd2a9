#include "pictures/square/square_shrink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pictures/orientation/orientation.h"

namespace {

// A grey picture: every pixel's three bytes are value(x, y).
struct GreyPicture {
  int width, height;
  std::vector<std::uint8_t> bytes;

  template <typename Value>
  GreyPicture(int w, int h, Value value) : width(w), height(h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) bytes.insert(bytes.end(), 3, value(x, y));
    }
  }
  BgrView View() const {
    return {bytes.data(), width, height, static_cast<std::size_t>(width) * 3};
  }
};

std::vector<int> Greys(const std::vector<std::uint8_t>& bgr) {
  std::vector<int> greys;
  for (std::size_t i = 0; i < bgr.size(); i += 3) {
    EXPECT_EQ(bgr[i], bgr[i + 1]);
    EXPECT_EQ(bgr[i], bgr[i + 2]);
    greys.push_back(bgr[i]);
  }
  return greys;
}

TEST(ShrinkCentredSquare, HalvingAveragesEachTwoByTwoBlock) {
  // Values 0, 10, 20, 30 in each 2 x 2 block: mean 15.
  const GreyPicture picture(4, 4, [](int x, int y) { return (x % 2 + 2 * (y % 2)) * 10; });
  EXPECT_EQ(Greys(ShrinkCentredSquare(picture.View(), 2)), (std::vector<int>{15, 15, 15, 15}));
}

TEST(ShrinkCentredSquare, PartlyCoveredPixelsCountByTheirShare) {
  // 3 -> 2 across: output 0 covers pixel 0 whole and half of pixel 1.
  // Row values 0, 90, 180: (0 + 45) / 1.5 = 30 and (45 + 180) / 1.5 = 150.
  const GreyPicture picture(3, 3, [](int x, int) { return x * 90; });
  EXPECT_EQ(Greys(ShrinkCentredSquare(picture.View(), 2)), (std::vector<int>{30, 150, 30, 150}));
}

TEST(ShrinkCentredSquare, OnlyTheCentredSquareCounts) {
  // A 6 x 2 picture: the square is columns 2 and 3; the outer columns are
  // white and must not show.
  const GreyPicture wide(6, 2, [](int x, int) { return x == 2 || x == 3 ? 40 : 255; });
  EXPECT_EQ(Greys(ShrinkCentredSquare(wide.View(), 1)), (std::vector<int>{40}));
  const GreyPicture tall(2, 7, [](int, int y) { return y >= 2 && y <= 3 ? 40 : 255; });
  // Rows (7 - 2) / 2 = 2 and 3.
  EXPECT_EQ(Greys(ShrinkCentredSquare(tall.View(), 1)), (std::vector<int>{40}));
}

TEST(ShrinkCentredSquare, ASmallPictureIsEnlarged) {
  const GreyPicture one(1, 1, [](int, int) { return 77; });
  EXPECT_EQ(Greys(ShrinkCentredSquare(one.View(), 3)), std::vector<int>(9, 77));
  // 2 -> 3: the middle output pixel is half of each.
  const GreyPicture two(2, 2, [](int x, int) { return x == 0 ? 0 : 200; });
  EXPECT_EQ(Greys(ShrinkCentredSquare(two.View(), 3)),
            (std::vector<int>{0, 100, 200, 0, 100, 200, 0, 100, 200}));
}

TEST(ShrinkCentredSquare, KeepsTheChannelsApartAndRoundsToNearest) {
  // One blue pixel of 1 among three of 0: 0.25 rounds to 0; 2 among 0: 0.5 up to 1.
  std::vector<std::uint8_t> bytes = {1, 2, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  const BgrView view{bytes.data(), 2, 2, 6};
  EXPECT_EQ(ShrinkCentredSquare(view, 1), (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST(SquareShrink, RowsAsStoredGiveTheSquareOfThePictureShownUpright) {
  // Fed the stored rows, the shrink must give exactly the bytes of the
  // picture first turned upright whole, then shrunk: for odd and even
  // margins on either side (where the centred square of the picture shown
  // is not the mirror of the stored one's) and enlarging as well as
  // shrinking.
  struct Sides {
    int width, height;
  };
  const Sides sides[] = {{5, 4}, {4, 5}, {9, 6}, {6, 9}, {7, 7}, {40, 17}, {17, 40}, {3, 1}};
  std::uint32_t state = 12345;
  for (const Sides& s : sides) {
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(s.width) * s.height * 3);
    for (std::uint8_t& byte : stored) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 16);
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
      for (int side : {1, 2, 3, 5, 16}) {
        std::vector<std::uint8_t> upright = stored;
        int width = s.width;
        int height = s.height;
        TurnUpright(orientation, &width, &height, &upright);
        const BgrView view{upright.data(), width, height, static_cast<std::size_t>(width) * 3};
        const std::vector<std::uint8_t> want = ShrinkCentredSquare(view, side);

        SquareShrink shrink(s.width, s.height, orientation, side);
        const StoredSquare square = shrink.Square();
        // Bottom row first: the order of the rows does not matter.
        for (int y = s.height - 1; y >= 0; --y) {
          if (y < square.top || y >= square.top + square.side) continue;
          shrink.AddRow(y,
                        stored.data() + (static_cast<std::size_t>(y) * s.width + square.left) * 3);
        }
        EXPECT_EQ(shrink.Result(), want)
            << s.width << " x " << s.height << " orientation " << orientation << " side " << side;
      }
    }
  }
}

TEST(SquareShrink, RowsAddedInPartsCountTheirPartsPixelsOnly) {
  // Each row given in parts of every step-th column, the parts starting
  // left of the square, at its left column or inside it: the square of the
  // picture whose other columns are black. Only the part's columns may be
  // read, the others holding 255.
  struct Case {
    int width, height, side;
    std::vector<std::pair<int, int>> parts;  // first column, step
  };
  const Case cases[] = {
      {40, 17, 5, {{16, 3}}},  // left 11: a part from further in than its step
      {37, 23, 16, {{0, 8}, {4, 8}, {2, 4}, {1, 2}}},  // as Adam7's columns, left 7
      {23, 37, 7, {{0, 3}, {1, 3}, {2, 3}}},           // left 0
      {40, 17, 5, {{11, 2}, {12, 2}}},                 // left 11, the first inside
      {9, 6, 16, {{1, 1}}},  // one part from the left column, 1: the whole row
      {12, 5, 3, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},  // a step beyond the square
  };
  std::uint32_t state = 777;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(c.width) * c.height * 3);
    for (std::uint8_t& byte : stored) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 16);
    }
    std::vector<std::uint8_t> black_elsewhere(stored.size(), 0);
    SquareShrink shrink(c.width, c.height, 1, c.side);
    const StoredSquare square = shrink.Square();
    std::vector<std::uint8_t> part(static_cast<std::size_t>(square.side) * 3);
    for (int y = 0; y < c.height; ++y) {
      for (const auto& [first, step] : c.parts) {
        for (int x = 0; x < square.side; ++x) {
          const int column = square.left + x;
          const bool in_part = column >= first && (column - first) % step == 0;
          for (int k = 0; k < 3; ++k) {
            const std::size_t at = (static_cast<std::size_t>(y) * c.width + column) * 3 + k;
            part[3 * x + k] = in_part ? stored[at] : 255;
            if (in_part) black_elsewhere[at] = stored[at];
          }
        }
        shrink.AddRowPart(y, first, step, part.data());
      }
    }
    const BgrView view{black_elsewhere.data(), c.width, c.height,
                       static_cast<std::size_t>(c.width) * 3};
    EXPECT_EQ(shrink.Result(), ShrinkCentredSquare(view, c.side)) << c.width << " x " << c.height;
  }
}

}  // namespace
