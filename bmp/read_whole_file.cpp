#include "bmp/read_whole_file.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes,
                             std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return ReadFileResult::kCannotOpen;
  // The size of a plain file is known beforehand: refuse a huge one unread.
  // Devices and pipes are bounded while reading.
  struct stat status;
  if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) return ReadFileResult::kTooLarge;
    bytes->reserve(static_cast<std::size_t>(status.st_size));
  }
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got > max_bytes - bytes->size()) {
      bytes->clear();
      return ReadFileResult::kTooLarge;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) {  // a folder fails here
    bytes->clear();
    return ReadFileResult::kCannotOpen;
  }
  return ReadFileResult::kOk;
}
