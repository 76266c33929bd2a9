#pragma once
// LIBLINEAR's training problem, built one sample at a time: no sample's
// vector has to be held once its row is written.

#include <linear.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class TrainingProblem {
 public:
  // expected_rows sizes the label and row arrays and the first node blocks;
  // more rows still fit. With a bias of 0 or more the problem has LIBLINEAR's
  // bias term: each vector's last value is then the bias feature (equal to
  // bias), and the model trained gets one feature fewer and that bias.
  explicit TrainingProblem(std::size_t expected_rows, double bias = -1);
  ~TrainingProblem();
  TrainingProblem(const TrainingProblem&) = delete;
  TrainingProblem& operator=(const TrainingProblem&) = delete;

  // Appends the sample's sparse row and label. Every vector must have the
  // length of the first (callers check; a mismatch throws std::logic_error).
  void Add(const std::vector<float>& features, std::int32_t label);

  std::size_t size() const { return rows_.size(); }
  // How many different labels the rows have.
  std::size_t NumberOfClasses() const;
  std::size_t number_of_features() const { return number_of_features_; }

  // LIBLINEAR's record over the rows added so far, with the bias given. Valid
  // until the next Add; memory mapped beyond the last row is returned first.
  problem Record();

 private:
  // Nodes in blocks of fresh anonymous memory: without huge pages the kernel
  // maps all of a block's pages in the one call that makes it (fresh pages
  // touched one by one cost far more); with them, each row's first write
  // maps 2 MB at a time.
  struct Block {
    feature_node* nodes;
    std::size_t capacity;
    std::size_t used;
  };
  feature_node* Room(std::size_t length);
  void ReturnUnusedTail(Block* block);

  std::size_t expected_rows_;
  double bias_;
  bool huge_pages_;
  std::size_t number_of_features_ = 0;
  std::size_t nodes_so_far_ = 0;
  std::vector<Block> blocks_;
  std::vector<double> labels_;
  std::vector<feature_node*> rows_;
};
