// Loaded into a program with LD_PRELOAD: each flush to the disk is written
// to the file that RECORD_SYNCS names before it is done, one line each:
// "file DEVICE INODE" for a file's or a folder's flush (fsync, fdatasync),
// "all" for a flush of a whole file system (sync, syncfs).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* line) {
  const char* log = std::getenv("RECORD_SYNCS");
  if (log == nullptr) return;
  const int saved = errno;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // One write a line: lines of several threads never mix.
    std::size_t length = 0;
    while (line[length] != '\0') ++length;
    if (write(fd, line, length) != static_cast<ssize_t>(length)) std::abort();
    close(fd);
  }
  errno = saved;
}

void RecordFile(int fd) {
  struct stat status {};
  char line[96];
  if (fstat(fd, &status) != 0) return;
  std::snprintf(line, sizeof line, "file %llu %llu\n",
                static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  Record(line);
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  RecordFile(fd);
  return Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  RecordFile(fd);
  return Real<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd) {
  Record("all\n");
  return Real<int (*)(int)>("syncfs")(fd);
}

void sync() {
  Record("all\n");
  Real<void (*)()>("sync")();
}

}  // extern "C"
