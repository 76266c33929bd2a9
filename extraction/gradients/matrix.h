#pragma once
// Row-major 2-D matrix with shared element storage and two border rules:
// the writable accessor is strict, the read-only one mirrors indices outside
// the storage back into it (MirrorIndex), as far as that reaches.

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

// The read-only accessor's border rule for one index of a side of size
// elements: -1 reads 0, size reads size - 1, and so on outwards. The result
// lies inside 0 .. size - 1 exactly for index from -2 size to 2 size - 1;
// anything farther stays outside, where the accessor throws.
constexpr std::int64_t MirrorIndex(std::int64_t index, std::int64_t size) {
  if (index < 0) index = -index - 1;
  if (index >= size) index = 2 * size - index - 1;
  return index;
}

template <typename T>
class Matrix {
 public:
  // Elements start at zero rather than indeterminate: a filter may read a
  // stale scratch element just before failing, and that must not be UB.
  Matrix(std::int32_t rows, std::int32_t cols)
      : n_rows(rows),
        n_cols(cols),
        stride(cols),
        prows(0),
        pcols(0),
        flag(false),
        storage_rows(rows),
        storage_cols(cols) {
    const std::int64_t count = static_cast<std::int64_t>(rows) * cols;
    if (count != 0) {
      // A negative count throws std::bad_array_new_length.
      data = std::shared_ptr<T[]>(new T[count]());
    }
  }

  // Strict: an index outside the storage prints the four report lines and
  // throws the text error. The third argument is ignored.
  T& operator()(std::int32_t row, std::int32_t col, std::int32_t /*unused*/ = 0) {
    // 64-bit so that no index can overflow on its way to the test.
    const std::int64_t r = static_cast<std::int64_t>(row) + prows;
    const std::int64_t c = static_cast<std::int64_t>(col) + pcols;
    if (r < storage_rows && c < storage_cols && r >= 0 && c >= 0) {
      return data[static_cast<std::ptrdiff_t>(r * stride + c)];
    }
    std::cout << "rows = " << r << std::endl
              << "cols = " << c << std::endl
              << "prows = " << prows << std::endl
              << "pcols = " << pcols << std::endl;
    throw std::string("Out of bounds. Operator ().");
  }

  // Mirroring (MirrorIndex on each side of the storage), so every index from
  // -2R to 2R - 1 is served. Anything farther throws, silently.
  const T& operator()(std::int32_t row, std::int32_t col, std::int32_t /*unused*/ = 0) const {
    const std::int64_t r = MirrorIndex(static_cast<std::int64_t>(row) + prows, storage_rows);
    const std::int64_t c = MirrorIndex(static_cast<std::int64_t>(col) + pcols, storage_cols);
    if (r < storage_rows && c < storage_cols && r >= 0 && c >= 0) {
      return data[static_cast<std::ptrdiff_t>(r * stride + c)];
    }
    throw std::string("Out of bounds. Const operator ().");
  }

  std::int32_t n_rows;
  std::int32_t n_cols;
  std::int32_t stride;
  std::int32_t prows;
  std::int32_t pcols;
  bool flag;
  std::int32_t storage_rows;
  std::int32_t storage_cols;
  std::shared_ptr<T[]> data;
};

// True when the writable accessor would accept every (row, col) with
// 0 <= row < rows and 0 <= col < cols, and so would the read-only one without
// mirroring: loops over that extent may then index the storage directly.
template <typename T>
bool CoversExtent(const Matrix<T>& m, std::int64_t rows, std::int64_t cols) {
  return m.prows >= 0 && m.pcols >= 0 && rows >= 0 && cols >= 0 &&
         rows + m.prows <= m.storage_rows && cols + m.pcols <= m.storage_cols;
}

// Element (0, 0) of the matrix, for loops whose extent CoversExtent proved valid.
template <typename T>
T* FirstElement(Matrix<T>& m) {
  return m.data.get() + static_cast<std::ptrdiff_t>(m.prows) * m.stride + m.pcols;
}
template <typename T>
const T* FirstElement(const Matrix<T>& m) {
  return m.data.get() + static_cast<std::ptrdiff_t>(m.prows) * m.stride + m.pcols;
}
