#include "labels/splitting/stratified_folds.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "labels/splitting/name_hash.h"

namespace {

// The entries in an order that the list's order does not change: by label,
// then by the hash of the name, then by the name itself.
std::vector<std::size_t> CanonicalOrder(const std::vector<std::string>& names,
                                        const std::vector<std::int32_t>& labels) {
  std::vector<std::uint64_t> hashes(names.size());
  std::transform(names.begin(), names.end(), hashes.begin(), Fnv1a64);
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Entries equal in all three are the same picture with the same label:
  // either may come first.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(labels[a], hashes[a], names[a]) < std::tie(labels[b], hashes[b], names[b]);
  });
  return order;
}

}  // namespace

std::vector<int> StratifiedFolds(const std::vector<std::string>& names,
                                 const std::vector<std::int32_t>& labels, int folds) {
  std::vector<int> fold(names.size(), 0);
  // In canonical order the classes follow one another, each in hash order;
  // dealing the whole sequence in turn deals each class in turn, starting
  // where the class before it stopped.
  int next = 0;
  for (std::size_t entry : CanonicalOrder(names, labels)) {
    fold[entry] = next;
    next = next + 1 == folds ? 0 : next + 1;
  }
  return fold;
}
