#include <spng.h>

#include <cstdlib>
#include <memory>

#include "tools/encoders/encoders.h"

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

}  // namespace

std::string EncodePngSamples(const PngLayout& layout, const std::vector<std::uint8_t>& samples) {
  Context context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!context || layout.width <= 0 || layout.height <= 0) return {};
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(layout.width);
  header.height = static_cast<std::uint32_t>(layout.height);
  header.bit_depth = static_cast<std::uint8_t>(layout.bit_depth);
  header.color_type = static_cast<std::uint8_t>(layout.colour_type);
  header.interlace_method = layout.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
  spng_plte palette{};
  palette.n_entries = static_cast<std::uint32_t>(layout.palette.size() / 3);
  if (palette.n_entries > 256) return {};
  for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
    palette.entries[i].red = layout.palette[3 * i];
    palette.entries[i].green = layout.palette[3 * i + 1];
    palette.entries[i].blue = layout.palette[3 * i + 2];
  }
  std::string exif = ExifOrientationBlock(layout.orientation);
  spng_exif exif_chunk{exif.size(), exif.data()};
  if (spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0 ||
      spng_set_ihdr(context.get(), &header) != 0 ||
      (palette.n_entries > 0 && spng_set_plte(context.get(), &palette) != 0) ||
      (layout.orientation != 1 && spng_set_exif(context.get(), &exif_chunk) != 0) ||
      // RAW: the samples as a PNG stores them.
      spng_encode_image(context.get(), samples.data(), samples.size(), SPNG_FMT_RAW,
                        SPNG_ENCODE_FINALIZE) != 0) {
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
  PngLayout layout;
  layout.width = raster.width;
  layout.height = raster.height;
  layout.colour_type = colour_type;
  layout.orientation = raster.orientation;
  return EncodePngSamples(layout, raster.samples);
}

std::string EncodeBlackOneBitPng(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bit_depth = 1;
  return EncodePngSamples(layout,
                          std::vector<std::uint8_t>(row * static_cast<std::size_t>(height)));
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
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bit_depth = 16;
  return EncodePngSamples(layout, big_endian);
}
