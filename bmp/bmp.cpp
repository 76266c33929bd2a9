/*
 * Keeps a picture as one row-major array of pixels, sized blank or filled from a file that is read
 * whole and then decoded. It tracks two sizes: the full one, to which stray reads are clamped, and
 * the kept one, which gives the stored part and its row stride. Loading starts from a default
 * picture and takes over the decoder's result only after every check has passed, so a failed load
 * leaves that default behind, prints a line on standard output and returns false.
 */
#include "bmp/bmp.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <new>
#include <utility>

#include "bmp/decoder/bmp_decoder.h"
#include "files/read_whole_file.h"
#include "messages/terminal_text.h"

namespace {
constexpr int kMaxSide = 65535;
constexpr long long kMaxPixels = static_cast<long long>(kMaxBmpPixels);
// Far above any picture within the size bounds (2^26 pixels of 4 bytes).
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 29;

// A path as the error lines show it: a name may hold control characters that
// a terminal would obey.
std::string Shown(const char* path) {
  // The stream named here is the one the error lines are written to.
  return ForTerminal(path, stdout);
}
}  // namespace

BMP::BMP() : pixels_(1) {}

bool BMP::SetSize(int width, int height) {
  // The product is taken in long long: two sides of 65535 give 4294836225, too large for an int.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    return false;
  }
  // Allocating comes before the sizes change, so if it throws they still have their old values.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), RGBApixel{});
  width_ = kept_width_ = width;
  height_ = kept_height_ = height;
  return true;
}

bool BMP::SetPixel(int x, int y, RGBApixel pixel) {
  // Writes outside the kept part are refused, not clamped as reads are.
  if (x < 0 || y < 0 || x >= kept_width_ || y >= kept_height_) return false;
  // With a kept width of 28, pixel (3, 2) is at 2 * 28 + 3 = 59.
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_width_) +
          static_cast<std::size_t>(x)] = pixel;
  return true;
}

RGBApixel BMP::GetClampedPixel(int x, int y) const {
  if (clamped_reads_ < kMaxClampWarnings) {
    std::cout << "EasyBMP Warning: Attempted to access non-existent pixel;" << std::endl
              << "                 Truncating request to fit in the range [0," << width_ - 1
              << "] x [0," << height_ - 1 << "]." << std::endl;
  }
  ++clamped_reads_;
  // In a 28 x 28 picture, (-1, 30) becomes (0, 27).
  return KeptPixel(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

void BMP::ReportClampedReads() const {
  // Reads up to the limit were already reported one by one, so just the excess is summed up here.
  if (clamped_reads_ > kMaxClampWarnings) {
    const std::uint64_t more = clamped_reads_ - kMaxClampWarnings;
    std::cout << "EasyBMP Warning: " << more
              << (more == 1 ? " more read of a non-existent pixel was"
                            : " more reads of non-existent pixels were")
              << " moved to the nearest edge pixel." << std::endl;
  }
  clamped_reads_ = 0;
}

bool BMP::ReadFromFile(const char* path) {
  // No side reaches INT_MAX, so these limits cut nothing off.
  return ReadTopLeft(path, INT_MAX, INT_MAX);
}

bool BMP::ReadTopLeft(const char* path, int columns, int rows) {
  *this = BMP();
  if (path == nullptr) path = "";
  try {
    // Both the file's bytes and the decoded pixels are allocated inside this call, so one handler
    // covers them.
    return ReadDecoded(path, columns, rows);
  } catch (const std::bad_alloc&) {
    *this = BMP();
    std::cout << "EasyBMP Error: " << Shown(path) << ": not enough memory to read the file."
              << std::endl;
    return false;
  }
}

bool BMP::ReadDecoded(const char* path, int columns, int rows) {
  std::vector<std::uint8_t> bytes;
  switch (ReadWholeFile(path, kMaxFileBytes, FileKinds::kRegularOnly, &bytes)) {
    case ReadFileResult::kOk:
      break;
    case ReadFileResult::kCannotOpen:
      std::cout << "EasyBMP Error: Cannot open file " << Shown(path) << " for input." << std::endl;
      return false;
    case ReadFileResult::kTooLarge:
      std::cout << "EasyBMP Error: " << Shown(path) << ": file is larger than " << kMaxFileBytes
                << " bytes." << std::endl;
      return false;
  }
  DecodedBmp decoded = DecodeBmpTopLeft(bytes.data(), bytes.size(), columns, rows);
  if (!decoded.error.empty()) {
    std::cout << "EasyBMP Error: " << Shown(path) << ": " << decoded.error << "." << std::endl;
    return false;
  }
  width_ = decoded.width;
  height_ = decoded.height;
  kept_width_ = decoded.kept_width;
  kept_height_ = decoded.kept_height;
  pixels_ = std::move(decoded.pixels);
  return true;
}
