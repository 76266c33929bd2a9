#include "bmp/decoder/bmp_decoder.h"

#include <algorithm>
#include <climits>

#include "bmp/decoder/decode_pixels.h"
#include "bmp/decoder/read_headers.h"

DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels) {
  return DecodeBmpTopLeft(data, size, INT_MAX, INT_MAX, max_pixels);
}

DecodedBmp DecodeBmpTopLeft(const std::uint8_t* data, std::size_t size, int columns, int rows,
                            std::uint64_t max_pixels) {
  DecodedBmp result;
  Layout layout;
  result.error = ReadHeaders(data, size, max_pixels, &layout);
  if (result.error.empty()) {
    const KeptPart kept{std::clamp<std::int64_t>(columns, 1, layout.width),
                        std::clamp<std::int64_t>(rows, 1, layout.height)};
    result.error = layout.RunLength()
                       ? DecodeRunLength(data, size, layout, kept, &result.pixels)
                       : DecodeUncompressed(data, size, layout, kept, &result.pixels);
    result.kept_width = static_cast<int>(kept.width);
    result.kept_height = static_cast<int>(kept.height);
  }
  if (!result.error.empty()) {
    result = DecodedBmp{0, 0, 0, 0, {}, std::move(result.error)};
    return result;
  }
  result.width = static_cast<int>(layout.width);
  result.height = static_cast<int>(layout.height);
  return result;
}
