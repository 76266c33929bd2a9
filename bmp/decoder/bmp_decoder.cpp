#include "bmp/decoder/bmp_decoder.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "bmp/decoder/decode_pixels.h"
#include "bmp/decoder/little_endian.h"
#include "bmp/decoder/read_headers.h"
#include "files/read_whole_file.h"

namespace {

// More than every header and a full palette take, so that a file whose
// pixel data begins early is held no further than this.
constexpr std::uint64_t kHeadBytes = 4096;

}  // namespace

std::uint64_t BmpHeadBytes(const std::uint8_t* first, std::size_t count, std::uint64_t file_size) {
  // The pixel data's offset is the file header's last field; the headers
  // are read against the bytes held, which then are all the file has up to
  // there, so that they are refused as in a whole read.
  const std::uint64_t offset = count >= kFileHeaderSize ? U32(first + 10) : 0;
  return std::min(file_size, std::max(kHeadBytes, offset));
}

std::string DecodeBmpRows(const BmpSource& file, std::uint64_t max_pixels, const BmpRows& rows) {
  Layout layout;
  std::string error = ReadHeaders(file.data, file.held, max_pixels, &layout);
  if (!error.empty()) return error;
  const BmpWindow wanted =
      rows.start(static_cast<int>(layout.width), static_cast<int>(layout.height));
  const PixelWindow window{wanted.left, wanted.top, wanted.width, wanted.height};
  const WindowRow row = [&rows](std::int64_t y, const RGBApixel* pixels) {
    rows.row(static_cast<int>(y), pixels);
  };
  if (!layout.RunLength()) {
    return DecodeUncompressed({file.fd >= 0 ? nullptr : file.data, file.size, file.fd}, layout,
                              window, row);
  }
  if (file.fd < 0) return DecodeRunLength(file.data, file.held, layout, window, row);
  std::vector<std::uint8_t> whole(static_cast<std::size_t>(file.size));
  if (!ReadFileAt(file.fd, 0, whole.size(), whole.data())) {
    return "file could not be read to its end";
  }
  return DecodeRunLength(whole.data(), whole.size(), layout, window, row);
}

DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels) {
  return DecodeBmpTopLeft(data, size, INT_MAX, INT_MAX, max_pixels);
}

DecodedBmp DecodeBmpTopLeft(const std::uint8_t* data, std::size_t size, int columns, int rows,
                            std::uint64_t max_pixels) {
  DecodedBmp result;
  BmpRows into;
  into.start = [&](int width, int height) {
    result.width = width;
    result.height = height;
    result.kept_width = std::clamp(columns, 1, width);
    result.kept_height = std::clamp(rows, 1, height);
    result.pixels.resize(static_cast<std::size_t>(result.kept_width) *
                         static_cast<std::size_t>(result.kept_height));
    return BmpWindow{0, 0, result.kept_width, result.kept_height};
  };
  into.row = [&](int y, const RGBApixel* pixels) {
    std::copy(pixels, pixels + result.kept_width,
              result.pixels.data() +
                  static_cast<std::size_t>(y) * static_cast<std::size_t>(result.kept_width));
  };
  std::string error = DecodeBmpRows({data, size, size, -1}, max_pixels, into);
  if (!error.empty()) return DecodedBmp{0, 0, 0, 0, {}, std::move(error)};
  return result;
}
