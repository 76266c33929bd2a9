#pragma once
// What the headers of a BMP file say about its pixels: the result of reading
// the headers, and all that the pixel decoding needs.

#include <array>
#include <cstddef>
#include <cstdint>

#include "bmp/bmp.h"
#include "bmp/decoder/colour_channel.h"

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;   // OS/2 1.x
constexpr std::uint32_t kOs2v2HeaderSize = 64;  // OS/2 2.x

// Compression codes of the Windows headers.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitfields = 6;
// The same codes mean other things in an OS/2 2.x header.
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

struct Layout {
  std::uint32_t header_size = 0;  // of the info header
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive; top_down says the row order
  bool top_down = false;
  int bits_per_pixel = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::size_t headers_end = 0;  // past the info header and any masks after it
  std::uint32_t data_offset = 0;
  std::array<RGBApixel, 256> palette{};  // entries the file lacks stay black
  bool has_alpha = false;
  Channel red, green, blue, alpha;

  bool Core() const { return header_size == kCoreHeaderSize; }
  bool Os2v2() const { return header_size == kOs2v2HeaderSize; }
  bool Bitfields() const { return compression == kBitfields || compression == kAlphaBitfields; }
  bool RunLength() const { return compression == kRle8 || compression == kRle4; }
};
