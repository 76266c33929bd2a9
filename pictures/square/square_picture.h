#pragma once
// One picture file's bytes to the small square picture that is written: the
// header checked, the pixels decoded (JPEG at a reduced scale when the file is
// large enough), turned upright as the file says, 16-bit samples
// brought to 8, grey made colour, transparency flattened onto white, then
// the centred square shrunk to side x side (square_shrink.h). Each kind has
// its reader: libspng, TurboJPEG, giflib, libtiff, libwebp and the BMP
// stage's own; none of them prints anything.

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "pictures/square/decode_budget.h"

// A picture may have at most this many pixels, as its header declares them;
// larger ones are refused before decoding.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;

// Nor more pixels than this many for each byte of the file (JPEG: the
// second): even a picture of one flat colour takes more bytes than that, and
// a file of a few bytes cannot make the decoder set aside a whole frame.
constexpr std::uint64_t kMaxPixelsPerByte = 16384;
constexpr std::uint64_t kMaxJpegPixelsPerByte = 1024;

// Transparent pixels are laid over this grey level (white) in every channel.
constexpr std::uint8_t kBackground = 255;

enum class PictureFailure {
  kNone,
  kNotAPicture,  // not of a kind that is read
  kTooLarge,     // more pixels than kMaxPicturePixels, or no size at all
  kUndecodable,  // broken, truncated or of an unread variant
};

struct SquarePicture {
  PictureFailure failure = PictureFailure::kNone;
  std::string reason;                // a few words on a failure
  std::vector<std::uint8_t> pixels;  // side x side, rows from the top, B G R
};

// What decoding a file into a square of side holds beyond a few rows, told
// from its first bytes and its structure before decoding: JPEG, the picture
// at its reduced scale and, for a file of several scans (a progressive
// one), the coefficients of every block, 2 bytes each; WebP, the decoded
// part of a picture (4 bytes a pixel, 8 for an animation's canvases); TIFF,
// a run of rows and the strip or tile they come from, large where these
// cannot be read a row at a time; an interlaced GIF frame's colour indices.
// 0 for the kinds decoded a few rows at a time.
std::uint64_t BytesHeldWhole(const ByteSource& bytes, int side);

// Decodes that hold more than this share a budget of kLargeDecodesBudget
// bytes: a folder of files that are small but declare large pictures costs
// what that budget holds, not such a decode per core.
constexpr std::uint64_t kLargeDecodeBytes = std::uint64_t{16} << 20;

// The fixed part of a run's memory bound (100 MB, and 10 MB a worker for
// what is decoded a few rows at a time): ordinary progressive photographs
// (36 MB of coefficients at 12 megapixels) still decode side by side.
constexpr std::uint64_t kLargeDecodesBudget = std::uint64_t{100} << 20;

// Decoding uses the calling thread only; any number of threads may call it.
// The bytes may be a file's read whole or read from the file as the decoder
// asks for them (PNG, TIFF, GIF and JPEG; the WebP and BMP decoders take a
// file at once, and it is then read whole), with the same pixels and
// refusals.
// With large_decodes, those decodes that hold more than kLargeDecodeBytes
// wait on it for their bytes to fit (DecodeBudget).
SquarePicture MakeSquarePicture(const ByteSource& bytes, int side,
                                DecodeBudget* large_decodes = nullptr);

// BMP files larger than this are decoded from the file a row at a time, only
// their headers held, rather than read whole first: their pixels are stored
// as they are, and such a file is as large as the picture.
constexpr std::uint64_t kHeldBmpBytes = std::uint64_t{4} << 20;

// Files of other kinds larger than kHeldBmpBytes are read from the file in
// parts when their first bytes say they are PNG, TIFF, GIF or JPEG files,
// whose decoders ask for their bytes as they go.
bool DecodedFromFile(int fd);

// Whether the open file fd begins as a BMP file does.
bool StartsAsBmp(int fd);

// The same of a BMP file of size bytes, read from fd by offset (the file
// offset is left alone), with the same checks, refusals and pixels.
SquarePicture MakeSquarePictureOfBmpFile(int fd, std::uint64_t size, int side);
