#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

#include "tools/encoders/encoders.h"

std::string EncodeLosslessWebp(const Raster& raster) {
  if (!IsWhole(raster)) return {};
  const int stride = raster.width * raster.channels;
  std::uint8_t* webp = nullptr;
  std::size_t size = 0;
  if (raster.channels == 3) {
    size = WebPEncodeLosslessRGB(raster.samples.data(), raster.width, raster.height, stride, &webp);
  } else if (raster.channels == 4) {
    size =
        WebPEncodeLosslessRGBA(raster.samples.data(), raster.width, raster.height, stride, &webp);
  }
  std::string bytes;
  if (size > 0) bytes.assign(reinterpret_cast<const char*>(webp), size);
  WebPFree(webp);
  if (bytes.empty() || raster.orientation == 1) return bytes;
  // The extended format, which carries an EXIF chunk beside the picture.
  const WebPData picture{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  const std::string exif = ExifOrientationBlock(raster.orientation);
  const WebPData exif_data{reinterpret_cast<const std::uint8_t*>(exif.data()), exif.size()};
  WebPMux* mux = WebPMuxCreate(&picture, 1);
  WebPData assembled{nullptr, 0};
  std::string with_exif;
  if (mux != nullptr && WebPMuxSetChunk(mux, "EXIF", &exif_data, 1) == WEBP_MUX_OK &&
      WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK) {
    with_exif.assign(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  }
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return with_exif;
}

std::string EncodeLossyWebp(const Raster& raster, int quality) {
  if (!IsWhole(raster) || (raster.channels != 3 && raster.channels != 4)) return {};
  const int stride = raster.width * raster.channels;
  std::uint8_t* webp = nullptr;
  const std::size_t size = raster.channels == 3
                               ? WebPEncodeRGB(raster.samples.data(), raster.width, raster.height,
                                               stride, static_cast<float>(quality), &webp)
                               : WebPEncodeRGBA(raster.samples.data(), raster.width, raster.height,
                                                stride, static_cast<float>(quality), &webp);
  std::string bytes;
  if (size > 0) bytes.assign(reinterpret_cast<const char*>(webp), size);
  WebPFree(webp);
  return bytes;
}

std::string EncodeAnimatedWebp(const std::vector<Raster>& frames) {
  if (frames.empty()) return {};
  const int width = frames[0].width;
  const int height = frames[0].height;
  WebPAnimEncoderOptions options;
  WebPConfig config;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) return {};
  config.lossless = 1;
  const std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
      WebPAnimEncoderNew(width, height, &options), WebPAnimEncoderDelete);
  if (!encoder) return {};
  int timestamp = 0;
  for (const Raster& frame : frames) {
    if (!IsWhole(frame) || frame.channels != 4 || frame.width != width || frame.height != height) {
      return {};
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return {};
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    const bool added = WebPPictureImportRGBA(&picture, frame.samples.data(), width * 4) &&
                       WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    WebPPictureFree(&picture);
    if (!added) return {};
    timestamp += 100;
  }
  WebPData assembled{nullptr, 0};
  std::string bytes;
  if (WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) &&
      WebPAnimEncoderAssemble(encoder.get(), &assembled)) {
    bytes.assign(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  }
  WebPDataClear(&assembled);
  return bytes;
}
