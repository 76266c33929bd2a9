#include "pictures/decoders/webp_pixels.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "pictures/decoders/exif_orientation.h"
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

}  // namespace

bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background, int* width,
                int* height, int* orientation, std::vector<std::uint8_t>* bgr, std::string* error) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
      features.width < 1 || features.height < 1) {
    *error = "a broken WebP header";
    return false;
  }
  if (features.has_animation) {
    *error = "an animated WebP file";
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(features.width) * features.height;
  const int channels = features.has_alpha ? 4 : 3;
  std::vector<std::uint8_t> decoded(pixels * channels);
  const int stride = features.width * channels;
  const bool done =
      features.has_alpha
          ? WebPDecodeBGRAInto(bytes.data(), bytes.size(), decoded.data(), decoded.size(), stride)
          : WebPDecodeBGRInto(bytes.data(), bytes.size(), decoded.data(), decoded.size(), stride);
  if (!done) {
    *error = "a broken or truncated WebP file";
    return false;
  }
  if (features.has_alpha) {
    bgr->resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* in = decoded.data() + 4 * i;
      for (int c = 0; c < 3; ++c) (*bgr)[3 * i + c] = OverBackground(in[c], in[3], background);
    }
  } else {
    *bgr = std::move(decoded);
  }
  *orientation = WebpOrientation(bytes);
  *width = features.width;
  *height = features.height;
  return true;
}
