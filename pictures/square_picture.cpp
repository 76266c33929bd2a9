#include "pictures/square_picture.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bmp/decoder/bmp_decoder.h"

#include "pictures/gif_first_frame.h"
#include "pictures/picture_header.h"
#include "pictures/png_pixels.h"
#include "pictures/square_shrink.h"
#include "pictures/tiff_pixels.h"

namespace {

SquarePicture Failed(PictureFailure failure, std::string reason) {
  SquarePicture result;
  result.failure = failure;
  result.reason = std::move(reason);
  return result;
}

// The largest JPEG scale-down (1/8, 1/4, 1/2) that still leaves the square at
// least four times the side: the decoder then averages 8 x 8 blocks itself,
// which costs a fraction of a full decode, and the area average does the rest.
int JpegReducedFlag(const PictureHeader& header, int side) {
  const std::uint32_t square = std::min(header.width, header.height);
  const std::uint32_t wanted = 4 * static_cast<std::uint32_t>(side);
  if (square / 8 >= wanted) return cv::IMREAD_REDUCED_COLOR_8;
  if (square / 4 >= wanted) return cv::IMREAD_REDUCED_COLOR_4;
  if (square / 2 >= wanted) return cv::IMREAD_REDUCED_COLOR_2;
  return cv::IMREAD_COLOR;
}

// Any depth and channel count the decoder gives, to 8-bit blue, green, red,
// with an alpha channel flattened onto the background.
bool ToBgr8(const cv::Mat& decoded, cv::Mat* bgr) {
  cv::Mat eight;
  switch (decoded.depth()) {
    case CV_8U:
      eight = decoded;
      break;
    case CV_16U:
      // 65535 to 255: divide by 257, rounded.
      decoded.convertTo(eight, CV_8U, 1.0 / 257.0);
      break;
    case CV_32F:
    case CV_64F:
      decoded.convertTo(eight, CV_8U, 255.0);
      break;
    default:
      return false;
  }
  const int channels = eight.channels();
  if (channels == 3) {
    *bgr = eight;
    return true;
  }
  if (channels != 1 && channels != 4) return false;
  bgr->create(eight.rows, eight.cols, CV_8UC3);
  for (int y = 0; y < eight.rows; ++y) {
    const std::uint8_t* in = eight.ptr<std::uint8_t>(y);
    std::uint8_t* out = bgr->ptr<std::uint8_t>(y);
    for (int x = 0; x < eight.cols; ++x, out += 3) {
      if (channels == 1) {
        out[0] = out[1] = out[2] = in[x];
        continue;
      }
      const std::uint8_t* pixel = in + 4 * x;
      const unsigned alpha = pixel[3];
      for (int c = 0; c < 3; ++c) out[c] = OverBackground(pixel[c], alpha, kBackground);
    }
  }
  return true;
}

// A JPEG file cut short still decodes, its missing part filled with grey;
// such a file has no end-of-image marker among its last bytes (a few cameras
// put a little data after it).
bool HasJpegEnd(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kTrailerBytes = 64 * 1024;
  const std::size_t from = bytes.size() > kTrailerBytes ? bytes.size() - kTrailerBytes : 0;
  for (std::size_t i = bytes.size(); i >= from + 2; --i) {
    if (bytes[i - 2] == 0xFF && bytes[i - 1] == 0xD9) return true;
  }
  return false;
}

// The decoders that fill a buffer of blue, green, red rows themselves.
bool DecodeToBuffer(PictureKind kind, const std::vector<std::uint8_t>& bytes, int* width,
                    int* height, std::vector<std::uint8_t>* bgr, std::string* error) {
  if (kind == PictureKind::kPng) return DecodePng(bytes, kBackground, width, height, bgr, error);
  if (kind == PictureKind::kGif) {
    return DecodeGifFirstFrame(bytes, kMaxPicturePixels, kBackground, width, height, bgr, error);
  }
  if (kind == PictureKind::kTiff) {
    return DecodeTiff(bytes, kMaxPicturePixels, kBackground, width, height, bgr, error);
  }
  // BMP: the reader the programs use for their own pictures.
  const DecodedBmp decoded = DecodeBmp(bytes.data(), bytes.size(), kMaxPicturePixels);
  if (!decoded.error.empty()) {
    *error = decoded.error;
    return false;
  }
  bgr->resize(decoded.pixels.size() * 3);
  for (std::size_t i = 0; i < decoded.pixels.size(); ++i) {
    (*bgr)[3 * i] = decoded.pixels[i].Blue;
    (*bgr)[3 * i + 1] = decoded.pixels[i].Green;
    (*bgr)[3 * i + 2] = decoded.pixels[i].Red;
  }
  *width = decoded.width;
  *height = decoded.height;
  return true;
}

}  // namespace

void SetUpPictureDecoding() {
  cv::setNumThreads(0);
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
}

SquarePicture MakeSquarePicture(const std::vector<std::uint8_t>& bytes, int side) {
  const PictureHeader header = ReadPictureHeader(bytes);
  if (header.kind == PictureKind::kUnknown) {
    return Failed(PictureFailure::kNotAPicture, "not a picture of a known kind");
  }
  if (header.width == 0 || header.height == 0) {
    return Failed(PictureFailure::kUndecodable, "no size in its header");
  }
  if (static_cast<std::uint64_t>(header.width) * header.height > kMaxPicturePixels) {
    return Failed(PictureFailure::kTooLarge,
                  std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels");
  }

  cv::Mat bgr;
  std::vector<std::uint8_t> buffer;
  const bool own_buffer = header.kind != PictureKind::kJpeg && header.kind != PictureKind::kWebp;
  if (header.kind == PictureKind::kJpeg && !HasJpegEnd(bytes)) {
    return Failed(PictureFailure::kUndecodable, "truncated");
  }
  if (own_buffer) {
    int width = 0;
    int height = 0;
    std::string error;
    if (!DecodeToBuffer(header.kind, bytes, &width, &height, &buffer, &error)) {
      return Failed(PictureFailure::kUndecodable, error);
    }
    bgr = cv::Mat(height, width, CV_8UC3, buffer.data());
  } else {
    // JPEG has no transparency: decoded as colour, which also turns it
    // upright by its EXIF orientation. WebP keeps its alpha.
    const int flags =
        header.kind == PictureKind::kJpeg ? JpegReducedFlag(header, side) : cv::IMREAD_UNCHANGED;
    cv::Mat decoded;
    try {
      decoded = cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8U,
                                     const_cast<std::uint8_t*>(bytes.data())),
                             flags);
    } catch (const cv::Exception&) {
      decoded.release();
    }
    if (decoded.empty()) return Failed(PictureFailure::kUndecodable, "broken or truncated");
    if (!ToBgr8(decoded, &bgr)) {
      return Failed(PictureFailure::kUndecodable, "an unread sample format");
    }
  }
  if (bgr.rows < 1 || bgr.cols < 1) return Failed(PictureFailure::kUndecodable, "no pixels");

  const BgrView view{bgr.ptr<std::uint8_t>(0), bgr.cols, bgr.rows, bgr.step[0]};
  SquarePicture result;
  result.pixels = ShrinkCentredSquare(view, side);
  return result;
}
