// Cells, the bin rule, binning and normalisation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extraction/cells/cell_histograms.h"
#include "extraction/cells/histogram.h"
#include "extraction/cells/squares.h"
#include "extraction/gradients/gradient.h"
#include "extraction/gradients/matrix.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"

namespace {

TEST(InitializeSquares, CellNumbersAndCorners) {
  std::vector<Squares> cells;
  InitializeSquares(cells);
  ASSERT_EQ(cells.size(), 952u);
  struct Case {
    int number, first_row, first_col, last_row, last_col;
  };
  const Case cases[] = {
      {0, 3, 3, 5, 5},    {143, 25, 25, 27, 27}, {144, 0, 0, 3, 3},  {243, 27, 27, 30, 30},
      {244, 0, 0, 4, 4},  {292, 24, 24, 28, 28}, {293, 9, 8, 10, 8}, {513, 21, 24, 22, 24},
      {514, 9, 8, 9, 9},  {737, 22, 23, 22, 24}, {738, 9, 8, 11, 8}, {839, 19, 24, 21, 24},
      {840, 9, 8, 9, 10}, {951, 22, 22, 22, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Squares& cell = cells[c.number];
    EXPECT_EQ(cell.first_row, c.first_row);
    EXPECT_EQ(cell.first_col, c.first_col);
    EXPECT_EQ(cell.last_row, c.last_row);
    EXPECT_EQ(cell.last_col, c.last_col);
  }
  int lowest = 99, highest = -1;
  for (const Squares& cell : cells) {
    lowest = std::min({lowest, cell.first_row, cell.first_col});
    highest = std::max({highest, cell.last_row, cell.last_col});
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 30);
}

TEST(InitializeSquares, Appends) {
  std::vector<Squares> cells{Squares{1, 2, 3, 4}};
  InitializeSquares(cells);
  ASSERT_EQ(cells.size(), 953u);
  EXPECT_EQ(cells[0].last_col, 4);
  EXPECT_EQ(cells[1].first_row, 3);
}

const double kW = M_PI / 8;

// The bin table: c = theta / w, boundaries at the odd multiples of w go to
// the bin farther from direction 0.
TEST(BinOf, BinTable) {
  struct Case {
    double theta;
    int bin;
  };
  const Case cases[] = {
      {0.0, 4},
      {-0.0, 4},
      {0.999 * kW, 4},
      {-0.999 * kW, 4},
      {kW, 5},
      {2.999 * kW, 5},
      {3 * kW, 6},
      {4.999 * kW, 6},
      {5 * kW, 7},
      {6.999 * kW, 7},
      {7 * kW, 0},
      {M_PI, 0},
      {-kW, 3},
      {-2.999 * kW, 3},
      {-3 * kW, 2},
      {-4.999 * kW, 2},
      {-5 * kW, 1},
      {-6.999 * kW, 1},
      {-7 * kW, 0},
      {-M_PI, 0},
      // The nearest of the directions k * pi / 4.
      {M_PI / 4, 5},
      {M_PI / 2, 6},
      {3 * M_PI / 4, 7},
      {-M_PI / 4, 3},
      {-M_PI / 2, 2},
      {-3 * M_PI / 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta / kW);
    EXPECT_EQ(BinOf(c.theta, 8), c.bin);
  }
}

// Derivative responses (gx, gy) for the bin rule, most of all next to the
// boundaries; the last three are not finite.
std::vector<std::pair<double, double>> DirectionCases() {
  std::vector<std::pair<double, double>> pairs;
  const double zero = 0.0, negative_zero = -0.0;
  for (double x : {zero, negative_zero, 1.0, -1.0, 1020.0, -0.001}) {
    for (double y : {zero, negative_zero, 1.0, -1.0, 3.5, -1020.0}) pairs.emplace_back(x, y);
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> response(-1020, 1020);
  std::uniform_int_distribution<int> whole(-1020, 1020);
  for (int n = 0; n < 200000; ++n) {
    pairs.emplace_back(response(random), response(random));
    pairs.emplace_back(whole(random), whole(random));
    // Filter outputs are sums of the intensity weights' multiples.
    pairs.emplace_back(whole(random) * 0.299 + whole(random) * 0.114, whole(random) * 0.587);
  }
  // Points on and a few ulps, 1e-12, 1e-9 and 1e-8 (relative) off each
  // boundary ray, at several lengths.
  std::uniform_real_distribution<double> length(1e-3, 1500);
  for (int k = -8; k <= 8; ++k) {
    const double beta = (2 * k + 1) * kW;
    for (int n = 0; n < 2000; ++n) {
      const double r = length(random);
      for (double offset : {0.0, 1e-16, -1e-16, 4e-16, -4e-16, 1e-12, -1e-12, 1e-9, -1e-9, 1.1e-9,
                            -1.1e-9, 1e-8, -1e-8}) {
        pairs.emplace_back(r * std::cos(beta + offset), r * std::sin(beta + offset));
      }
      double x = r * std::cos(beta);
      double y = r * std::sin(beta);
      for (int step = 0; step < 4; ++step) {
        pairs.emplace_back(x, y);
        x = std::nextafter(x, (step % 2) ? 0.0 : 2e3);
        y = std::nextafter(y, (step % 2) ? 2e3 : 0.0);
      }
    }
  }
  // Lattice points closest to tan(pi / 8) (convergents of sqrt(2) - 1).
  for (double p : {2.0, 5.0, 12.0, 29.0, 70.0, 169.0, 408.0, 985.0}) {
    const double q = std::round(p * 0.41421356237309504880);
    for (double sx : {1.0, -1.0}) {
      for (double sy : {1.0, -1.0}) {
        pairs.emplace_back(sx * p, sy * q);
        pairs.emplace_back(sx * q, sy * p);
      }
    }
  }
  const double infinity = std::numeric_limits<double>::infinity();
  pairs.emplace_back(1e-300, 1e-310);
  pairs.emplace_back(infinity, 1.0);
  pairs.emplace_back(-infinity, infinity);
  return pairs;
}

// OrientationBin decides most directions without atan2; it must agree with
// atan2 and the bin rule everywhere.
TEST(OrientationBin, AgreesWithAtan2AndTheRule) {
  const std::vector<std::pair<double, double>> pairs = DirectionCases();

  int mismatches = 0;
  for (const auto& [gx, gy] : pairs) {
    const int expected = BinOf(std::atan2(gy, gx), 8);
    if (OrientationBin(gx, gy) != expected && ++mismatches <= 5) {
      ADD_FAILURE() << "gx " << gx << " gy " << gy << ": " << OrientationBin(gx, gy)
                    << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Gradient + Angle + Histogram on derivative images: what CellHistograms
// must give, bit for bit.
std::vector<float> PlainHistograms(const Matrix<double>& gx, const Matrix<double>& gy,
                                   const std::vector<Squares>& cells) {
  Matrix<double> magnitude(gx.n_rows, gx.n_cols), direction(gx.n_rows, gx.n_cols);
  Gradient(gx, gy, magnitude);
  Angle(gx, gy, direction);
  std::vector<float> plain(cells.size() * 8, 0.0f);
  Histogram(magnitude, direction, cells, 8, plain);
  return plain;
}

// Fills rows x cols derivative images with the pairs from first on, in scan
// order, wrapping around at the end.
void FillFrom(const std::vector<std::pair<double, double>>& pairs, std::size_t first,
              Matrix<double>* gx, Matrix<double>* gy) {
  const int cols = gx->n_cols;
  for (int p = 0; p < gx->n_rows * cols; ++p) {
    const auto& [x, y] = pairs[(first + static_cast<std::size_t>(p)) % pairs.size()];
    (*gx)(p / cols, p % cols) = x;
    (*gy)(p / cols, p % cols) = y;
  }
}

// Both instruction sets of CellHistograms on the same images, into buffers
// that start as garbage (every value must be written); false after
// reporting which one differs from the plain steps.
bool BothAgreeWithThePlainSteps(const Matrix<double>& gx, const Matrix<double>& gy,
                                const std::vector<Squares>& cells, const CellPixels& pixels) {
  const std::vector<float> plain = PlainHistograms(gx, gy, cells);
  bool agree = true;
  for (const CellInstructions instructions :
       {CellInstructions::kBest, CellInstructions::kBaseline}) {
    std::vector<float> fast(plain.size(), -1.0f);
    CellHistograms(gx, gy, pixels, fast, instructions);
    if (std::memcmp(fast.data(), plain.data(), plain.size() * sizeof(float)) != 0) {
      ADD_FAILURE() << (instructions == CellInstructions::kBest ? "best" : "baseline")
                    << " differs from the plain steps";
      agree = false;
    }
  }
  return agree;
}

// CellHistograms bins two pixels at a time and folds a cell's bins in
// vectors, with AVX2 where the processor has it; on the same derivative
// images both ways must give Gradient + Angle + Histogram's vector bit for
// bit, whatever the directions (the finite ones: the filters' responses are
// bounded).
TEST(CellHistograms, AgreesWithThePlainStepsOnEveryDirection) {
  std::vector<std::pair<double, double>> pairs = DirectionCases();
  pairs.resize(pairs.size() - 3);
  std::vector<Squares> cells;
  InitializeSquares(cells);
  const int side = 28;
  CellPixels pixels;
  ASSERT_TRUE(ResolveCellPixels(cells, side, side, &pixels));
  Matrix<double> gx(side, side), gy(side, side);
  if (!CellHistogramsHaveAvx2()) std::cout << "no AVX2 here: both ways are the baseline\n";
  for (std::size_t first = 0; first < pairs.size(); first += side * side) {
    FillFrom(pairs, first, &gx, &gy);
    ASSERT_TRUE(BothAgreeWithThePlainSteps(gx, gy, cells, pixels))
        << "the pictures from pair " << first << " on";
  }
}

// At every working size, even and odd (a row's odd last pixel goes its own
// way), each cell's mirrored pixels and bins as the plain steps have them,
// with either instruction set.
TEST(CellHistograms, AgreesWithThePlainStepsAtEveryWorkingSize) {
  std::vector<std::pair<double, double>> pairs = DirectionCases();
  pairs.resize(pairs.size() - 3);
  std::vector<Squares> cells;
  InitializeSquares(cells);
  std::size_t first = 0;
  for (int rows = 16; rows <= 32; ++rows) {
    for (int cols = 16; cols <= 32; ++cols) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
      CellPixels pixels;
      ASSERT_TRUE(ResolveCellPixels(cells, rows, cols, &pixels));
      Matrix<double> gx(rows, cols), gy(rows, cols);
      for (int picture = 0; picture < 3; ++picture) {
        // Pairs from all over the list: the boundaries' come last.
        first = (first + 7919 * static_cast<std::size_t>(rows * cols)) % pairs.size();
        FillFrom(pairs, first, &gx, &gy);
        ASSERT_TRUE(BothAgreeWithThePlainSteps(gx, gy, cells, pixels)) << "pair " << first;
      }
    }
  }
}

TEST(NormalizeHistogram, ScalesEachGroupToUnitLengthAndKeepsZeroGroups) {
  std::vector<float> buffer = {3, 4, 0, 0, 0, 0, 0, 0,   // 3-4-5
                               0, 0, 0, 0, 0, 0, 0, 0,   // stays zero
                               0, 0, 0, 0, 0, 0, 0, 2};  // one value
  Normalize_Histogram(8, buffer);
  const std::vector<float> expected = {3.0f / 5.0f, 4.0f / 5.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0,           0,           0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(buffer, expected);
}

TEST(NormalizeHistogram, SumsSquaresInDoubleAndDividesInFloat) {
  // Values whose squares lose bits in float: the sum must be taken in double.
  const float a = 16777215.0f, b = 4097.0f, c = 0.3f;
  std::vector<float> buffer = {a, b, c, 0, 0, 0, 0, 0};
  Normalize_Histogram(8, buffer);
  const double sum =
      static_cast<double>(a) * a + static_cast<double>(b) * b + static_cast<double>(c) * c;
  const float norm = static_cast<float>(std::sqrt(sum));
  EXPECT_EQ(buffer[0], a / norm);
  EXPECT_EQ(buffer[1], b / norm);
  EXPECT_EQ(buffer[2], c / norm);
}

// Histogram on hand-made magnitude and direction matrices and short cell lists.
class HistogramTest : public ::testing::Test {
 protected:
  HistogramTest() : magnitude_(32, 32), direction_(32, 32) {
    for (int i = 0; i < 32; ++i) {
      for (int j = 0; j < 32; ++j) {
        magnitude_(i, j, 0) = 0;
        direction_(i, j, 0) = 0;
      }
    }
  }
  void Set(int i, int j, double magnitude, double direction) {
    magnitude_(i, j, 0) = magnitude;
    direction_(i, j, 0) = direction;
  }

  Matrix<double> magnitude_;
  Matrix<double> direction_;
};

TEST_F(HistogramTest, CellWhosePixelsFallInOneBin) {
  std::vector<Squares> cells;
  InitializeSquares(cells);
  for (int i = 3; i <= 5; ++i) {
    for (int j = 3; j <= 5; ++j) Set(i, j, 10 * i + j, M_PI / 2);
  }
  std::vector<float> buffer(cells.size() * 8, 0.0f);
  Histogram(magnitude_, direction_, cells, 8, buffer);
  EXPECT_EQ(std::vector<float>(buffer.begin(), buffer.begin() + 8),
            (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST_F(HistogramTest, LastPixelOfABinWinsAndUnreachedBinsKeepTheirValues) {
  // One horizontal triple: 3 into bin 5, 4 into bin 7, then 0 into bin 5.
  Set(0, 0, 3, M_PI / 4);
  Set(0, 1, 4, 3 * M_PI / 4);
  Set(0, 2, 0, M_PI / 4);
  std::vector<float> buffer(8, 0.0f);
  Histogram(magnitude_, direction_, {Squares{0, 0, 0, 2}}, 8, buffer);
  EXPECT_EQ(buffer, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1}));

  // A bin no pixel reaches is normalised with its old value.
  std::vector<float> stale = {0, 0, 3, 0, 0, 0, 0, 0};
  Set(0, 0, -4, 0);  // |v| goes into bin 4
  Histogram(magnitude_, direction_, {Squares{0, 0, 0, 0}}, 8, stale);
  EXPECT_EQ(stale, (std::vector<float>{0, 0, 3.0f / 5.0f, 0, 4.0f / 5.0f, 0, 0, 0}));
}

TEST_F(HistogramTest, ReadsBeyondOneMirrorWidthRaise) {
  Matrix<double> small_magnitude(15, 15), small_direction(15, 15);
  std::vector<float> buffer(8, 0.0f);
  CoutCapture capture;
  try {
    Histogram(small_magnitude, small_direction, {Squares{27, 0, 30, 3}}, 8, buffer);
    ADD_FAILURE() << "no error";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Out of bounds. Const operator ().");
  }
  EXPECT_EQ(capture.Text(), "");
}

}  // namespace
