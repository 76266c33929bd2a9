#pragma once
// Feature vectors as training rows (a process's share in classify-mpi, the
// list in classify's cross-validation), kept compactly: only the non-zero values, each a 16-bit
// feature index and a 32-bit float (6 bytes, against 16 for a LIBLINEAR node). Rows live in large
// blocks that never move, so that growing never copies what is held.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CompactRows {
 public:
  // number_of_features: the length of every vector added (at most 65536).
  explicit CompactRows(std::size_t number_of_features);

  // Appends the vector's non-zero values and its label. Throws
  // std::logic_error for a vector of another length.
  void Add(const std::vector<float>& features, std::int32_t label);

  std::size_t size() const { return rows_.size(); }
  std::size_t number_of_features() const { return number_of_features_; }
  std::size_t nonzeros() const { return nonzeros_; }
  std::int32_t label(std::size_t row) const { return labels_[row]; }

  // The rows in consecutive blocks of at least nonzeros non-zero values each
  // (the last may hold fewer): where each block starts, then where the last
  // one ends. No rows: just 0.
  std::vector<std::size_t> Blocks(std::size_t nonzeros) const;

  // x_row . x_row, summed in order.
  double SquaredNorm(std::size_t row) const;

  // Hands every row in order to take, as a dense vector with its label, and
  // gives each block of memory back once its last row is handed over, so
  // that the rows can take another form without both forms being held in
  // full. Leaves no rows.
  void MoveOut(
      const std::function<void(const std::vector<float>& features, std::int32_t label)>& take);

  // x_row . v in double precision, in a fixed order: four running sums, of
  // the values at positions 0, 4, 8, ..., of those at 1, 5, 9, ... and so on,
  // added as (s0 + s1) + (s2 + s3). One running sum would wait for each
  // addition before the next; four keep the adder busy.
  double Dot(std::size_t row, const double* v) const {
    const Row& r = rows_[row];
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::uint32_t k = 0;
    for (; k + 4 <= r.length; k += 4) {
      s0 += v[r.index[k]] * r.value[k];
      s1 += v[r.index[k + 1]] * r.value[k + 1];
      s2 += v[r.index[k + 2]] * r.value[k + 2];
      s3 += v[r.index[k + 3]] * r.value[k + 3];
    }
    if (k < r.length) s0 += v[r.index[k]] * r.value[k];
    if (k + 1 < r.length) s1 += v[r.index[k + 1]] * r.value[k + 1];
    if (k + 2 < r.length) s2 += v[r.index[k + 2]] * r.value[k + 2];
    return (s0 + s1) + (s2 + s3);
  }

  // out += scale * x_row.
  void AddScaled(std::size_t row, double scale, double* out) const {
    const Row& r = rows_[row];
    for (std::uint32_t k = 0; k < r.length; ++k) out[r.index[k]] += scale * r.value[k];
  }

  // out_j += scale * x_row,j^2: the row's part of a Hessian's diagonal.
  void AddScaledSquares(std::size_t row, double scale, double* out) const {
    const Row& r = rows_[row];
    for (std::uint32_t k = 0; k < r.length; ++k) {
      const double value = r.value[k];
      out[r.index[k]] += scale * (value * value);
    }
  }

 private:
  struct Row {
    const std::uint16_t* index;
    const float* value;
    std::uint32_t length;
  };
  struct Block {
    std::unique_ptr<std::uint16_t[]> index;
    std::unique_ptr<float[]> value;
    std::size_t used = 0;
    std::size_t first_row = 0;  // the rows from here to the next block's first are in it
  };

  std::size_t number_of_features_;
  std::size_t nonzeros_ = 0;
  std::vector<Block> blocks_;
  std::vector<Row> rows_;
  std::vector<std::int32_t> labels_;
};
