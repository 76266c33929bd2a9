#pragma once
// Builds BMP files of every kind for the tests, field by field, so a test can
// also write the lies and faults that real files hold. Plain 24-bit pictures
// come from bmp/bmp_writer.h; every other BMP a test needs comes from here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp.h"

namespace bmp_test {

inline void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Overwrites bytes at offset (little-endian), for patching a built file.
inline void Patch(std::string& file, std::size_t offset, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct BmpFile {
  std::uint32_t header_size = 40;  // 12, 40, 52, 56, 64, 108 or 124
  std::int64_t width = 1;
  std::int64_t height = 1;  // written as given: negative for a top-down file
  std::uint32_t planes = 1;
  std::uint32_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  // For a 40-byte header written after it; for larger ones into the header.
  std::vector<std::uint32_t> masks;
  std::vector<RGBApixel> palette;  // 4 bytes an entry, 3 with a 12-byte header
  std::string pixel_data;          // everything after the palette
  // The honest values unless set.
  std::optional<std::uint32_t> file_size;
  std::optional<std::uint32_t> image_size;
  std::optional<std::uint32_t> data_offset;
};

inline std::string Build(const BmpFile& f) {
  const bool core = f.header_size == 12;
  const std::size_t entry = core ? 3 : 4;
  const std::size_t extra_masks = f.header_size == 40 ? f.masks.size() * 4 : 0;
  const std::size_t offset = 14 + f.header_size + extra_masks + f.palette.size() * entry;
  std::string out = "BM";
  Put(out, f.file_size.value_or(static_cast<std::uint32_t>(offset + f.pixel_data.size())), 4);
  Put(out, 0, 4);
  Put(out, f.data_offset.value_or(static_cast<std::uint32_t>(offset)), 4);
  Put(out, f.header_size, 4);
  if (core) {
    Put(out, static_cast<std::uint64_t>(f.width), 2);
    Put(out, static_cast<std::uint64_t>(f.height), 2);
    Put(out, f.planes, 2);
    Put(out, f.bits, 2);
  } else {
    Put(out, static_cast<std::uint64_t>(f.width), 4);
    Put(out, static_cast<std::uint64_t>(f.height), 4);
    Put(out, f.planes, 2);
    Put(out, f.bits, 2);
    Put(out, f.compression, 4);
    Put(out, f.image_size.value_or(static_cast<std::uint32_t>(f.pixel_data.size())), 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, f.colours_used, 4);
    Put(out, 0, 4);
    std::size_t written = 40;
    if (f.header_size >= 52 && f.header_size != 64) {
      for (std::size_t i = 0; i < 4 && written < f.header_size; ++i, written += 4) {
        Put(out, i < f.masks.size() ? f.masks[i] : 0, 4);
      }
    }
    for (; written < f.header_size; ++written) out.push_back('\0');
    if (f.header_size == 40) {
      for (std::uint32_t mask : f.masks) Put(out, mask, 4);
    }
  }
  for (const RGBApixel& p : f.palette) {
    out.push_back(static_cast<char>(p.Blue));
    out.push_back(static_cast<char>(p.Green));
    out.push_back(static_cast<char>(p.Red));
    if (!core) out.push_back('\0');
  }
  return out + f.pixel_data;
}

// Packs one value of `bits` bits per pixel, stored rows in file order, each
// row padded to 4 bytes. Below 8 bits the first pixel takes the high bits;
// wider values are little-endian.
inline std::string PackRows(int width, int rows, int bits,
                            const std::function<std::uint32_t(int x, int stored_row)>& value) {
  std::string out;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    if (bits < 8) {
      int used = 0;
      unsigned byte = 0;
      for (int x = 0; x < width; ++x) {
        byte = (byte << bits) | (value(x, row) & ((1U << bits) - 1));
        used += bits;
        if (used == 8) {
          line.push_back(static_cast<char>(byte));
          used = 0;
          byte = 0;
        }
      }
      if (used > 0) line.push_back(static_cast<char>(byte << (8 - used)));
    } else {
      for (int x = 0; x < width; ++x) Put(line, value(x, row), bits / 8);
    }
    while (line.size() % 4 != 0) line.push_back('\0');
    out += line;
  }
  return out;
}

// A palette of n distinct colours.
inline std::vector<RGBApixel> TestPalette(int n) {
  std::vector<RGBApixel> palette;
  for (int i = 0; i < n; ++i) {
    RGBApixel p;
    p.Blue = static_cast<std::uint8_t>(i * 7 + 1);
    p.Green = static_cast<std::uint8_t>(255 - i);
    p.Red = static_cast<std::uint8_t>(i * 13 + 5);
    palette.push_back(p);
  }
  return palette;
}

// Deterministic noise for pixel values.
inline std::uint32_t Noise(int x, int y, int salt) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093U ^
                    static_cast<std::uint32_t>(y) * 19349663U ^
                    static_cast<std::uint32_t>(salt) * 83492791U;
  v ^= v >> 13;
  v *= 0x5bd1e995U;
  v ^= v >> 15;
  return v;
}

}  // namespace bmp_test
