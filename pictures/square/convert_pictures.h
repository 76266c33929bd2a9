#pragma once
// Every picture file read, made square and small and written, on as many
// threads as asked; the result of each file is kept at its index, so that
// what is written does not depend on the number of threads or their timing.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Files larger than this are not read.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{256} << 20;

enum class FileOutcome {
  kWritten,
  kUnreadable,    // cannot be opened or read
  kFileTooLarge,  // more than kMaxPictureFileBytes
  kNotAPicture,
  kTooManyPixels,  // refused before decoding
  kBroken,         // broken, truncated or of an unread variant
};

struct ConvertedFile {
  FileOutcome outcome = FileOutcome::kWritten;
  std::string reason;  // a few words for the kinds that have them
};

struct ConversionJob {
  std::vector<std::string> sources;  // paths to read
  std::vector<std::string> targets;  // paths to write, one per source
  int side = 32;
  unsigned threads = 1;
};

// Converts every file. on_done runs on the calling thread now and then with
// the number of files done so far. False with the reason in *error when a
// picture could not be written (a full disk, say): the run must stop.
bool ConvertPictures(const ConversionJob& job, const std::function<void(std::size_t)>& on_done,
                     std::vector<ConvertedFile>* results, std::string* error);
