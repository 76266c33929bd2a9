#include "pictures/decoders/webp_pixels.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "pictures/orientation/exif_orientation.h"
#include "pictures/decoders/png_pixels.h"
#include "pictures/decoders/row_ring.h"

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

struct DecoderDelete {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

// Rows [from, to) of the decoded part, at base with stride bytes between
// rows, are finished: hand them over.
using FinishedRows =
    std::function<void(const std::uint8_t* base, std::size_t stride, int from, int to)>;

enum class Steps { kDone, kBroken, kOverran };

// The decoded part in steps through a ring of rows, *handed the rows
// handed over; kOverran, with the ring's rows from *handed on lost, when a
// step finished more rows than the ring holds or the ring could not be made.
Steps DecodeInSteps(const std::vector<std::uint8_t>& bytes, WebPDecoderConfig* config, int bpp,
                    std::size_t ring_rows, const FinishedRows& finished, int* handed) {
  const WebPDecoderOptions& crop = config->options;
  const RowRing ring(static_cast<std::size_t>(crop.crop_height),
                     static_cast<std::size_t>(crop.crop_width) * static_cast<std::size_t>(bpp),
                     ring_rows);
  if (ring.data() == nullptr) return Steps::kOverran;
  WebPRGBABuffer& out = config->output.u.RGBA;
  config->output.is_external_memory = 1;
  out.rgba = ring.data();
  out.stride = static_cast<int>(ring.stride());
  out.size = ring.span();
  const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(WebPIDecode(nullptr, 0, config));
  if (!decoder) return Steps::kOverran;
  // Small steps until rows come (a lossy picture's modes come first,
  // whole), then steps of about a quarter of the ring's rows at the bytes a
  // row has taken since.
  constexpr std::size_t kFirstStep = 4096;
  std::size_t shown = 0;
  std::size_t step = kFirstStep;
  std::size_t shown_at_first_rows = 0;
  int first_rows = 0;
  for (;;) {
    shown = std::min(bytes.size(), shown + step);
    const VP8StatusCode status = WebPIUpdate(decoder.get(), bytes.data(), shown);
    if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) return Steps::kBroken;
    int done = 0;  // rows finished, from the top
    if (WebPIDecGetRGB(decoder.get(), &done, nullptr, nullptr, nullptr) == nullptr) done = 0;
    // The step wrote rows [*handed, done] (the last maybe in part): they
    // must all lie on the ring at once, with a row to spare.
    if (static_cast<std::size_t>(done - *handed) + 2 > ring.ring_rows()) return Steps::kOverran;
    finished(ring.data(), ring.stride(), *handed, done);
    ring.Release(static_cast<std::size_t>(*handed), static_cast<std::size_t>(done));
    *handed = done;
    if (status == VP8_STATUS_OK) return Steps::kDone;
    if (shown == bytes.size()) return Steps::kBroken;  // cut short
    if (first_rows == 0) {
      first_rows = done;
      shown_at_first_rows = shown;
    } else if (done > first_rows) {
      const std::size_t row_bytes =
          (shown - shown_at_first_rows) / static_cast<std::size_t>(done - first_rows);
      step = std::clamp<std::size_t>(row_bytes * ring_rows / 4, 256, std::size_t{1} << 20);
    }
  }
}

struct AnimationDelete {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// An animation's first frame as its canvas shows it (the frame laid at its
// place on a transparent canvas), which libwebp's animation decoder holds
// whole, 4 bytes a pixel.
bool DecodeFirstFrame(const std::vector<std::uint8_t>& bytes, std::uint8_t background,
                      const PictureRows& rows, std::string* error) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    *error = "not enough memory";
    return false;
  }
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData data{bytes.data(), bytes.size()};
  const std::unique_ptr<WebPAnimDecoder, AnimationDelete> decoder(
      WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info;
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width < 1 ||
      info.canvas_height < 1 || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
    *error = "a broken or truncated animated WebP file";
    return false;
  }
  const int width = static_cast<int>(info.canvas_width);
  const StoredSquare square =
      rows.start(width, static_cast<int>(info.canvas_height), WebpOrientation(bytes));
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  for (int y = square.top; y < square.top + square.side; ++y) {
    const std::uint8_t* in =
        canvas + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(square.left)) *
                     4;
    for (std::size_t i = 0; i < bgr.size() / 3; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        bgr[3 * i + c] = OverBackground(in[4 * i + c], in[4 * i + 3], background);
      }
    }
    rows.row(y, bgr.data());
  }
  return true;
}

}  // namespace

bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background,
                const PictureRows& rows, std::string* error, const WebpHolding& holding) {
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
  if (features.has_animation) return DecodeFirstFrame(bytes, background, rows, error);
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
  const bool has_alpha = features.has_alpha != 0;
  const int bpp = has_alpha ? 4 : 3;
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  const FinishedRows finished = [&](const std::uint8_t* base, std::size_t stride, int from,
                                    int to) {
    for (int row = from; row < to; ++row) {
      const int y = crop_top + row;  // as stored
      if (y < square.top || y >= square.top + square.side) continue;
      const std::uint8_t* in = base + static_cast<std::size_t>(row) * stride +
                               static_cast<std::size_t>(square.left - crop_left) * bpp;
      if (has_alpha) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(square.side); ++i) {
          for (std::size_t c = 0; c < 3; ++c) {
            bgr[3 * i + c] = OverBackground(in[4 * i + c], in[4 * i + 3], background);
          }
        }
        in = bgr.data();
      }
      rows.row(y, in);
    }
  };
  int handed = 0;
  const std::size_t part_bytes = static_cast<std::size_t>(config.options.crop_width) *
                                 static_cast<std::size_t>(config.options.crop_height) * bpp;
  if (part_bytes > holding.held_above) {
    WebPDecoderConfig steps = config;
    switch (DecodeInSteps(bytes, &steps, bpp, holding.ring_rows, finished, &handed)) {
      case Steps::kDone:
        return true;
      case Steps::kBroken:
        *error = "a broken or truncated WebP file";
        return false;
      case Steps::kOverran:
        break;
    }
  }
  // The rest decoded whole.
  const bool done = WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
  std::unique_ptr<WebPDecBuffer, BufferFree> output(&config.output);
  if (!done) {
    *error = "a broken or truncated WebP file";
    return false;
  }
  const WebPRGBABuffer& decoded = config.output.u.RGBA;
  finished(decoded.rgba, static_cast<std::size_t>(decoded.stride), handed,
           config.options.crop_height);
  return true;
}

std::uint64_t WebpBytesHeldWhole(const std::vector<std::uint8_t>& bytes, std::uint64_t pixels) {
  WebPBitstreamFeatures features;
  const bool animated = WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK &&
                        features.has_animation != 0;
  return pixels * (animated ? 8 : 4);
}
