#include <webp/encode.h>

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
  return bytes;
}
