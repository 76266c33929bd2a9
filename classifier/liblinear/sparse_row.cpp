#include "classifier/liblinear/sparse_row.h"

#include <linear.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// For each pattern of non-zero values among eight (bit t for value t), the
// number of non-zero values before each one, and in all.
struct GroupPlaces {
  std::uint8_t before[8];
  std::uint8_t count;
};

constexpr std::array<GroupPlaces, 256> MakeGroupPlaces() {
  std::array<GroupPlaces, 256> places{};
  for (int pattern = 0; pattern < 256; ++pattern) {
    int count = 0;
    for (int t = 0; t < 8; ++t) {
      places[pattern].before[t] = static_cast<std::uint8_t>(count);
      count += (pattern >> t) & 1;
    }
    places[pattern].count = static_cast<std::uint8_t>(count);
  }
  return places;
}

constexpr std::array<GroupPlaces, 256> kGroupPlaces = MakeGroupPlaces();

typedef float FourFloats __attribute__((vector_size(16)));
typedef std::int32_t FourInts __attribute__((vector_size(16)));

// Bit t set for each non-zero value among the eight from values on. A lane
// comparison gives all bits set where it holds, so & keeps each non-zero
// lane's own bit, and or-ing the four lanes gathers them.
unsigned NonZeroPattern(const float* values) {
  FourFloats low, high;
  std::memcpy(&low, values, sizeof low);
  std::memcpy(&high, values + 4, sizeof high);
  const FourInts bits =
      ((low != 0) & FourInts{1, 2, 4, 8}) | ((high != 0) & FourInts{16, 32, 64, 128});
  return static_cast<unsigned>(bits[0] | bits[1] | bits[2] | bits[3]);
}

}  // namespace

std::size_t SparseRowLength(const std::vector<float>& features) {
  std::size_t length = 1;  // the terminator
  for (float value : features) length += value != 0.0f;
  return length;
}

feature_node* WriteSparseRow(const std::vector<float>& features, feature_node* row) {
  feature_node* node = row;
  const float* values = features.data();
  const std::size_t count = features.size();
  // Every value is written, a zero to the place of the next non-zero value,
  // which then overwrites it: a branch on a quarter-filled vector's zeros
  // would be mispredicted often. Eight values at a time: their pattern of
  // non-zero values picks from kGroupPlaces each one's place (the number of
  // non-zero values before it in the group) and how far the row moves, so
  // that no write waits for the one before to move the row on, as in the
  // loop for the last values. The writes never pass the terminator's node.
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const GroupPlaces& places = kGroupPlaces[NonZeroPattern(values + j)];
    for (int t = 0; t < 8; ++t) {
      feature_node* at = node + places.before[t];
      at->index = static_cast<int>(j + static_cast<std::size_t>(t) + 1);
      at->value = values[j + static_cast<std::size_t>(t)];
    }
    node += places.count;
  }
  for (; j < count; ++j) {
    node->index = static_cast<int>(j + 1);
    node->value = values[j];
    node += values[j] != 0.0f;
  }
  node->index = -1;
  node->value = 0.0;
  return node + 1;
}
