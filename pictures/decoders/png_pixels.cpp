#include "pictures/decoders/png_pixels.h"

#include <spng.h>

#include <memory>

#include "pictures/decoders/exif_orientation.h"

namespace {

// Ancillary chunks (text, profiles) beyond these sizes are an attack, not a
// picture.
constexpr std::size_t kMaxChunkBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{64} << 20;

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

bool Fail(int code, std::string* error) {
  *error = code == SPNG_IO_EOF || code == SPNG_EOF ? std::string("truncated") : spng_strerror(code);
  return false;
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& bytes, std::uint8_t background, int* width,
               int* height, int* orientation, std::vector<std::uint8_t>* bgr, std::string* error) {
  std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) return Fail(SPNG_EMEM, error);
  spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
  int code = spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
  spng_ihdr header;
  if (code == 0) code = spng_get_ihdr(context.get(), &header);
  // 8-bit colour without transparency, the common case, comes out as it is;
  // everything else as 8-bit colour with alpha, laid over the background.
  spng_trns transparency;
  const bool plain = code == 0 && header.color_type == SPNG_COLOR_TYPE_TRUECOLOR &&
                     header.bit_depth == 8 &&
                     spng_get_trns(context.get(), &transparency) == SPNG_ECHUNKAVAIL;
  const int format = plain ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8;
  std::size_t size = 0;
  if (code == 0) code = spng_decoded_image_size(context.get(), format, &size);
  if (code != 0) return Fail(code, error);
  std::vector<std::uint8_t> decoded(size);
  code = spng_decode_image(context.get(), decoded.data(), decoded.size(), format,
                           plain ? 0 : SPNG_DECODE_TRNS);
  if (code != 0) return Fail(code, error);

  const std::size_t pixels = static_cast<std::size_t>(header.width) * header.height;
  bgr->resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* out = bgr->data() + 3 * i;
    if (plain) {
      const std::uint8_t* in = decoded.data() + 3 * i;
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      continue;
    }
    const std::uint8_t* in = decoded.data() + 4 * i;
    out[0] = OverBackground(in[2], in[3], background);
    out[1] = OverBackground(in[1], in[3], background);
    out[2] = OverBackground(in[0], in[3], background);
  }
  spng_exif exif;
  *orientation =
      spng_get_exif(context.get(), &exif) == 0
          ? ExifOrientation(reinterpret_cast<const std::uint8_t*>(exif.data), exif.length)
          : 1;
  *width = static_cast<int>(header.width);
  *height = static_cast<int>(header.height);
  return true;
}
