#include "tests/prepare/test_pictures.h"

#include <gif_lib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bmp/bmp_writer.h"
#include "bmp/decoder/bmp_decoder.h"

namespace {

cv::Mat MakeMat(int width, int height, const PixelAt& pixel, bool alpha) {
  cv::Mat mat(height, width, alpha ? CV_8UC4 : CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      std::uint8_t* out = mat.ptr<std::uint8_t>(y) + x * mat.channels();
      out[0] = p.blue;
      out[1] = p.green;
      out[2] = p.red;
      if (alpha) out[3] = p.alpha;
    }
  }
  return mat;
}

std::string Encode(const std::string& extension, const cv::Mat& mat,
                   const std::vector<int>& parameters = {}) {
  std::vector<std::uint8_t> bytes;
  cv::imencode(extension, mat, bytes, parameters);
  return std::string(bytes.begin(), bytes.end());
}

int WriteToString(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count));
  return count;
}

std::string GifBytes(int width, int height, const PixelAt& pixel) {
  std::map<std::uint32_t, int> index_of;
  std::vector<GifColorType> colours;
  std::vector<GifPixelType> indices;
  int transparent = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      const std::uint32_t key =
          p.alpha == 0 ? 0xFF000000u : (std::uint32_t{p.red} << 16 | p.green << 8 | p.blue);
      auto found = index_of.find(key);
      if (found == index_of.end()) {
        found = index_of.emplace(key, static_cast<int>(colours.size())).first;
        colours.push_back({p.red, p.green, p.blue});
        if (p.alpha == 0) transparent = found->second;
      }
      indices.push_back(static_cast<GifPixelType>(found->second));
    }
  }
  int bits = 1;
  while ((1 << bits) < static_cast<int>(colours.size())) ++bits;
  colours.resize(static_cast<std::size_t>(1) << bits);
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, bits, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = transparent;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  for (int y = 0; y < height; ++y) {
    EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

void PutBig(std::string& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string PictureBytes(const std::string& extension, int width, int height,
                         const PixelAt& pixel) {
  if (extension == ".gif") return GifBytes(width, height, pixel);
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
  bool transparent = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) transparent = transparent || pixel(x, y).alpha != 255;
  }
  const bool alpha = transparent && (extension == ".png" || extension == ".webp");
  const cv::Mat mat = MakeMat(width, height, pixel, alpha);
  if (extension == ".jpg") return Encode(extension, mat, {cv::IMWRITE_JPEG_QUALITY, 95});
  if (extension == ".webp") return Encode(extension, mat, {cv::IMWRITE_WEBP_QUALITY, 101});
  return Encode(extension, mat);
}

std::string Grey16PngBytes(int width, int height,
                           const std::function<std::uint8_t(int, int)>& value) {
  cv::Mat mat(height, width, CV_16UC1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) mat.at<std::uint16_t>(y, x) = value(x, y) * 257;
  }
  return Encode(".png", mat);
}

std::string JpegWithOrientation(int width, int height, const PixelAt& pixel, int orientation) {
  const std::string jpeg = PictureBytes(".jpg", width, height, pixel);
  // APP1 "Exif\0\0", a big-endian TIFF header and one directory holding the
  // Orientation tag (274, SHORT).
  std::string exif = std::string("Exif\0\0", 6) + "MM";
  PutBig(exif, 42, 2);
  PutBig(exif, 8, 4);
  PutBig(exif, 1, 2);
  PutBig(exif, 274, 2);
  PutBig(exif, 3, 2);
  PutBig(exif, 1, 4);
  PutBig(exif, static_cast<std::uint32_t>(orientation), 2);
  PutBig(exif, 0, 2);
  PutBig(exif, 0, 4);
  std::string segment = "\xFF\xE1";
  PutBig(segment, static_cast<std::uint32_t>(exif.size() + 2), 2);
  return jpeg.substr(0, 2) + segment + exif + jpeg.substr(2);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  file.close();
  return static_cast<bool>(file);
}

std::vector<std::uint8_t> ReadSquareBmp(const std::string& path, int side) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const DecodedBmp decoded =
      DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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
