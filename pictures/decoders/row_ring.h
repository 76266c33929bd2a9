#pragma once
// Memory for the rows of a whole picture that holds only a few of them: a
// ring of rows mapped again and again through the picture's span, so that
// row y lies on the memory of row y % ring_rows. A decoder that writes into
// a buffer of the whole picture can then be given this one, as long as its
// rows are taken before the ring comes round to them again.

#include <cstddef>
#include <cstdint>

class RowRing {
 public:
  // rows rows of at least row_bytes bytes, ring_rows of them in memory. On
  // failure (no memory, no file descriptor left) data() is null.
  RowRing(std::size_t rows, std::size_t row_bytes, std::size_t ring_rows);
  ~RowRing();
  RowRing(const RowRing&) = delete;
  RowRing& operator=(const RowRing&) = delete;

  std::uint8_t* data() const { return data_; }
  // From the start of a row to the next: row_bytes rounded up to whole
  // pages, so that the ring's rows fall on whole pages.
  std::size_t stride() const { return stride_; }
  // The bytes of the whole span, rows x stride.
  std::size_t span() const { return span_; }
  std::size_t ring_rows() const { return ring_rows_; }

  // Rows [first, end) are done with: their addresses let go of the ring's
  // memory, which would otherwise count once for every address it is mapped
  // at in the resident size.
  void Release(std::size_t first, std::size_t end) const;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t stride_ = 0;
  std::size_t span_ = 0;
  std::size_t ring_rows_ = 0;
};
