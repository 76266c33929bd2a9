// The two accessors: strict with a report, mirroring without one.

#include <gtest/gtest.h>

#include <string>

#include "extraction/gradients/matrix.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"

namespace {

// Element (i, j) holds 100 * i + j.
Matrix<double> Numbered(int rows, int cols) {
  Matrix<double> m(rows, cols);
  for (int i = 0; i < rows; ++i) {
    // Values stay unique up to 100 columns, so a value read back tells which element was reached.
    for (int j = 0; j < cols; ++j) m(i, j, 0) = 100 * i + j;
  }
  return m;
}

TEST(MatrixReadOnly, MirrorsOneWidthBeyondEachBorder) {
  struct Case {
    int size, row, col, want_row, want_col;
  };
  // Mirroring repeats the edge element: a negative index i becomes -i - 1, and an index at or past
  // size n becomes 2n - 1 - i. The second step also applies to the result of the first, so for
  // size 16 index -17 becomes 16 and then 15, and -32 becomes 31 and then 0.
  const Case cases[] = {
      {3, -1, 1, 0, 1},  {3, 3, 1, 2, 1},     {3, 1, -3, 1, 2},    {3, 1, 1, 1, 1},
      {16, -1, 0, 0, 0}, {16, -16, 0, 15, 0}, {16, -17, 0, 15, 0}, {16, 16, 0, 15, 0},
      {16, 31, 0, 0, 0}, {16, 0, -32, 0, 0},  {16, 0, 31, 0, 0},   {16, 30, 30, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + ": (" + std::to_string(c.row) + ", " +
                 std::to_string(c.col) + ")");
    // The const matters: it selects the mirroring accessor, while a non-const matrix would use the
    // strict one.
    const Matrix<double> m = Numbered(c.size, c.size);
    EXPECT_EQ(m(c.row, c.col, 0), 100 * c.want_row + c.want_col);
  }
}

TEST(MatrixReadOnly, BeyondOneMirrorWidthRaisesSilently) {
  struct Case {
    int rows, cols, row, col;
  };
  // One step past what mirroring can reach: for size 16, index 32 gives 31 - 32 = -1, and -33
  // becomes 32 and then -1. A matrix without elements has nothing to mirror onto, so even (0, 0)
  // raises.
  const Case cases[] = {{3, 3, 1, 6},     {16, 16, 32, 0}, {16, 16, -33, 0}, {16, 16, 0, 32},
                        {16, 16, 0, -33}, {0, 0, 0, 0},    {4, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.col));
    const Matrix<double> m(c.rows, c.cols);
    CoutCapture capture;
    try {
      m(c.row, c.col, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "Out of bounds. Const operator ().");
    }
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST(MatrixWritable, OutsideTheStoragePrintsTheReportAndRaises) {
  struct Case {
    int rows, cols, row, col;
    const char* report;
  };
  const Case cases[] = {
      {32, 32, 1, 32, "rows = 1\ncols = 32\nprows = 0\npcols = 0\n"},
      {32, 32, 0, -1, "rows = 0\ncols = -1\nprows = 0\npcols = 0\n"},
      {32, 32, -1, 0, "rows = -1\ncols = 0\nprows = 0\npcols = 0\n"},  // never mirrors
      {32, 32, 32, 0, "rows = 32\ncols = 0\nprows = 0\npcols = 0\n"},
      {0, 0, 0, 0, "rows = 0\ncols = 0\nprows = 0\npcols = 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Non-const, so the strict accessor is called even for an index the read-only one would
    // mirror.
    Matrix<double> m(c.rows, c.cols);
    CoutCapture capture;
    try {
      m(c.row, c.col, 0) = 1;
      ADD_FAILURE() << "no error";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "Out of bounds. Operator ().");
    }
    EXPECT_EQ(capture.Text(), c.report);
  }
}

TEST(Matrix, ConstructionThirdArgumentAndSharedCopies) {
  Matrix<double> m = Numbered(3, 5);
  EXPECT_EQ(m.n_rows, 3);
  EXPECT_EQ(m.n_cols, 5);
  EXPECT_EQ(m.stride, 5);
  EXPECT_EQ(m.prows, 0);
  EXPECT_EQ(m.pcols, 0);
  EXPECT_FALSE(m.flag);
  EXPECT_EQ(m.storage_rows, 3);
  EXPECT_EQ(m.storage_cols, 5);
  // The third argument does not affect which element is reached; equal addresses prove it for both
  // accessors.
  EXPECT_EQ(&m(2, 4, 0), &m(2, 4, 5));
  const Matrix<double>& read_only = m;
  EXPECT_EQ(&read_only(1, 2, 0), &m(1, 2, 7));

  // Copying a matrix shares its storage, so a write through the copy shows in the original. Code
  // that needs independent values has to fill a new matrix.
  Matrix<double> copy = m;
  copy(1, 1, 0) = -7;
  EXPECT_EQ(m(1, 1, 0), -7);
  EXPECT_FALSE(Matrix<double>(0, 4).data);
}

}  // namespace
