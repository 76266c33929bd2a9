#include "bmp/decoder/read_headers.h"

#include <algorithm>

#include "bmp/decoder/little_endian.h"

namespace {

constexpr std::int64_t kMaxSide = 65535;

const char* CompressionName(std::uint32_t compression) {
  switch (compression) {
    case kRle8:
      return "RLE8";
    case kRle4:
      return "RLE4";
    case kBitfields:
      return "BITFIELDS";
    case kAlphaBitfields:
      return "ALPHABITFIELDS";
    default:
      return "RGB";
  }
}

std::string ReadFileHeader(const std::uint8_t* data, std::size_t size, Layout* layout) {
  if (size == 0) return "file is empty";
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return "not a BMP file (no \"BM\" signature)";
  // Without the info header's size field, which follows, nothing can be read
  // on: a file that ends before it counts as cut in its file header.
  if (size < kFileHeaderSize + 4) return "file is cut short inside its file header";
  // The file size field (bytes 2..5) often lies and is not used.
  layout->data_offset = U32(data + 10);
  return {};
}

std::string ReadSides(std::int64_t width, std::int64_t height, std::uint64_t max_pixels,
                      Layout* layout) {
  if (width < 1 || width > kMaxSide) {
    return "width " + std::to_string(width) + " is outside 1 to " + std::to_string(kMaxSide);
  }
  if (height == 0) return "height is 0";
  if (height < -kMaxSide || height > kMaxSide) {
    return "height " + std::to_string(height) + " is outside -" + std::to_string(kMaxSide) +
           " to " + std::to_string(kMaxSide);
  }
  layout->top_down = height < 0;
  if (height < 0) height = -height;
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > max_pixels) {
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than " + std::to_string(max_pixels) + " pixels";
  }
  layout->width = width;
  layout->height = height;
  return {};
}

std::string ReadPlanesAndBits(std::uint32_t planes, std::uint32_t bits, Layout* layout) {
  if (planes != 1) return "plane count " + std::to_string(planes) + " is not 1";
  // 0 goes with embedded JPEG or PNG data, which the compression refuses.
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32 &&
      !(bits == 0 && !layout->Core())) {
    return "unsupported bit count " + std::to_string(bits);
  }
  layout->bits_per_pixel = static_cast<int>(bits);
  return {};
}

// The fields after the bit count of a Windows or OS/2 2.x info header.
std::string ReadCompression(const std::uint8_t* info, Layout* layout) {
  const std::uint32_t compression = U32(info + 16);
  const std::uint32_t bits = static_cast<std::uint32_t>(layout->bits_per_pixel);
  const bool os2v2 = layout->Os2v2();
  if (os2v2 && compression == kOs2Huffman) return "OS/2 Huffman compression is not supported";
  if (os2v2 && compression == kOs2Rle24) return "OS/2 RLE24 compression is not supported";
  if (compression == kJpeg) return "file holds an embedded JPEG picture, which is not supported";
  if (compression == kPng) return "file holds an embedded PNG picture, which is not supported";
  if (compression != kRgb && compression != kRle8 && compression != kRle4 &&
      compression != kBitfields && compression != kAlphaBitfields) {
    return "unsupported compression " + std::to_string(compression);
  }
  if (bits == 0) return "unsupported bit count 0";
  const bool fits = (compression == kRgb) || (compression == kRle8 && bits == 8) ||
                    (compression == kRle4 && bits == 4) ||
                    ((compression == kBitfields || compression == kAlphaBitfields) &&
                     (bits == 16 || bits == 32)) ||
                    (compression == kBitfields && bits == 24);
  if (!fits) {
    return std::string("compression ") + CompressionName(compression) + " does not go with " +
           std::to_string(bits) + " bits per pixel";
  }
  layout->compression = compression;
  // The image size (info + 20) often lies and is not used; nor is the resolution.
  layout->colours_used = U32(info + 32);
  if (os2v2) {
    if (U16(info + 44) != 0) {
      return "unsupported OS/2 recording order " + std::to_string(U16(info + 44));
    }
    if (U32(info + 56) != 0) {
      return "unsupported OS/2 colour encoding " + std::to_string(U32(info + 56));
    }
  }
  return {};
}

std::string ReadInfoHeader(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels,
                           Layout* layout) {
  const std::uint32_t header_size = U32(data + kFileHeaderSize);
  if (header_size != kCoreHeaderSize && header_size != 40 && header_size != 52 &&
      header_size != 56 && header_size != kOs2v2HeaderSize && header_size != 108 &&
      header_size != 124) {
    return "unsupported info header size " + std::to_string(header_size);
  }
  if (size - kFileHeaderSize < header_size) return "file is cut short inside its info header";
  layout->header_size = header_size;
  layout->headers_end = kFileHeaderSize + header_size;
  const std::uint8_t* info = data + kFileHeaderSize;
  // An OS/2 1.x header holds 16-bit unsigned sides and nothing after the bit count.
  const bool core = layout->Core();
  std::string error = core ? ReadSides(U16(info + 4), U16(info + 6), max_pixels, layout)
                           : ReadSides(I32(info + 4), I32(info + 8), max_pixels, layout);
  if (!error.empty()) return error;
  error = core ? ReadPlanesAndBits(U16(info + 8), U16(info + 10), layout)
               : ReadPlanesAndBits(U16(info + 12), U16(info + 14), layout);
  if (!error.empty() || core) return error;
  return ReadCompression(info, layout);
}

// Some writers mark plain 24-bit pixels as bitfields with the masks of their
// blue, green and red bytes; such a file reads as a plain one. Other 24-bit
// masks are refused rather than read as masked three-byte pixels.
std::string CheckStandard24BitMasks(const std::uint8_t* masks, bool alpha_mask) {
  const std::uint32_t red = U32(masks);
  const std::uint32_t green = U32(masks + 4);
  const std::uint32_t blue = U32(masks + 8);
  const std::uint32_t alpha = alpha_mask ? U32(masks + 12) : 0;
  if (red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF && alpha == 0) return {};
  std::string given =
      "red " + MaskText(red) + ", green " + MaskText(green) + ", blue " + MaskText(blue);
  if (alpha != 0) given += ", alpha " + MaskText(alpha);
  return "24-bit colour masks " + given +
         " are not the standard red 0x00FF0000, green 0x0000FF00, blue 0x000000FF";
}

// Masks lie inside a 52-byte or larger header, else right after the 40-byte
// one. 16-bit pixels without masks are 5-5-5.
std::string ReadMasks(const std::uint8_t* data, std::size_t size, Layout* layout) {
  if (!layout->Bitfields()) {
    if (layout->bits_per_pixel == 16) {
      MakeChannel("red", 0x7C00, 16, &layout->red);
      MakeChannel("green", 0x03E0, 16, &layout->green);
      MakeChannel("blue", 0x001F, 16, &layout->blue);
    }
    return {};
  }
  const std::uint8_t* masks = data + kFileHeaderSize + 40;
  const bool alpha_mask = layout->header_size >= 56 ||
                          (layout->header_size == 40 && layout->compression == kAlphaBitfields);
  if (layout->header_size == 40) {
    const std::size_t mask_bytes = alpha_mask ? 16 : 12;
    if (size - layout->headers_end < mask_bytes) return "file is cut short inside its colour masks";
    layout->headers_end += mask_bytes;
  }
  const int bits = layout->bits_per_pixel;
  if (bits == 24) return CheckStandard24BitMasks(masks, alpha_mask);
  std::string error = MakeChannel("red", U32(masks), bits, &layout->red);
  if (error.empty()) error = MakeChannel("green", U32(masks + 4), bits, &layout->green);
  if (error.empty()) error = MakeChannel("blue", U32(masks + 8), bits, &layout->blue);
  if (error.empty() && alpha_mask) {
    error = MakeChannel("alpha", U32(masks + 12), bits, &layout->alpha);
  }
  if (!error.empty()) return error;
  layout->has_alpha = layout->alpha.mask != 0;
  return {};
}

// The palette lies between the headers and the pixel data. It may be shorter
// than the bit count allows: the data offset bounds it, and indices beyond it
// read as black.
std::string ReadPalette(const std::uint8_t* data, std::size_t size, Layout* layout) {
  if (layout->data_offset < layout->headers_end) {
    return "pixel data offset " + std::to_string(layout->data_offset) + " lies inside the headers";
  }
  if (layout->data_offset > size) {
    return "file is cut short before its pixel data (which should start at byte " +
           std::to_string(layout->data_offset) + ")";
  }
  if (layout->bits_per_pixel > 8) return {};
  const std::uint32_t full = 1U << layout->bits_per_pixel;
  std::uint32_t wanted = layout->colours_used == 0 ? full : std::min(layout->colours_used, full);
  const std::size_t entry_size = layout->Core() ? 3 : 4;
  const std::size_t room = (layout->data_offset - layout->headers_end) / entry_size;
  if (room < wanted) wanted = static_cast<std::uint32_t>(room);
  for (std::uint32_t i = 0; i < wanted; ++i) {
    const std::uint8_t* entry = data + layout->headers_end + i * entry_size;
    layout->palette[i].Blue = entry[0];
    layout->palette[i].Green = entry[1];
    layout->palette[i].Red = entry[2];
  }
  return {};
}

}  // namespace

std::string ReadHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels,
                        Layout* layout) {
  std::string error = ReadFileHeader(data, size, layout);
  if (error.empty()) error = ReadInfoHeader(data, size, max_pixels, layout);
  if (error.empty()) error = ReadMasks(data, size, layout);
  if (error.empty()) error = ReadPalette(data, size, layout);
  return error;
}
