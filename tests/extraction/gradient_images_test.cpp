// Intensities, the derivative filters, magnitude and direction.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bmp/bmp.h"
#include "extraction/gradients/gradient.h"
#include "extraction/gradients/gray_scale.h"
#include "extraction/gradients/matrix.h"
#include "extraction/gradients/sobel.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"

namespace {

TEST(GrayScale, WeightsOfThePixelBytes) {
  struct Case {
    RGBApixel pixel;  // Blue, Green, Red, Alpha
    double intensity;
  };
  // The numbers follow from the weights 0.299 Red, 0.587 Green and 0.114 Blue: 255 * 0.299 =
  // 76.245, and 30 * 0.114 + 20 * 0.587 + 10 * 0.299 = 18.15. The second case has three different
  // bytes, so swapped channels would change its result.
  const Case cases[] = {
      {{0, 0, 255, 0}, 76.245},
      {{30, 20, 10, 0}, 18.15},
      {{255, 255, 255, 0}, 255},
      {{0, 0, 0, 255}, 0},  // Alpha is not read
  };
  for (const Case& c : cases) {
    BMP picture;  // 1 x 1
    picture.SetPixel(0, 0, c.pixel);
    Matrix<double> m(1, 1);
    GrayScale(&picture, m);
    EXPECT_DOUBLE_EQ(m(0, 0, 0), c.intensity);
  }
}

TEST(GrayScale, MatrixRowIsThePicturesX) {
  // The one bright pixel lies off the diagonal at x = 1, y = 0, so a transposed copy would put 255
  // into m(0, 1, 0) and fail.
  BMP picture = feature_test::MakePicture(
      2, 2, [](int x, int y) { return feature_test::Gray(x == 1 && y == 0 ? 255 : 0); });
  Matrix<double> m(2, 2);
  GrayScale(&picture, m);
  EXPECT_DOUBLE_EQ(m(1, 0, 0), 255);
  EXPECT_EQ(m(0, 1, 0), 0);
  EXPECT_EQ(m(0, 0, 0), 0);
  EXPECT_EQ(m(1, 1, 0), 0);
}

TEST(GrayScale, CoordinatesOutsideThePictureUseTheEdgePixelWithAWarning) {
  BMP picture =
      feature_test::MakePicture(1, 2, [](int, int y) { return feature_test::Gray(y ? 200 : 100); });
  Matrix<double> m(2, 2);  // reads x = 1, outside the 1-pixel width
  CoutCapture capture;
  GrayScale(&picture, m);
  const std::string warning =
      "EasyBMP Warning: Attempted to access non-existent pixel;\n"
      "                 Truncating request to fit in the range [0,0] x [0,1].\n";
  // The two elements of row 1 each read outside the picture once, hence exactly two warnings.
  // Reading a pixel several times per element, say once per colour, would print more.
  EXPECT_EQ(capture.Text(), warning + warning);
  EXPECT_DOUBLE_EQ(m(1, 0, 0), m(0, 0, 0));
  EXPECT_DOUBLE_EQ(m(1, 1, 0), m(0, 1, 0));
}

using Fill = std::function<double(int i, int j)>;

Matrix<double> Filled(int rows, int cols, const Fill& value) {
  Matrix<double> m(rows, cols);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) m(i, j, 0) = value(i, j);
  }
  return m;
}

struct Images {
  Matrix<double> gx, gy, magnitude, direction;
};

// Runs the four stages in the order their data needs: both derivatives first, since magnitude and
// direction are computed from the pair. Each output is allocated with the input's shape
// beforehand, because the stages write into a matrix they are given.
Images RunStages(const Matrix<double>& in) {
  Images out{Matrix<double>(in.n_rows, in.n_cols), Matrix<double>(in.n_rows, in.n_cols),
             Matrix<double>(in.n_rows, in.n_cols), Matrix<double>(in.n_rows, in.n_cols)};
  Sobel_x(in, out.gx);
  Sobel_y(in, out.gy);
  Gradient(out.gx, out.gy, out.magnitude);
  Angle(out.gx, out.gy, out.direction);
  return out;
}

struct Shape {
  int rows, cols;
};

// With value j, the neighbours left and right differ by 2, and the Sobel weights 1, 2, 1 make that
// 8. The magnitude is the sum of squares without a root, so 8 gives 64. The first and last columns
// must be 0, not the 4 that an edge-repeating mirror would give there.
TEST(GradientImages, ColumnRamp) {
  for (const Shape s : {Shape{1, 3}, Shape{3, 3}, Shape{5, 7}, Shape{32, 32}, Shape{16, 29}}) {
    SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.cols));
    const Images out = RunStages(Filled(s.rows, s.cols, [](int, int j) { return j; }));
    for (int i = 0; i < s.rows; ++i) {
      for (int j = 0; j < s.cols; ++j) {
        const bool interior = j > 0 && j < s.cols - 1;
        EXPECT_EQ(out.gx(i, j, 0), interior ? 8 : 0) << i << ", " << j;
        EXPECT_EQ(out.gy(i, j, 0), 0) << i << ", " << j;
        EXPECT_EQ(out.magnitude(i, j, 0), interior ? 64 : 0) << i << ", " << j;
        EXPECT_EQ(out.direction(i, j, 0), 0) << i << ", " << j;
      }
    }
  }
}

// The row ramp gives -8, not 8: the vertical response is the upper row minus the lower one. The
// direction is therefore atan2(-8, 0) = -pi / 2. Histogram code that depends on the sign of the
// angle would notice a flip here.
TEST(GradientImages, RowRamp) {
  for (const Shape s : {Shape{3, 2}, Shape{3, 3}, Shape{7, 5}, Shape{32, 32}, Shape{29, 16}}) {
    SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.cols));
    const Images out = RunStages(Filled(s.rows, s.cols, [](int i, int) { return i; }));
    for (int i = 0; i < s.rows; ++i) {
      for (int j = 0; j < s.cols; ++j) {
        const bool interior = i > 0 && i < s.rows - 1;
        EXPECT_EQ(out.gx(i, j, 0), 0) << i << ", " << j;
        EXPECT_EQ(out.gy(i, j, 0), interior ? -8 : 0) << i << ", " << j;
        if (interior) {
          EXPECT_EQ(out.magnitude(i, j, 0), 64) << i << ", " << j;
          EXPECT_EQ(out.direction(i, j, 0), -M_PI / 2) << i << ", " << j;
        }
      }
    }
  }
}

TEST(GradientImages, UniformInputGivesZerosAndDirectionZero) {
  const Images out = RunStages(Filled(20, 17, [](int, int) { return 93.5; }));
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 17; ++j) {
      EXPECT_EQ(out.gx(i, j, 0), 0);
      EXPECT_EQ(out.gy(i, j, 0), 0);
      EXPECT_EQ(out.magnitude(i, j, 0), 0);
      EXPECT_EQ(out.direction(i, j, 0), 0);
      // The comparison with 0 above also accepts -0.0, so the sign is checked separately. With
      // atan2 a vertical response of -0.0 would give a direction of -0.0, and a horizontal
      // response of -0.0 would give plus or minus pi.
      EXPECT_FALSE(std::signbit(out.direction(i, j, 0)));
    }
  }
}

TEST(Gradient, TruncatesTowardZeroBeforeSquaring) {
  struct Case {
    double gx, gy, magnitude;
  };
  // 2.9 and -3.7 become 2 and -3, so 4 + 9 = 13; rounding would give 9 + 16 = 25 and flooring 4 +
  // 16 = 20. The last case is the largest response to 8-bit intensities, 4 * 255 = 1020, whose
  // squares add up to 2080800.
  const Case cases[] = {{2.9, -3.7, 13}, {-2.9, 3.7, 13}, {0.99, -0.99, 0}, {1020, -1020, 2080800}};
  for (const Case& c : cases) {
    Matrix<double> gx = Filled(1, 1, [&](int, int) { return c.gx; });
    Matrix<double> gy = Filled(1, 1, [&](int, int) { return c.gy; });
    Matrix<double> magnitude(1, 1), direction(1, 1);
    Gradient(gx, gy, magnitude);
    Angle(gx, gy, direction);
    EXPECT_EQ(magnitude(0, 0, 0), c.magnitude);
    // The direction comes from the untruncated responses: 0.99 and -0.99 have magnitude 0 but
    // still a direction of -pi / 4.
    EXPECT_EQ(direction(0, 0, 0), std::atan2(c.gy, c.gx));  // vertical response first
  }
}

// Inputs beyond the 32 x 32 scratch, and one column, fail at the first write
// outside it, with its report.
TEST(Sobel, OversizedAndOneColumnInputsFailWithTheReport) {
  struct Case {
    bool horizontal;
    int rows, cols;
    const char* report;  // empty: no failure
  };
  // The reports pin the order of writes as well as the limit: 32 x 33 is reported at row 1 but 2 x
  // 40 at row 0. A single column stops Sobel_y alone, at column -1; Sobel_x accepts it quietly.
  const Case cases[] = {
      {true, 32, 32, ""},
      {false, 32, 32, ""},
      {true, 32, 33, "rows = 1\ncols = 32\nprows = 0\npcols = 0\n"},
      {false, 32, 33, "rows = 1\ncols = 32\nprows = 0\npcols = 0\n"},
      {true, 33, 32, "rows = 32\ncols = 0\nprows = 0\npcols = 0\n"},
      {false, 33, 32, "rows = 32\ncols = 0\nprows = 0\npcols = 0\n"},
      {true, 2, 40, "rows = 0\ncols = 32\nprows = 0\npcols = 0\n"},
      {true, 5, 1, ""},
      {false, 5, 1, "rows = 0\ncols = -1\nprows = 0\npcols = 0\n"},
      {false, 1, 1, "rows = 0\ncols = -1\nprows = 0\npcols = 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal ? "Sobel_x " : "Sobel_y ") + std::to_string(c.rows) +
                 " x " + std::to_string(c.cols));
    const Matrix<double> in = Filled(c.rows, c.cols, [](int i, int j) { return i * j; });
    Matrix<double> out(c.rows, c.cols);
    std::string raised;
    // Declared outside the try block so that the report printed before the exception can still be
    // read after the catch.
    CoutCapture capture;
    try {
      c.horizontal ? Sobel_x(in, out) : Sobel_y(in, out);
    } catch (const std::string& text) {
      raised = text;
    }
    EXPECT_EQ(capture.Text(), c.report);
    // An empty report marks a case without failure, for which no error text may have been raised
    // either.
    EXPECT_EQ(raised, *c.report ? "Out of bounds. Operator ()." : "");
  }
}

// Sobel_x_FailOversized stands in for Sobel_x on pictures too large to hold:
// the same report and error for every shape that leaves the scratch, and
// nothing for shapes that fit.
TEST(Sobel, FailOversizedReportsWhatSobelXWould) {
  // Joins the printed report and the raised text into one string, with "(none)" for a normal
  // return, so a single comparison covers both the output and the error.
  const auto outcome = [](const std::function<void()>& run) {
    CoutCapture capture;
    std::string raised = "(none)";
    try {
      run();
    } catch (const std::string& text) {
      raised = text;
    }
    return capture.Text() + raised;
  };
  // The sizes lie on both sides of the 32 limit, combined with very small ones, because the
  // reported position depends on both sides of the shape.
  for (int rows : {1, 2, 3, 31, 32, 33, 40}) {
    for (int cols : {1, 2, 3, 31, 32, 33, 40}) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
      if (rows <= 32 && cols <= 32) {
        EXPECT_EQ(outcome([&] { Sobel_x_FailOversized(rows, cols); }), "(none)");
        continue;
      }
      const Matrix<double> in = Filled(rows, cols, [](int i, int j) { return i - j; });
      Matrix<double> out(rows, cols);
      EXPECT_EQ(outcome([&] { Sobel_x_FailOversized(rows, cols); }),
                outcome([&] { Sobel_x(in, out); }));
    }
  }
}

// A 4 x 4 input fits the scratch, so the failure comes from the output matrix itself. The first
// write it lacks room for is row 0, column 3, a border element, which shows that the border is
// written too.
TEST(Sobel, OutputSmallerThanTheInputFailsAtItsFirstWriteOutside) {
  const Matrix<double> in = Filled(4, 4, [](int i, int j) { return i + j; });
  Matrix<double> out(4, 3);
  CoutCapture capture;
  EXPECT_THROW(Sobel_x(in, out), std::string);
  EXPECT_EQ(capture.Text(), "rows = 0\ncols = 3\nprows = 0\npcols = 0\n");
}

}  // namespace
