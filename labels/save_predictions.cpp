#include "labels/save_predictions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "messages/quoted_path.h"

namespace {

// Hands the message to the caller, if it wants one, and gives false.
bool FalseWithReason(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return false;
}

std::string CannotWrite(const std::string& path, int error_number) {
  return "cannot write the predictions file " + QuotedPath(path, 200) + ": " +
         std::strerror(error_number);
}

// Writes every line and flushes; false with errno set when a write failed.
bool WriteLines(std::FILE* file, const TFileList& file_list,
                const std::vector<std::int32_t>& labels) {
  std::string line;
  for (std::size_t i = 0; i < file_list.size(); ++i) {
    line.assign(file_list[i].first);
    line += ' ';
    line += std::to_string(labels[i]);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}

// Devices, pipes and links are written in place: there is no file of ours to
// swap in.
bool WriteInPlace(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                  const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return FalseWithReason(error, CannotWrite(path, errno));
  bool written = WriteLines(file, file_list, labels);
  int error_number = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error_number = errno;
  }
  return written || FalseWithReason(error, CannotWrite(path, error_number));
}

// Writes a temporary file beside path and renames it into place only when it
// is complete, so that a failure leaves an existing file untouched.
bool WriteThroughTemporary(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                           const std::string& path, const struct stat* existing,
                           std::string* error) {
  // Replacing a file must not get round its write protection.
  if (existing != nullptr && access(path.c_str(), W_OK) != 0) {
    return FalseWithReason(error, CannotWrite(path, errno));
  }
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder + ".predictions." + std::to_string(getpid()) + "." +
                std::to_string(attempt) + ".tmp";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // A writable file in a folder we may not create files in is still
    // written, in place, as it always could be.
    if (existing != nullptr && (errno == EACCES || errno == EPERM)) {
      return WriteInPlace(file_list, labels, path, error);
    }
    return FalseWithReason(error, CannotWrite(path, errno));
  }
  // The replacement keeps the permissions of the file it replaces.
  if (existing != nullptr) (void)fchmod(fd, existing->st_mode & 07777);

  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    int error_number = errno;
    close(fd);
    unlink(temporary.c_str());
    return FalseWithReason(error, CannotWrite(path, error_number));
  }
  bool written = WriteLines(file, file_list, labels) && fsync(fd) == 0;
  int error_number = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error_number = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error_number = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    return FalseWithReason(error, CannotWrite(path, error_number));
  }
  return true;
}

}  // namespace

bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path, std::string* error) {
  // Checked in every build: a mismatch would pair paths with wrong labels.
  if (file_list.size() != labels.size()) {
    return FalseWithReason(error, "file_list.size() == labels.size() does not hold (" +
                                      std::to_string(file_list.size()) + " paths, " +
                                      std::to_string(labels.size()) +
                                      " labels); nothing is written");
  }
  if (path.empty()) return FalseWithReason(error, CannotWrite(path, ENOENT));
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return FalseWithReason(error, CannotWrite(path, errno));
    return WriteThroughTemporary(file_list, labels, path, nullptr, error);
  }
  if (S_ISREG(status.st_mode)) {
    return WriteThroughTemporary(file_list, labels, path, &status, error);
  }
  return WriteInPlace(file_list, labels, path, error);
}
