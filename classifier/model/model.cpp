#include "classifier/model/model.h"

#include <fcntl.h>
#include <linear.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "classifier/model/model_file_reader.h"
#include "classifier/model/model_file_size.h"
#include "messages/quoted_path.h"
#include "output/replace_file.h"

namespace {

// What save_model wrote stays within what ReadModelFile accepts for the
// model's counts; a device or a pipe has no size to tell.
bool WithinTheReadersLimit(const std::string& name, const model& written) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return false;
  return !S_ISREG(status.st_mode) ||
         static_cast<std::uintmax_t>(status.st_size) <= ModelFileSizeLimit(ShapeOf(written));
}

}  // namespace

void TModel::Release::operator()(model* held) const {
  free_and_destroy_model(&held);
}

TModel& TModel::operator=(model* trained) {
  if (trained != model_.get()) model_.reset(trained);
  return *this;
}

void TModel::Load(const std::string& path) {
  model_.reset();
  // Without blocking: a FIFO opens at once, and ReadModelFile refuses it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  model_.reset(ReadModelFile(fd));
  close(fd);
}

void TModel::Save(const std::string& path) const {
  if (!model_) {
    throw std::runtime_error("Cannot save the model to " + QuotedPath(path) + ": no model is held");
  }
  // save_model opens the file by its name; ReplaceFileByName gives it one
  // whose content then replaces path whole.
  std::string error;
  const bool saved = ReplaceFileByName(
      path,
      [this](const std::string& name) {
        return save_model(name.c_str(), model_.get()) == 0 && WithinTheReadersLimit(name, *model_);
      },
      &error);
  if (!saved) throw std::runtime_error("Cannot write the model file " + error);
}

std::runtime_error UnloadableModelError(const std::string& path) {
  return std::runtime_error("Cannot predict: the model file " + QuotedPath(path) +
                            " is missing or not a model file");
}
