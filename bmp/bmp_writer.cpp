/*
 * Builds a whole 24-bit BMP as one byte string, headers first and then the rows from the bottom
 * up, and writes that string to disk in one go.
 */
#include "bmp/bmp_writer.h"

#include <fstream>

namespace {

// Puts the lowest byte first, whatever the machine's byte order.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string Make24BitBmp(int width, int height, const PixelSource& pixel) {
  // Rows are padded to a multiple of 4 bytes: width 3 needs 9, and (9 + 3) / 4 * 4 = 12.
  const std::uint32_t row_size = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t image_size = row_size * static_cast<std::uint32_t>(height);
  std::string out;
  out.reserve(54 + image_size);
  out += "BM";
  PutLittleEndian(out, 54 + image_size, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, image_size, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // The positive height in the header means that the bottom row is stored first.
  for (int y = height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x, written += 3) {
      const RGBApixel p = pixel(x, y);
      out.push_back(static_cast<char>(p.Blue));
      out.push_back(static_cast<char>(p.Green));
      out.push_back(static_cast<char>(p.Red));
    }
    for (; written < row_size; ++written) out.push_back('\0');
  }
  return out;
}

bool Write24BitBmp(const std::string& path, int width, int height, const PixelSource& pixel) {
  std::ofstream file(path, std::ios::binary);
  file << Make24BitBmp(width, height, pixel);
  file.close();
  // Closing flushes the buffer first, so a failed last write shows here, as a failed open does.
  return static_cast<bool>(file);
}
