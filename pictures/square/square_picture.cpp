/*
 * Turns a picture file into its small square: the header is read and checked against the limits
 * first, and only then does a decoder run. Shrink does the checks and passes the decoder callbacks
 * that feed a SquareShrink, so the decoders know nothing of the result's size except for JPEG's
 * reduced scale. MakeSquarePicture covers the kinds through Decode and can wait on a shared budget
 * beforehand; MakeSquarePictureOfBmpFile holds only a BMP file's head and lets the decoder use the
 * descriptor for the rest.
 */
#include "pictures/square/square_picture.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "bmp/decoder/bmp_decoder.h"
#include "files/read_whole_file.h"
#include "pictures/decoders/bmp_pixels.h"
#include "pictures/decoders/gif_first_frame.h"
#include "pictures/decoders/jpeg_pixels.h"
#include "pictures/bounds/jpeg_scans.h"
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

// A JPEG file is reduced while decoded no further than four times the side:
// the area average does the rest from there.
int JpegMinSide(int side) {
  return 4 * side;
}

// The bytes of a file for the decoders that take all of it at once: read
// whole into read when they are read from the file.
const std::vector<std::uint8_t>& Whole(const ByteSource& bytes, std::vector<std::uint8_t>* read) {
  // The result refers to the source's own bytes or to read, so both must outlive its use.
  if (bytes.held() != nullptr) return *bytes.held();
  bytes.ReadAll(read);
  return *read;
}

bool Decode(const PictureHeader& header, const ByteSource& bytes, int side, const PictureRows& rows,
            std::string* error) {
  std::vector<std::uint8_t> read;
  switch (header.kind) {
    case PictureKind::kPng:
      return DecodePng(bytes, kBackground, rows, error);
    case PictureKind::kTiff:
      return DecodeTiff(bytes, kMaxPicturePixels, kTiffRunBytes, kBackground, rows, error);
    case PictureKind::kJpeg: {
      int width = 0;
      int height = 0;
      std::vector<std::uint8_t> bgr;
      // The decoder fills bgr with the picture as stored, perhaps reduced; its rows are handed on
      // afterwards with the orientation the header reader found.
      return DecodeJpeg(bytes, JpegMinSide(side), &width, &height, &bgr, error) &&
             GiveWholePicture(rows, width, height, header.orientation, bgr);
    }
    case PictureKind::kGif:
      // The frame may be larger than the screen, and is held to the file's
      // bytes as the screen is.
      return DecodeGifFirstFrame(bytes,
                                 std::min(kMaxPicturePixels, kMaxPixelsPerByte * bytes.size()),
                                 kBackground, rows, error);
    case PictureKind::kWebp:
      return DecodeWebp(Whole(bytes, &read), kBackground, rows, error);
    case PictureKind::kBmp: {
      const std::vector<std::uint8_t>& whole = Whole(bytes, &read);
      // The whole file is held, so the held count equals the file size, and -1 stands where a
      // descriptor would go.
      return DecodeBmpPicture({whole.data(), whole.size(), whole.size(), -1}, kMaxPicturePixels,
                              kBackground, rows, error);
    }
    case PictureKind::kUnknown:
      break;
  }
  *error = "not a picture of a known kind";
  return false;
}

// The header's limits checked, then the rows that decode gives shrunk.
SquarePicture Shrink(const PictureHeader& header, std::uint64_t file_size, int side,
                     const std::function<bool(const PictureRows&, std::string*)>& decode) {
  if (header.kind == PictureKind::kUnknown) {
    return Failed(PictureFailure::kNotAPicture, "not a picture of a known kind");
  }
  if (header.width == 0 || header.height == 0) {
    return Failed(PictureFailure::kUndecodable, "no size in its header");
  }
  // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass the limits.
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * header.height;
  const std::string sides = std::to_string(header.width) + " x " + std::to_string(header.height);
  if (pixels > kMaxPicturePixels) return Failed(PictureFailure::kTooLarge, sides + " pixels");
  const std::uint64_t per_byte =
      header.kind == PictureKind::kJpeg ? kMaxJpegPixelsPerByte : kMaxPixelsPerByte;
  // A 1000-byte file may declare 16384000 pixels, or 1024000 as a JPEG. From 4096 bytes on (65536
  // for JPEG) the overall limit is the tighter one or equal to it.
  if (pixels > per_byte * file_size) {
    return Failed(PictureFailure::kTooLarge,
                  sides + " pixels in a file of " + std::to_string(file_size) + " bytes");
  }
  // The decoder names the sides before its first row; the shrink holds
  // only its sums.
  std::unique_ptr<SquareShrink> shrink;
  PictureRows rows;
  // Sized from what the decoder reports, not from the header, because a JPEG may arrive at a
  // reduced scale. It must run before the row callbacks, which use shrink unchecked, and it
  // returns the square the decoder is to supply. The callbacks refer to locals, so they must not
  // be kept after decode returns.
  rows.start = [&shrink, side](int width, int height, int orientation) {
    shrink = std::make_unique<SquareShrink>(width, height, orientation, side);
    return shrink->Square();
  };
  rows.row = [&shrink](int y, const std::uint8_t* bgr) { shrink->AddRow(y, bgr); };
  rows.part = [&shrink](int y, int first, int step, const std::uint8_t* bgr) {
    shrink->AddRowPart(y, first, step, bgr);
  };
  // Stands as the reason if decode succeeds without ever calling start.
  std::string error = "no pixels";
  if (!decode(rows, &error) || !shrink) {
    return Failed(PictureFailure::kUndecodable, error);
  }
  SquarePicture result;
  result.pixels = shrink->Result();
  return result;
}

}  // namespace

namespace {

// BytesHeldWhole of a file whose header is read.
std::uint64_t HeldWhole(const PictureHeader& header, const ByteSource& bytes, int side) {
  // Filled only for a WebP file not yet in memory, and released on return, before the decode.
  std::vector<std::uint8_t> read;
  switch (header.kind) {
    case PictureKind::kJpeg:
      return JpegBytesHeldWhole(bytes, JpegMinSide(side));
    case PictureKind::kWebp:
      return WebpBytesHeldWhole(Whole(bytes, &read), std::uint64_t{header.width} * header.height);
    case PictureKind::kTiff:
      return TiffBytesHeldWhole(bytes, kTiffRunBytes);
    case PictureKind::kGif:
      return GifBytesHeldWhole(bytes);
    default:
      return 0;
  }
}

}  // namespace

std::uint64_t BytesHeldWhole(const ByteSource& bytes, int side) {
  return HeldWhole(ReadPictureHeader(bytes), bytes, side);
}

SquarePicture MakeSquarePicture(const ByteSource& bytes, int side, DecodeBudget* large_decodes) {
  const PictureHeader header = ReadPictureHeader(bytes);
  const std::uint64_t held = large_decodes != nullptr ? HeldWhole(header, bytes, side) : 0;
  // Lives until Shrink has returned, so the bytes stay counted for the whole decode. At or below
  // the threshold the budget is null and nothing waits; exactly 16 MiB still passes freely.
  const DecodeBudget::Share share(held > kLargeDecodeBytes ? large_decodes : nullptr, held);
  return Shrink(header, bytes.size(), side, [&](const PictureRows& rows, std::string* error) {
    return Decode(header, bytes, side, rows, error);
  });
}

bool DecodedFromFile(int fd) {
  // Eight bytes suffice for the kinds asked about, PNG's signature being the longest. WebP needs
  // twelve, so it comes out as unknown and gives false.
  std::vector<std::uint8_t> first(8);
  first.resize(ReadFileUpTo(fd, 0, first.size(), first.data()));
  const PictureKind kind = ReadPictureHeader(first).kind;
  return kind == PictureKind::kPng || kind == PictureKind::kTiff || kind == PictureKind::kGif ||
         kind == PictureKind::kJpeg;
}

bool StartsAsBmp(int fd) {
  std::uint8_t first[2];
  return ReadFileAt(fd, 0, sizeof first, first) && first[0] == 'B' && first[1] == 'M';
}

SquarePicture MakeSquarePictureOfBmpFile(int fd, std::uint64_t size, int side) {
  // The headers, then as much more as they say lies before the pixels.
  std::vector<std::uint8_t> head(static_cast<std::size_t>(BmpHeadBytes(nullptr, 0, size)));
  bool read = ReadFileAt(fd, 0, head.size(), head.data());
  if (read) {
    const std::size_t first = head.size();
    // Asked again with the first bytes at hand, BmpHeadBytes may want more; only the part after
    // first is then read. If it wants no more, the second read is skipped.
    head.resize(static_cast<std::size_t>(BmpHeadBytes(head.data(), first, size)));
    read = head.size() <= first || ReadFileAt(fd, first, head.size() - first, head.data() + first);
  }
  if (!read) return Failed(PictureFailure::kUndecodable, "file could not be read to its end");
  const PictureHeader header = ReadPictureHeader(head);
  // Checked against the size of the file, not of head, which would make the pixels-per-byte limit
  // far too strict.
  return Shrink(header, size, side, [&](const PictureRows& rows, std::string* error) {
    return DecodeBmpPicture({head.data(), head.size(), size, fd}, kMaxPicturePixels, kBackground,
                            rows, error);
  });
}
