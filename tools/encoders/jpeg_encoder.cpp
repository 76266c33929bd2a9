#include <turbojpeg.h>

#include <memory>

#include "tools/encoders/encoders.h"

std::string EncodeJpeg(const Raster& raster, int quality) {
  if (raster.channels != 1 && raster.channels != 3) return {};
  if (!IsWhole(raster)) return {};
  const std::unique_ptr<void, decltype(&tjDestroy)> compressor(tjInitCompress(), tjDestroy);
  if (!compressor) return {};
  const bool grey = raster.channels == 1;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(compressor.get(), raster.samples.data(), raster.width, 0,
                                 raster.height, grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                                 grey ? TJSAMP_GRAY : TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
  std::string bytes;
  if (status == 0) bytes.assign(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  if (bytes.empty() || raster.orientation == 1) return bytes;
  // An APP1 segment right after the start of image.
  const std::string exif = std::string("Exif\0\0", 6) + ExifOrientationBlock(raster.orientation);
  const std::size_t length = exif.size() + 2;
  const std::string segment = std::string("\xFF\xE1") + static_cast<char>(length >> 8) +
                              static_cast<char>(length & 0xFF) + exif;
  return bytes.substr(0, 2) + segment + bytes.substr(2);
}
