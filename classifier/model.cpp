#include "classifier/model.h"

#include <fcntl.h>
#include <linear.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "classifier/model_file_check.h"
#include "messages/quoted_path.h"

namespace {

// Far above any model of this system (7616 features x a few classes).
constexpr std::uintmax_t kLargestModelFile = std::uintmax_t{1} << 30;

// The whole file, read once; false when it is not a regular file of at most
// kLargestModelFile bytes or cannot be read.
bool ReadModelFile(const std::string& path, std::string* bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    if (bytes->size() + static_cast<std::size_t>(in.gcount()) > kLargestModelFile) return false;
    bytes->append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return !in.bad();
}

// load_model reads only a path, so the checked bytes go into a sealed
// in-memory file that nobody can change; where there is none, into a private
// temporary file. Either way the loader sees exactly what was checked.
model* LoadFromBytes(const std::string& bytes) {
  int fd = memfd_create("model", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  std::string temporary;
  if (fd < 0) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    temporary = (folder / "model_XXXXXX").string();
    fd = mkstemp(temporary.data());
    if (fd < 0) return nullptr;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
    if (got <= 0) break;
    written += static_cast<std::size_t>(got);
  }
  model* loaded = nullptr;
  if (written == bytes.size()) {
    if (temporary.empty()) {
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
      loaded = load_model(("/proc/self/fd/" + std::to_string(fd)).c_str());
    } else {
      loaded = load_model(temporary.c_str());
    }
  }
  if (!temporary.empty()) std::remove(temporary.c_str());
  close(fd);
  return loaded;
}

// The folder's default permissions for a new file, as an open() would give.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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
  std::string bytes;
  if (ReadModelFile(path, &bytes) && ModelFileIsSound(bytes)) model_.reset(LoadFromBytes(bytes));
}

void TModel::Save(const std::string& path) const {
  if (!model_) {
    throw std::runtime_error("Cannot save the model to " + QuotedPath(path) + ": no model is held");
  }
  const auto failure = [&path](int error_number) {
    return std::runtime_error("Cannot write the model file " + QuotedPath(path) + ": " +
                              std::strerror(error_number));
  };

  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be replaced; it is written directly.
    errno = 0;
    if (save_model(path.c_str(), model_.get()) != 0) throw failure(errno ? errno : EIO);
    return;
  }
  // A link to a model file is kept: its target is replaced.
  fs::path target = path;
  if (fs::exists(status)) {
    target = fs::canonical(path, error);
    if (error) throw failure(error.value());
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw failure(errno);
  bool written = fchmod(fd, NewFileMode()) == 0;
  int error_number = errno;
  close(fd);
  if (written) {
    errno = 0;
    written = save_model(temporary.c_str(), model_.get()) == 0 &&
              std::rename(temporary.c_str(), target.c_str()) == 0;
    error_number = errno != 0 ? errno : EIO;
  }
  if (!written) {
    std::remove(temporary.c_str());
    throw failure(error_number);
  }
}
