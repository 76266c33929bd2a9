#include <spng.h>

#include <cstdlib>
#include <memory>

#include "tools/encoders/encoders.h"

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

std::string Encode(int width, int height, std::uint8_t colour_type, std::uint8_t bit_depth,
                   const void* samples, std::size_t size, int orientation) {
  Context context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!context) return {};
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.bit_depth = bit_depth;
  header.color_type = colour_type;
  std::string exif = ExifOrientationBlock(orientation);
  spng_exif exif_chunk{exif.size(), exif.data()};
  if (spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0 ||
      spng_set_ihdr(context.get(), &header) != 0 ||
      (orientation != 1 && spng_set_exif(context.get(), &exif_chunk) != 0) ||
      // RAW: the samples as a PNG stores them (16-bit ones big-endian).
      spng_encode_image(context.get(), samples, size, SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE) != 0) {
    return {};
  }
  std::size_t length = 0;
  int error = 0;
  void* png = spng_get_png_buffer(context.get(), &length, &error);
  if (png == nullptr || error != 0) return {};
  std::string bytes(static_cast<const char*>(png), length);
  std::free(png);
  return bytes;
}

}  // namespace

std::string EncodePng(const Raster& raster) {
  if (!IsWhole(raster)) return {};
  std::uint8_t colour_type = 0;
  switch (raster.channels) {
    case 1:
      colour_type = SPNG_COLOR_TYPE_GRAYSCALE;
      break;
    case 3:
      colour_type = SPNG_COLOR_TYPE_TRUECOLOR;
      break;
    case 4:
      colour_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
      break;
    default:
      return {};
  }
  return Encode(raster.width, raster.height, colour_type, 8, raster.samples.data(),
                raster.samples.size(), raster.orientation);
}

std::string EncodeBlackOneBitPng(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
  const std::vector<std::uint8_t> samples(row * static_cast<std::size_t>(height), 0);
  return Encode(width, height, SPNG_COLOR_TYPE_GRAYSCALE, 1, samples.data(), samples.size(), 1);
}

std::string EncodeGrey16Png(int width, int height, const std::vector<std::uint16_t>& samples) {
  if (width <= 0 || height <= 0 || samples.size() != static_cast<std::size_t>(width) * height)
    return {};
  std::vector<std::uint8_t> big_endian;
  big_endian.reserve(samples.size() * 2);
  for (const std::uint16_t sample : samples) {
    big_endian.push_back(static_cast<std::uint8_t>(sample >> 8));
    big_endian.push_back(static_cast<std::uint8_t>(sample & 0xFF));
  }
  return Encode(width, height, SPNG_COLOR_TYPE_GRAYSCALE, 16, big_endian.data(), big_endian.size(),
                1);
}
