#include "pictures/decoders/png_pixels.h"

#include <spng.h>

#include <algorithm>
#include <memory>

#include "pictures/orientation/exif_orientation.h"
#include "pictures/decoders/picture_rows.h"
#include "pictures/bounds/sample_bytes.h"

namespace {

// Ancillary chunks (text, profiles) beyond these sizes are an attack, not a
// picture.
constexpr std::size_t kMaxChunkBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{64} << 20;

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// A file's bytes from the file: each read given whole, or the end reached.
int ReadStream(spng_ctx*, void* user, void* out, std::size_t count) {
  auto* cursor = static_cast<ByteCursor*>(user);
  return cursor->Read(out, count) == count ? 0 : SPNG_IO_EOF;
}

bool Fail(int code, std::string* error) {
  *error = code == SPNG_IO_EOF || code == SPNG_EOF ? std::string("truncated") : spng_strerror(code);
  return false;
}

}  // namespace

bool DecodePng(const ByteSource& bytes, std::uint8_t background, const PictureRows& rows,
               std::string* error) {
  std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) return Fail(SPNG_EMEM, error);
  spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
  ByteCursor cursor(bytes);
  int code = bytes.held() != nullptr
                 ? spng_set_png_buffer(context.get(), bytes.held()->data(), bytes.size())
                 : spng_set_png_stream(context.get(), ReadStream, &cursor);
  spng_ihdr header;
  if (code == 0) code = spng_get_ihdr(context.get(), &header);
  if (code == 0) {
    const int per_pixel[] = {1, 0, 3, 1, 2, 0, 4};  // samples of each colour type
    const std::uint64_t row_bits = std::uint64_t{header.width} *
                                   per_pixel[std::min<unsigned>(header.color_type, 6)] *
                                   header.bit_depth;
    const std::string refusal =
        SampleBytesRefusal("PNG", (row_bits + 7) / 8 * header.height, bytes.size());
    if (!refusal.empty()) {
      *error = refusal;
      return false;
    }
  }
  // 8-bit colour without transparency, the common case, comes out as it is,
  // and grey of up to 8 bits without transparency as one sample a pixel;
  // everything else as 8-bit colour with alpha, laid over the background.
  spng_trns transparency;
  const bool opaque = code == 0 && spng_get_trns(context.get(), &transparency) == SPNG_ECHUNKAVAIL;
  const bool plain =
      opaque && header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && header.bit_depth == 8;
  const bool grey =
      opaque && header.color_type == SPNG_COLOR_TYPE_GRAYSCALE && header.bit_depth <= 8;
  const int format = plain ? SPNG_FMT_RGB8 : grey ? SPNG_FMT_G8 : SPNG_FMT_RGBA8;
  const int channels = plain ? 3 : grey ? 1 : 4;
  const int flags = plain || grey ? 0 : SPNG_DECODE_TRNS;
  std::size_t size = 0;
  if (code == 0) code = spng_decoded_image_size(context.get(), format, &size);
  if (code != 0) return Fail(code, error);
  spng_exif exif;
  const int orientation =
      spng_get_exif(context.get(), &exif) == 0
          ? ExifOrientation(reinterpret_cast<const std::uint8_t*>(exif.data), exif.length)
          : 1;
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  const std::size_t row_size = size / header.height;
  // Row by row, an interlaced picture pass by pass: spng places a pass's
  // pixels at their own columns of a whole row, so only one row is held.
  code = spng_decode_image(context.get(), nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE);
  if (code != 0) return Fail(code, error);
  std::vector<std::uint8_t> decoded(row_size);
  const StoredSquare square = rows.start(width, height, orientation);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  // The square's pixels of row y at columns first, first + step, ...
  auto give = [&](int y, int first, int step) {
    if (y < square.top || y >= square.top + square.side) return;
    const int skipped = square.left - first;
    const int start = skipped <= 0 ? -skipped : (step - skipped % step) % step;
    for (int x = start; x < square.side; x += step) {
      const std::uint8_t* in =
          decoded.data() + static_cast<std::size_t>(square.left + x) * channels;
      std::uint8_t* out = bgr.data() + 3 * static_cast<std::size_t>(x);
      if (plain) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      } else if (grey) {
        out[0] = out[1] = out[2] = in[0];
      } else {
        out[0] = OverBackground(in[2], in[3], background);
        out[1] = OverBackground(in[1], in[3], background);
        out[2] = OverBackground(in[0], in[3], background);
      }
    }
    if (step == 1) {
      rows.row(y, bgr.data());
    } else {
      rows.part(y, first, step, bgr.data());
    }
  };
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  // Adam7: the first column and the column step of each pass.
  constexpr int kPassFirst[7] = {0, 4, 0, 2, 0, 1, 0};
  constexpr int kPassStep[7] = {8, 8, 4, 4, 2, 2, 1};
  // Every row is decoded, those outside the square too: a file cut short
  // is refused wherever it ends.
  do {
    spng_row_info info;
    code = spng_get_row_info(context.get(), &info);
    if (code != 0) break;
    code = spng_decode_row(context.get(), decoded.data(), decoded.size());
    if (code != 0 && code != SPNG_EOI) break;
    const int pass = interlaced ? info.pass : 6;
    if (pass < 0 || pass > 6) return Fail(SPNG_EINTERNAL, error);
    give(static_cast<int>(info.row_num), kPassFirst[pass], kPassStep[pass]);
  } while (code == 0);
  if (code != SPNG_EOI) return Fail(code, error);
  return true;
}
