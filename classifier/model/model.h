#pragma once
// The only owner of a LIBLINEAR model and the way to and from its file.

#include <memory>
#include <stdexcept>
#include <string>

struct model;

class TModel {
 public:
  TModel() = default;
  TModel(const TModel&) = delete;
  TModel& operator=(const TModel&) = delete;

  // Takes ownership of a model made by train (or ReadModelFile); the one held
  // before is released (unless it is the same one).
  TModel& operator=(model* trained);

  // Replaces the held model by the file's, read once through ReadModelFile:
  // what is held was checked, whatever happens to the file meanwhile. A file
  // that is missing or not a sound model file leaves the holder empty; no
  // descriptor stays open.
  void Load(const std::string& path);

  // Writes the held model to path through ReplaceFileByName, so that a
  // failed write leaves whatever was at path untouched. Throws
  // std::runtime_error naming the path on failure, or when the holder is
  // empty.
  void Save(const std::string& path) const;

  const model* get() const { return model_.get(); }

 private:
  struct Release {
    void operator()(model* held) const;
  };
  std::unique_ptr<model, Release> model_;
};

// What stops a prediction when Load left the holder empty: the model file at
// path is missing or not a model file.
std::runtime_error UnloadableModelError(const std::string& path);
