#include "pictures/square/convert_pictures.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "bmp/bmp_writer.h"
#include "bmp/read_whole_file.h"
#include "messages/quoted_path.h"
#include "pictures/square/square_picture.h"

namespace {

ConvertedFile ConvertOne(const std::string& source, const std::string& target, int side,
                         bool* write_failed) {
  std::vector<std::uint8_t> bytes;
  switch (ReadWholeFile(source.c_str(), kMaxPictureFileBytes, FileKinds::kRegularOnly, &bytes)) {
    case ReadFileResult::kCannotOpen:
      return {FileOutcome::kUnreadable, std::strerror(errno != 0 ? errno : EIO)};
    case ReadFileResult::kTooLarge:
      return {FileOutcome::kFileTooLarge, ""};
    case ReadFileResult::kOk:
      break;
  }
  const SquarePicture picture = MakeSquarePicture(bytes, side);
  switch (picture.failure) {
    case PictureFailure::kNotAPicture:
      return {FileOutcome::kNotAPicture, ""};
    case PictureFailure::kTooLarge:
      return {FileOutcome::kTooManyPixels, picture.reason};
    case PictureFailure::kUndecodable:
      return {FileOutcome::kBroken, picture.reason};
    case PictureFailure::kNone:
      break;
  }
  const std::vector<std::uint8_t>& pixels = picture.pixels;
  const std::size_t row = static_cast<std::size_t>(side) * 3;
  const bool written = Write24BitBmp(target, side, side, [&pixels, row](int x, int y) {
    const std::uint8_t* bgr = pixels.data() + static_cast<std::size_t>(y) * row + 3 * x;
    RGBApixel pixel;
    pixel.Blue = bgr[0];
    pixel.Green = bgr[1];
    pixel.Red = bgr[2];
    return pixel;
  });
  if (!written) *write_failed = true;
  return {FileOutcome::kWritten, ""};
}

}  // namespace

bool ConvertPictures(const ConversionJob& job, const std::function<void(std::size_t)>& on_done,
                     std::vector<ConvertedFile>* results, std::string* error) {
  const std::size_t count = job.sources.size();
  results->assign(count, ConvertedFile());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex failure_lock;
  std::string failure;

  auto work = [&](bool reports) {
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      bool write_failed = false;
      try {
        (*results)[i] = ConvertOne(job.sources[i], job.targets[i], job.side, &write_failed);
      } catch (const std::exception&) {
        // Within the pixel limit this is a lack of memory: the picture is
        // passed over, the others may still fit.
        (*results)[i] = {FileOutcome::kBroken, "not enough memory to decode it"};
      }
      if (write_failed) {
        const int reason = errno != 0 ? errno : EIO;
        std::lock_guard<std::mutex> hold(failure_lock);
        if (failure.empty()) {
          failure = "cannot write " + QuotedPath(job.targets[i]) + ": " + std::strerror(reason);
        }
        stop = true;
      }
      ++done;
      if (reports) on_done(done);
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < job.threads && t < count; ++t) helpers.emplace_back(work, false);
  work(true);
  for (std::thread& helper : helpers) helper.join();
  on_done(done);
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  return true;
}
