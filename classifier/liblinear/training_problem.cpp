#include "classifier/liblinear/training_problem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "classifier/liblinear/sparse_row.h"
#include "labels/data_set/distinct_labels.h"

namespace {

// A block never exceeds this (16 MB): what the last block holds beyond the
// last row stays small beside the problem.
constexpr std::size_t kMostNodesPerBlock = std::size_t{1} << 20;

std::size_t PageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

// Whether the kernel maps memory in huge pages (2 MB) where a process asks.
bool HugePagesOnRequest() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(setting, line);
  return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

// Memory for nodes. Fresh pages mapped one by one as the rows reach them
// cost far more than their use; in huge pages a row's first write maps 2 MB
// at a time, about the cost of clearing them, spread over the rows. Without
// them the kernel maps all the 4 kB pages in one call.
feature_node* MapNodes(std::size_t nodes, bool huge_pages) {
  const std::size_t bytes = nodes * sizeof(feature_node);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | (huge_pages ? 0 : MAP_POPULATE), -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  if (huge_pages) madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<feature_node*>(memory);
}

}  // namespace

TrainingProblem::TrainingProblem(std::size_t expected_rows, double bias)
    : expected_rows_(expected_rows), bias_(bias), huge_pages_(HugePagesOnRequest()) {
  labels_.reserve(expected_rows);
  rows_.reserve(expected_rows);
}

TrainingProblem::~TrainingProblem() {
  for (const Block& block : blocks_) munmap(block.nodes, block.capacity * sizeof(feature_node));
}

void TrainingProblem::Add(const std::vector<float>& features, std::int32_t label) {
  if (rows_.empty()) {
    number_of_features_ = features.size();
  } else if (features.size() != number_of_features_) {
    throw std::logic_error("every feature vector has number_of_features elements does not hold");
  }
  const std::size_t length = SparseRowLength(features);
  feature_node* row = Room(length);
  labels_.push_back(static_cast<double>(label));
  rows_.push_back(row);
  WriteSparseRow(features, row);
  blocks_.back().used += length;
  nodes_so_far_ += length;
}

feature_node* TrainingProblem::Room(std::size_t length) {
  if (!blocks_.empty()) {
    Block& last = blocks_.back();
    if (last.capacity - last.used >= length) return last.nodes + last.used;
    ReturnUnusedTail(&last);
  }
  // Enough for the rows still expected at the mean length so far; beyond
  // the expected rows, a quarter more at a time.
  const std::size_t rows_so_far = rows_.size() + 1;
  const std::size_t mean = (nodes_so_far_ + length + rows_so_far - 1) / rows_so_far;
  const std::size_t expected_left =
      expected_rows_ > rows_.size() ? expected_rows_ - rows_.size() : 0;
  const std::size_t remaining = std::max(expected_left, rows_.size() / 4 + 1);
  const std::size_t wanted =
      remaining > kMostNodesPerBlock / mean ? kMostNodesPerBlock : remaining * mean;
  const std::size_t capacity = std::max(length, wanted);
  // Only a block that was mapped joins the list: the destructor unmaps each.
  feature_node* nodes = MapNodes(capacity, huge_pages_);
  try {
    blocks_.push_back(Block{nodes, capacity, 0});
  } catch (...) {
    munmap(nodes, capacity * sizeof(feature_node));
    throw;
  }
  return nodes;
}

void TrainingProblem::ReturnUnusedTail(Block* block) {
  const std::size_t page = PageSize();
  const std::size_t used_bytes = block->used * sizeof(feature_node);
  const std::size_t kept_bytes = (used_bytes + page - 1) / page * page;
  const std::size_t mapped_bytes = block->capacity * sizeof(feature_node);
  if (kept_bytes >= mapped_bytes) return;
  char* start = reinterpret_cast<char*>(block->nodes);
  if (munmap(start + kept_bytes, mapped_bytes - kept_bytes) == 0) {
    block->capacity = kept_bytes / sizeof(feature_node);
  }
}

std::size_t TrainingProblem::NumberOfClasses() const {
  return NumberOfDistinctLabels(labels_);
}

problem TrainingProblem::Record() {
  if (!blocks_.empty()) ReturnUnusedTail(&blocks_.back());
  problem record{};
  record.l = static_cast<int>(std::min<std::size_t>(rows_.size(), INT_MAX));
  record.n = static_cast<int>(std::min<std::size_t>(number_of_features_, INT_MAX));
  record.y = labels_.data();
  record.x = rows_.data();
  record.bias = bias_;
  return record;
}
