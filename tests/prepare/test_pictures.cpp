/*
 * Turns a function that gives each pixel's colour into the bytes of a picture file, and writes and
 * reads files for tests. PictureBytes picks the encoder by extension: BMP takes its colours
 * straight from the function, the other kinds from a Raster that MakeRaster fills. Failures come
 * back as an empty result or false, so callers must check them.
 */
#include "tests/prepare/test_pictures.h"

#include <filesystem>
#include <fstream>

#include "bmp/bmp_writer.h"
#include "bmp/decoder/bmp_decoder.h"
#include "tools/encoders/encoders.h"

namespace {

// The pixels as red, green, blue and, when alpha is asked for, alpha.
Raster MakeRaster(int width, int height, const PixelAt& pixel, bool alpha) {
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.channels = alpha ? 4 : 3;
  // Widening width first keeps the product out of int; 2 x 1 pixels with alpha need 8 samples.
  raster.samples.reserve(static_cast<std::size_t>(width) * height * raster.channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      raster.samples.insert(raster.samples.end(), {p.red, p.green, p.blue});
      if (alpha) raster.samples.push_back(p.alpha);
    }
  }
  return raster;
}

}  // namespace

std::string PictureBytes(const std::string& extension, int width, int height, const PixelAt& pixel,
                         int orientation) {
  // GIF and BMP return before orientation is set, so they ignore it.
  if (extension == ".gif") return EncodeGif(MakeRaster(width, height, pixel, true));
  if (extension == ".bmp") {
    return Make24BitBmp(width, height, [&pixel](int x, int y) {
      const Rgba p = pixel(x, y);
      RGBApixel out;
      out.Red = p.red;
      out.Green = p.green;
      out.Blue = p.blue;
      return out;
    });
  }
  // The search stops asking at the first pixel that is not opaque, and MakeRaster asks for all
  // pixels again: pixel must give the same answer each time.
  bool transparent = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) transparent = transparent || pixel(x, y).alpha != 255;
  }
  const bool alpha = transparent && (extension == ".png" || extension == ".webp");
  Raster raster = MakeRaster(width, height, pixel, alpha);
  raster.orientation = orientation;
  if (extension == ".png") return EncodePng(raster);
  if (extension == ".jpg") return EncodeJpeg(raster, 95);
  if (extension == ".webp") return EncodeLosslessWebp(raster);
  if (extension == ".tif") return EncodeTiff(raster);
  return {};
}

std::string Grey16PngBytes(int width, int height,
                           const std::function<std::uint8_t(int, int)>& value) {
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      samples.push_back(static_cast<std::uint16_t>(value(x, y) * 257));
  }
  return EncodeGrey16Png(width, height, samples);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The overload with an error code does not throw; if the folders are missing, opening the file
  // fails and the result is false.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  // Closing flushes what is still buffered, so a late write error also reaches the test below.
  file.close();
  return static_cast<bool>(file);
}

std::vector<std::uint8_t> ReadSquareBmp(const std::string& path, int side) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const DecodedBmp decoded =
      DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // Bytes 28 and 29 of a BMP hold its bits per pixel; the size is tested before byte 28 is read.
  if (!decoded.error.empty() || decoded.width != side || decoded.height != side ||
      bytes.size() < 30 || bytes[28] != 24) {
    return {};
  }
  std::vector<std::uint8_t> out;
  for (const RGBApixel& p : decoded.pixels) {
    out.push_back(p.Blue);
    out.push_back(p.Green);
    out.push_back(p.Red);
  }
  return out;
}
