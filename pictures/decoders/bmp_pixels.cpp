/*
 * Decodes a BMP into three-byte blue, green, red rows for the square that rows.start asks for.
 * UsesAlpha first settles whether alpha counts for the whole picture, because the first row handed
 * over already depends on it. The second decode then blends each row into one reused buffer and
 * passes it on.
 */
#include "pictures/decoders/bmp_pixels.h"

#include <vector>

#include "bmp/decoder/read_headers.h"
#include "pictures/decoders/png_pixels.h"

namespace {

// Whether the file's headers declare an alpha channel and some pixel uses
// it. A file whose headers are refused is left to the decode that reports it.
bool UsesAlpha(const BmpSource& file, std::uint64_t max_pixels) {
  Layout layout;
  if (!ReadHeaders(file.data, file.held, max_pixels, &layout).empty() || !layout.has_alpha) {
    return false;
  }
  bool used = false;
  BmpRows look;
  look.start = [](int width, int height) { return BmpWindow{0, 0, width, height}; };
  look.row = [&used, &layout](int, const RGBApixel* pixels) {
    // Stops looking at the first pixel with alpha; later rows skip the loop.
    for (std::int64_t x = 0; x < layout.width && !used; ++x) used = pixels[x].Alpha != 0;
  };
  // A failed look counts as no alpha, and the decode that follows reports the error.
  return DecodeBmpRows(file, max_pixels, look).empty() && used;
}

}  // namespace

bool DecodeBmpPicture(const BmpSource& file, std::uint64_t max_pixels, std::uint8_t background,
                      const PictureRows& rows, std::string* error) {
  const bool alpha = UsesAlpha(file, max_pixels);
  std::vector<std::uint8_t> bgr;
  BmpRows into;
  into.start = [&rows, &bgr](int width, int height) {
    const StoredSquare square = rows.start(width, height, 1);
    // Sized here, before the first row: the row callback takes its pixel count from this buffer.
    bgr.resize(static_cast<std::size_t>(square.side) * 3);
    return BmpWindow{square.left, square.top, square.side, square.side};
  };
  into.row = [&rows, &bgr, alpha, background](int y, const RGBApixel* pixels) {
    for (std::size_t x = 0; 3 * x < bgr.size(); ++x) {
      const RGBApixel& pixel = pixels[x];
      const unsigned opacity = alpha ? pixel.Alpha : 255;
      bgr[3 * x] = OverBackground(pixel.Blue, opacity, background);
      bgr[3 * x + 1] = OverBackground(pixel.Green, opacity, background);
      bgr[3 * x + 2] = OverBackground(pixel.Red, opacity, background);
    }
    rows.row(y, bgr.data());
  };
  *error = DecodeBmpRows(file, max_pixels, into);
  return error->empty();
}
