/*
 * Turns a BMP held in memory into pixels: the headers fill a Layout, whose compression then picks
 * the run-length or the plain decoder.
 */
#include "bmp/bmp_decoder.h"

#include "bmp/decode_pixels.h"
#include "bmp/read_headers.h"

DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels) {
  DecodedBmp result;
  Layout layout;
  result.error = ReadHeaders(data, size, max_pixels, &layout);
  if (result.error.empty()) {
    result.error = layout.RunLength() ? DecodeRunLength(data, size, layout, &result.pixels)
                                      : DecodeUncompressed(data, size, layout, &result.pixels);
  }
  // Whatever a decoder left in pixels is dropped with its memory; width and height are still 0
  // here.
  if (!result.error.empty()) {
    result.pixels.clear();
    result.pixels.shrink_to_fit();
    return result;
  }
  result.width = static_cast<int>(layout.width);
  result.height = static_cast<int>(layout.height);
  return result;
}
