#include "pictures/square/convert_pictures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>

#include "bmp/bmp_writer.h"
#include "files/byte_source.h"
#include "files/read_whole_file.h"
#include "messages/quoted_path.h"
#include "parallel/parallel_tasks.h"
#include "pictures/square/square_picture.h"

namespace {

ConvertedFile ConvertOne(const std::string& source, const std::string& target, int side,
                         DecodeBudget* large_decodes, bool* write_failed) {
  OpenedFile file;
  std::vector<std::uint8_t> bytes;
  ReadFileResult read =
      OpenFileToRead(source.c_str(), kMaxPictureFileBytes, FileKinds::kRegularOnly, &file);
  // A large BMP file is decoded from the file, not held whole, and a large
  // PNG, TIFF, GIF or JPEG file is read from the file as its decoder asks.
  const bool large = read == ReadFileResult::kOk && file.size() > kHeldBmpBytes;
  const bool rows_from_file = large && StartsAsBmp(file.fd());
  const bool bytes_from_file = large && !rows_from_file && DecodedFromFile(file.fd());
  if (read == ReadFileResult::kOk && !rows_from_file && !bytes_from_file) {
    read = ReadRestOfFile(file, kMaxPictureFileBytes, &bytes);
  }
  switch (read) {
    case ReadFileResult::kCannotOpen:
      return {FileOutcome::kUnreadable, std::strerror(errno != 0 ? errno : EIO)};
    case ReadFileResult::kTooLarge:
      return {FileOutcome::kFileTooLarge, ""};
    case ReadFileResult::kOk:
      break;
  }
  const SquarePicture picture =
      rows_from_file    ? MakeSquarePictureOfBmpFile(file.fd(), file.size(), side)
      : bytes_from_file ? MakeSquarePicture(ByteSource(file.fd(), file.size()), side, large_decodes)
                        : MakeSquarePicture(bytes, side, large_decodes);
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

// A picture that could not be written: it stops the run.
struct WriteFailure {
  std::string message;
};

}  // namespace

bool ConvertPictures(const ConversionJob& job, const std::function<void(std::size_t)>& on_done,
                     std::vector<ConvertedFile>* results, std::string* error) {
  const std::size_t count = job.sources.size();
  results->assign(count, ConvertedFile());
  std::atomic<std::size_t> done{0};
  std::mutex failure_lock;  // strerror's text is not the threads' to share
  DecodeBudget large_decodes(kLargeDecodesBudget);
  // The first thread reports the progress; a write that fails stops the
  // run, its reason taken before anything else can change errno.
  const auto convert = [&](std::size_t i, int thread) {
    bool write_failed = false;
    try {
      (*results)[i] =
          ConvertOne(job.sources[i], job.targets[i], job.side, &large_decodes, &write_failed);
    } catch (const std::exception&) {
      // Within the pixel limit this is a lack of memory: the picture is
      // passed over, the others may still fit.
      (*results)[i] = {FileOutcome::kBroken, "not enough memory to decode it"};
    }
    std::string failure;
    if (write_failed) {
      const int reason = errno != 0 ? errno : EIO;
      const std::lock_guard<std::mutex> hold(failure_lock);
      failure = "cannot write " + QuotedPath(job.targets[i]) + ": " + std::strerror(reason);
    }
    ++done;
    if (thread == 0) on_done(done);
    if (!failure.empty()) throw WriteFailure{failure};
  };
  const int threads = static_cast<int>(std::min<unsigned>(job.threads, INT_MAX));
  try {
    RunTasks(count, threads, convert);
  } catch (const WriteFailure& failure) {
    on_done(done);
    *error = failure.message;
    return false;
  }
  on_done(done);
  return true;
}
