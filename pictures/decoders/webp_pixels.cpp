#include "pictures/decoders/webp_pixels.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pictures/orientation/exif_orientation.h"
#include "pictures/decoders/png_pixels.h"

namespace {

// The orientation of an EXIF chunk, which some writers begin with the
// "Exif\0\0" of a JPEG segment.
int WebpOrientation(const std::vector<std::uint8_t>& bytes) {
  const WebPData data{bytes.data(), bytes.size()};
  WebPDemuxer* demuxer = WebPDemux(&data);
  if (demuxer == nullptr) return 1;
  int orientation = 1;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demuxer, "EXIF", 1, &chunk)) {
    const std::uint8_t* block = chunk.chunk.bytes;
    std::size_t size = chunk.chunk.size;
    if (size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
      block += 6;
      size -= 6;
    }
    orientation = ExifOrientation(block, size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demuxer);
  return orientation;
}

struct BufferFree {
  void operator()(WebPDecBuffer* buffer) const { WebPFreeDecBuffer(buffer); }
};

}  // namespace

bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background,
                const PictureRows& rows, std::string* error) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    *error = "not enough memory";
    return false;
  }
  WebPBitstreamFeatures& features = config.input;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
      features.width < 1 || features.height < 1) {
    *error = "a broken WebP header";
    return false;
  }
  if (features.has_animation) {
    *error = "an animated WebP file";
    return false;
  }
  const StoredSquare square = rows.start(features.width, features.height, WebpOrientation(bytes));
  // Less than the whole picture comes out of the decoder, with the same
  // pixels: lossless, the square alone; lossy, whose colour is smoothed
  // between neighbours and differently at the edges, all from the top left
  // corner to a pixel beyond the square.
  const bool lossless = features.format == 2;
  const int crop_left = lossless ? square.left : 0;
  const int crop_top = lossless ? square.top : 0;
  config.options.use_cropping = 1;
  config.options.crop_left = crop_left;
  config.options.crop_top = crop_top;
  config.options.crop_width =
      lossless ? square.side : std::min(features.width, square.left + square.side + 1);
  config.options.crop_height =
      lossless ? square.side : std::min(features.height, square.top + square.side + 1);
  config.output.colorspace = features.has_alpha ? MODE_BGRA : MODE_BGR;
  const bool done = WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
  std::unique_ptr<WebPDecBuffer, BufferFree> output(&config.output);
  if (!done) {
    *error = "a broken or truncated WebP file";
    return false;
  }
  const WebPRGBABuffer& decoded = config.output.u.RGBA;
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  for (int y = 0; y < square.side; ++y) {
    const std::uint8_t* in =
        decoded.rgba + static_cast<std::size_t>(square.top - crop_top + y) * decoded.stride +
        static_cast<std::size_t>(square.left - crop_left) * (features.has_alpha ? 4 : 3);
    if (features.has_alpha) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(square.side); ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
          bgr[3 * i + c] = OverBackground(in[4 * i + c], in[4 * i + 3], background);
        }
      }
      in = bgr.data();
    }
    rows.row(square.top + y, in);
  }
  return true;
}
