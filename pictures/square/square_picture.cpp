#include "pictures/square/square_picture.h"

#include <memory>

#include "bmp/decoder/bmp_decoder.h"
#include "pictures/decoders/gif_first_frame.h"
#include "pictures/decoders/jpeg_pixels.h"
#include "pictures/decoders/picture_rows.h"
#include "pictures/header/picture_header.h"
#include "pictures/decoders/png_pixels.h"
#include "pictures/decoders/tiff_pixels.h"
#include "pictures/decoders/webp_pixels.h"
#include "pictures/square/square_shrink.h"

namespace {

SquarePicture Failed(PictureFailure failure, std::string reason) {
  SquarePicture result;
  result.failure = failure;
  result.reason = std::move(reason);
  return result;
}

// BMP: the reader the programs use for their own pictures, which holds the
// picture whole; its square handed over a row at a time.
bool DecodeBmpFile(const std::vector<std::uint8_t>& bytes, const PictureRows& rows,
                   std::string* error) {
  const DecodedBmp decoded = DecodeBmp(bytes.data(), bytes.size(), kMaxPicturePixels);
  if (!decoded.error.empty()) {
    *error = decoded.error;
    return false;
  }
  if (decoded.width < 1 || decoded.height < 1 ||
      decoded.pixels.size() !=
          static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height)) {
    return false;
  }
  const StoredSquare square = rows.start(decoded.width, decoded.height, 1);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  for (int y = square.top; y < square.top + square.side; ++y) {
    const RGBApixel* row = decoded.pixels.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(decoded.width) +
                           static_cast<std::size_t>(square.left);
    for (std::size_t x = 0; x < static_cast<std::size_t>(square.side); ++x) {
      bgr[3 * x] = row[x].Blue;
      bgr[3 * x + 1] = row[x].Green;
      bgr[3 * x + 2] = row[x].Red;
    }
    rows.row(y, bgr.data());
  }
  return true;
}

bool Decode(const PictureHeader& header, const std::vector<std::uint8_t>& bytes, int side,
            const PictureRows& rows, std::string* error) {
  switch (header.kind) {
    case PictureKind::kPng:
      return DecodePng(bytes, kBackground, rows, error);
    case PictureKind::kTiff:
      return DecodeTiff(bytes, kMaxPicturePixels, kTiffRunBytes, kBackground, rows, error);
    case PictureKind::kJpeg: {
      // Reduced no further than four times the side: the area average does
      // the rest from there.
      int width = 0;
      int height = 0;
      std::vector<std::uint8_t> bgr;
      return DecodeJpeg(bytes, 4 * side, &width, &height, &bgr, error) &&
             GiveWholePicture(rows, width, height, header.orientation, bgr);
    }
    case PictureKind::kGif:
      return DecodeGifFirstFrame(bytes, kMaxPicturePixels, kBackground, rows, error);
    case PictureKind::kWebp:
      return DecodeWebp(bytes, kBackground, rows, error);
    case PictureKind::kBmp:
      return DecodeBmpFile(bytes, rows, error);
    case PictureKind::kUnknown:
      break;
  }
  *error = "not a picture of a known kind";
  return false;
}

}  // namespace

SquarePicture MakeSquarePicture(const std::vector<std::uint8_t>& bytes, int side) {
  const PictureHeader header = ReadPictureHeader(bytes);
  if (header.kind == PictureKind::kUnknown) {
    return Failed(PictureFailure::kNotAPicture, "not a picture of a known kind");
  }
  if (header.width == 0 || header.height == 0) {
    return Failed(PictureFailure::kUndecodable, "no size in its header");
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * header.height;
  const std::string sides = std::to_string(header.width) + " x " + std::to_string(header.height);
  if (pixels > kMaxPicturePixels) return Failed(PictureFailure::kTooLarge, sides + " pixels");
  const std::uint64_t per_byte =
      header.kind == PictureKind::kJpeg ? kMaxJpegPixelsPerByte : kMaxPixelsPerByte;
  if (pixels > per_byte * bytes.size()) {
    return Failed(PictureFailure::kTooLarge,
                  sides + " pixels in a file of " + std::to_string(bytes.size()) + " bytes");
  }
  // The decoder names the sides before its first row; the shrink holds
  // only its sums.
  std::unique_ptr<SquareShrink> shrink;
  PictureRows rows;
  rows.start = [&shrink, side](int width, int height, int orientation) {
    shrink = std::make_unique<SquareShrink>(width, height, orientation, side);
    return shrink->Square();
  };
  rows.row = [&shrink](int y, const std::uint8_t* bgr) { shrink->AddRow(y, bgr); };
  rows.part = [&shrink](int y, int first, int step, const std::uint8_t* bgr) {
    shrink->AddRowPart(y, first, step, bgr);
  };
  std::string error = "no pixels";
  if (!Decode(header, bytes, side, rows, &error) || !shrink) {
    return Failed(PictureFailure::kUndecodable, error);
  }
  SquarePicture result;
  result.pixels = shrink->Result();
  return result;
}
