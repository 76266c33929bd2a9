#pragma once
// Feature vectors handed to a second thread, which handles them in the order
// given while the first computes the next: on two cores a list's reading and
// extraction overlap with what is done with its vectors.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "extraction/stream/feature_stream.h"

class VectorHandoff {
 public:
  // The thread, started with the second vector given, calls handle for
  // every vector given, in order; a single vector is handled by Finish on
  // the calling thread. Where no thread can be started, Give calls handle
  // itself.
  explicit VectorHandoff(FeatureVectorHandler handle);
  // Stops the thread; vectors not yet handled are dropped.
  ~VectorHandoff();
  VectorHandoff(const VectorHandoff&) = delete;
  VectorHandoff& operator=(const VectorHandoff&) = delete;

  // Copies the vector for the thread, waiting while kSlots vectors wait.
  // Once the handler has thrown, rethrows its exception instead.
  void Give(const std::vector<float>& features, std::int32_t label);

  // Waits until every vector given was handled, and stops the thread;
  // rethrows what the handler threw. Only the first call waits.
  void Finish();

 private:
  // 64 vectors of 7616 floats, about 2 MB: enough to carry the giver over
  // the handler's occasional longer step (a fresh 2 MB of training rows
  // mapped and cleared takes as long as some 40 pictures).
  static constexpr std::size_t kSlots = 64;
  // A waiting side is woken only once this many slots can be used, so that
  // neither wakes the other for every vector.
  static constexpr std::size_t kBatch = 4;

  struct Slot {
    std::vector<float> features;
    std::int32_t label = 0;
  };

  void Run();
  // handle called on the calling thread, its failure kept.
  void HandleHere(const std::vector<float>& features, std::int32_t label);
  void StopThread();

  FeatureVectorHandler handle_;
  Slot slots_[kSlots];
  std::mutex mutex_;
  std::condition_variable filled_;   // the thread waits for vectors
  std::condition_variable emptied_;  // the giver waits for room
  std::size_t given_ = 0;            // guarded by mutex_, as all below
  std::size_t handled_ = 0;
  bool giver_waiting_ = false;
  bool handler_waiting_ = false;
  bool no_more_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  bool on_this_thread_ = false;  // no second thread could be started
  std::thread thread_;
};
