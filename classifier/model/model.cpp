#include "classifier/model/model.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <linear.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "classifier/model/model_file_check.h"
#include "messages/quoted_path.h"
#include "output/replace_file.h"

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

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
    if (got <= 0) return false;
    written += static_cast<std::size_t>(got);
  }
  return true;
}

// load_model through a pipe, which no file size limit caps: a thread writes
// the bytes while the loader reads them.
model* LoadThroughPipe(const std::string& bytes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  std::thread writer;
  try {
    writer = std::thread([&bytes, fd = ends[1]] {
      // A loader that stops early closes the pipe; the write then fails, and
      // its SIGPIPE, blocked here, ends with this thread instead of the run.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      WriteAll(fd, bytes);
      close(fd);
    });
  } catch (const std::system_error&) {
    close(ends[0]);
    close(ends[1]);
    return nullptr;
  }
  model* loaded = load_model(("/proc/self/fd/" + std::to_string(ends[0])).c_str());
  close(ends[0]);
  writer.join();
  return loaded;
}

// load_model reads only a path, so the checked bytes go into a sealed
// in-memory file that nobody can change; where there is none, into a private
// temporary file; where those cannot take the bytes (a file size limit
// below the model's size, say), through a pipe. Each way the loader sees
// exactly what was checked.
model* LoadFromBytes(const std::string& bytes) {
  int fd = memfd_create("model", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  std::string temporary;
  if (fd < 0) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    temporary = (folder / "model_XXXXXX").string();
    fd = mkstemp(temporary.data());
    if (fd < 0) temporary.clear();
  }
  const bool copied = fd >= 0 && WriteAll(fd, bytes);
  model* loaded = nullptr;
  if (copied && temporary.empty()) {
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    loaded = load_model(("/proc/self/fd/" + std::to_string(fd)).c_str());
  } else if (copied) {
    loaded = load_model(temporary.c_str());
  }
  if (!temporary.empty()) std::remove(temporary.c_str());
  if (fd >= 0) close(fd);
  return copied ? loaded : LoadThroughPipe(bytes);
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
  // save_model opens the file by its name; ReplaceFileByName gives it one
  // whose content then replaces path whole.
  std::string error;
  const bool saved = ReplaceFileByName(
      path, [this](const std::string& name) { return save_model(name.c_str(), model_.get()) == 0; },
      &error);
  if (!saved) throw std::runtime_error("Cannot write the model file " + error);
}

std::runtime_error UnloadableModelError(const std::string& path) {
  return std::runtime_error("Cannot predict: the model file " + QuotedPath(path) +
                            " is missing or not a model file");
}
