#include "bmp/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::uint32_t kMaxSide = 65535;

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

std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Two's complement without relying on the implementation's conversion.
std::int64_t I32(const std::uint8_t* p) {
  std::uint32_t u = U32(p);
  return u < 0x80000000U ? static_cast<std::int64_t>(u)
                         : static_cast<std::int64_t>(u) - (static_cast<std::int64_t>(1) << 32);
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// One colour channel of a bitfields (or 16-bit) pixel: the mask picks a run
// of b bits whose value v reads as round(v * 255 / (2^b - 1)).
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  std::array<std::uint8_t, 256> table{};  // the scaled values when bits <= 8

  std::uint8_t Read(std::uint32_t pixel) const {
    std::uint32_t v = (pixel & mask) >> shift;
    if (bits <= 8) return table[v];
    const std::uint64_t max = (static_cast<std::uint64_t>(1) << bits) - 1;
    return static_cast<std::uint8_t>((v * 510ULL + max) / (2 * max));
  }
};

// Empty when the mask is usable, else why not.
std::string MakeChannel(const char* name, std::uint32_t mask, int bits_per_pixel,
                        Channel* channel) {
  *channel = Channel{};
  channel->mask = mask;
  if (mask == 0) return {};  // the channel reads as 0
  if (bits_per_pixel < 32 && (mask >> bits_per_pixel) != 0) {
    return std::string(name) + " mask " + Hex(mask) + " does not fit in " +
           std::to_string(bits_per_pixel) + " bits per pixel";
  }
  while (((mask >> channel->shift) & 1U) == 0) ++channel->shift;
  const std::uint32_t run = mask >> channel->shift;
  while (channel->bits < 32 && ((run >> channel->bits) & 1U) != 0) ++channel->bits;
  if (channel->bits < 32 && (run >> channel->bits) != 0) {
    return std::string(name) + " mask " + Hex(mask) + " is not one run of bits";
  }
  if (channel->bits <= 8) {
    const std::uint32_t max = (1U << channel->bits) - 1;
    for (std::uint32_t v = 0; v <= max; ++v) {
      channel->table[v] = static_cast<std::uint8_t>((v * 510U + max) / (2 * max));
    }
  }
  return {};
}

// What the headers say about the pixels.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive; top_down says the row order
  bool top_down = false;
  int bits_per_pixel = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t data_offset = 0;
  std::array<RGBApixel, 256> palette{};  // entries the file lacks stay black
  std::uint32_t palette_size = 0;
  bool has_alpha = false;
  Channel red, green, blue, alpha;
};

// A 16- or 32-bit pixel read through the channel masks.
RGBApixel MaskedPixel(const Layout& layout, std::uint32_t value) {
  RGBApixel pixel;
  pixel.Blue = layout.blue.Read(value);
  pixel.Green = layout.green.Read(value);
  pixel.Red = layout.red.Read(value);
  pixel.Alpha = layout.has_alpha ? layout.alpha.Read(value) : 0;
  return pixel;
}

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

std::string ReadHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels,
                        Layout* layout) {
  if (size == 0) return "file is empty";
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return "not a BMP file (no \"BM\" signature)";
  if (size < kFileHeaderSize + 4) return "file is cut short inside its file header";
  // The file size field (bytes 2..5) often lies and is not used.
  layout->data_offset = U32(data + 10);

  const std::uint32_t header_size = U32(data + 14);
  const bool core = header_size == kCoreHeaderSize;
  const bool os2v2 = header_size == kOs2v2HeaderSize;
  if (!core && header_size != 40 && header_size != 52 && header_size != 56 && !os2v2 &&
      header_size != 108 && header_size != 124) {
    return "unsupported info header size " + std::to_string(header_size);
  }
  if (size - kFileHeaderSize < header_size) return "file is cut short inside its info header";
  const std::uint8_t* h = data + kFileHeaderSize;

  std::int64_t width, height;
  std::uint32_t planes, bits;
  if (core) {
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bits = U16(h + 10);
  } else {
    width = I32(h + 4);
    height = I32(h + 8);
    planes = U16(h + 12);
    bits = U16(h + 14);
  }
  if (width < 1 || width > kMaxSide) {
    return "width " + std::to_string(width) + " is outside 1 to " + std::to_string(kMaxSide);
  }
  if (height == 0) return "height is 0";
  if (height < -static_cast<std::int64_t>(kMaxSide) || height > kMaxSide) {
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
  if (planes != 1) return "plane count " + std::to_string(planes) + " is not 1";
  // 0 goes with embedded JPEG or PNG data, which the compression refuses.
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32 &&
      !(bits == 0 && !core)) {
    return "unsupported bit count " + std::to_string(bits);
  }
  layout->bits_per_pixel = static_cast<int>(bits);

  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  if (!core) {
    compression = U32(h + 16);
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
                       (bits == 16 || bits == 32));
    if (!fits) {
      return std::string("compression ") + CompressionName(compression) + " does not go with " +
             std::to_string(bits) + " bits per pixel";
    }
    // The image size (h + 20) often lies and is not used; nor is the resolution.
    colours_used = U32(h + 32);
  }
  layout->compression = compression;
  if (os2v2) {
    if (U16(h + 44) != 0) return "unsupported OS/2 recording order " + std::to_string(U16(h + 44));
    if (U32(h + 56) != 0) return "unsupported OS/2 colour encoding " + std::to_string(U32(h + 56));
  }

  // Masks: inside a 52-byte or larger header, else right after the 40-byte one.
  std::size_t palette_start = kFileHeaderSize + header_size;
  if (compression == kBitfields || compression == kAlphaBitfields) {
    const std::uint8_t* masks = h + 40;
    const bool alpha_mask =
        header_size >= 56 || (header_size == 40 && compression == kAlphaBitfields);
    if (header_size == 40) {
      const std::size_t mask_bytes = alpha_mask ? 16 : 12;
      if (size - palette_start < mask_bytes) return "file is cut short inside its colour masks";
      palette_start += mask_bytes;
    }
    std::string error = MakeChannel("red", U32(masks), layout->bits_per_pixel, &layout->red);
    if (error.empty())
      error = MakeChannel("green", U32(masks + 4), layout->bits_per_pixel, &layout->green);
    if (error.empty())
      error = MakeChannel("blue", U32(masks + 8), layout->bits_per_pixel, &layout->blue);
    if (error.empty() && alpha_mask) {
      error = MakeChannel("alpha", U32(masks + 12), layout->bits_per_pixel, &layout->alpha);
    }
    if (!error.empty()) return error;
    layout->has_alpha = layout->alpha.mask != 0;
  } else if (bits == 16) {
    MakeChannel("red", 0x7C00, 16, &layout->red);
    MakeChannel("green", 0x03E0, 16, &layout->green);
    MakeChannel("blue", 0x001F, 16, &layout->blue);
  }

  if (layout->data_offset < palette_start) {
    return "pixel data offset " + std::to_string(layout->data_offset) + " lies inside the headers";
  }
  if (layout->data_offset > size) {
    return "file is cut short before its pixel data (which should start at byte " +
           std::to_string(layout->data_offset) + ")";
  }
  if (bits <= 8) {
    // A palette may be shorter than the bit count allows; the data offset
    // bounds it, and indices beyond it read as black.
    const std::uint32_t full = 1U << bits;
    std::uint32_t wanted = colours_used == 0 ? full : std::min(colours_used, full);
    const std::size_t entry_size = core ? 3 : 4;
    const std::size_t room = (layout->data_offset - palette_start) / entry_size;
    if (room < wanted) wanted = static_cast<std::uint32_t>(room);
    layout->palette_size = wanted;
    for (std::uint32_t i = 0; i < wanted; ++i) {
      const std::uint8_t* entry = data + palette_start + i * entry_size;
      layout->palette[i].Blue = entry[0];
      layout->palette[i].Green = entry[1];
      layout->palette[i].Red = entry[2];
    }
  }
  return {};
}

std::size_t DisplayRow(const Layout& layout, std::int64_t stored_row) {
  return static_cast<std::size_t>(layout.top_down ? stored_row : layout.height - 1 - stored_row);
}

std::string DecodeUncompressed(const std::uint8_t* data, std::size_t size, const Layout& layout,
                               std::vector<RGBApixel>* pixels) {
  const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
  const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
  const int bits = layout.bits_per_pixel;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  // The last row's padding may be missing.
  const std::uint64_t needed = (height - 1) * stride + (width * bits + 7) / 8;
  const std::uint64_t present = size - layout.data_offset;
  if (present < needed) {
    return "file is cut short inside its pixel data (" + std::to_string(needed) +
           " bytes needed, " + std::to_string(present) + " present)";
  }
  pixels->resize(width * height);
  const bool bitfields = layout.compression == kBitfields || layout.compression == kAlphaBitfields;
  for (std::uint64_t row = 0; row < height; ++row) {
    const std::uint8_t* src = data + layout.data_offset + row * stride;
    RGBApixel* out = pixels->data() + DisplayRow(layout, static_cast<std::int64_t>(row)) * width;
    switch (bits) {
      case 1:
      case 2:
      case 4: {
        const unsigned index_mask = (1U << bits) - 1;
        for (std::uint64_t x = 0; x < width; ++x) {
          const std::uint64_t bit = x * bits;
          const unsigned shift = 8 - bits - static_cast<unsigned>(bit & 7);
          out[x] = layout.palette[(src[bit >> 3] >> shift) & index_mask];
        }
        break;
      }
      case 8:
        for (std::uint64_t x = 0; x < width; ++x) out[x] = layout.palette[src[x]];
        break;
      case 16:
        for (std::uint64_t x = 0; x < width; ++x) {
          out[x] = MaskedPixel(layout, U16(src + 2 * x));
        }
        break;
      case 24:
        for (std::uint64_t x = 0; x < width; ++x) {
          out[x].Blue = src[3 * x];
          out[x].Green = src[3 * x + 1];
          out[x].Red = src[3 * x + 2];
          out[x].Alpha = 0;
        }
        break;
      case 32:
        if (!bitfields) {
          // The fourth byte of a plain 32-bit pixel is unused.
          for (std::uint64_t x = 0; x < width; ++x) {
            out[x].Blue = src[4 * x];
            out[x].Green = src[4 * x + 1];
            out[x].Red = src[4 * x + 2];
            out[x].Alpha = 0;
          }
        } else {
          for (std::uint64_t x = 0; x < width; ++x) {
            out[x] = MaskedPixel(layout, U32(src + 4 * x));
          }
        }
        break;
    }
  }
  return {};
}

// RLE8 and RLE4 streams run from the data offset to the end of the file.
// Pixels that the stream never sets keep palette entry 0. x may run past the
// right edge (nothing is drawn there), rows may not run past the last one.
std::string DecodeRunLength(const std::uint8_t* data, std::size_t size, const Layout& layout,
                            std::vector<RGBApixel>* pixels) {
  const bool four = layout.compression == kRle4;
  const std::int64_t width = layout.width;
  const std::int64_t height = layout.height;
  pixels->assign(static_cast<std::size_t>(width * height), layout.palette[0]);
  auto row_start = [&](std::int64_t row) {
    return pixels->data() + DisplayRow(layout, row) * static_cast<std::size_t>(width);
  };
  std::size_t pos = layout.data_offset;
  std::int64_t x = 0;
  std::int64_t row = 0;
  for (;;) {
    if (pos == size) {
      if (row >= height) return {};  // every row done; only the end code is missing
      return "RLE data ends before its end-of-bitmap code";
    }
    if (size - pos < 2) return "RLE data is cut short inside a code";
    const unsigned count = data[pos];
    const unsigned value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      if (row >= height) return "RLE run lies past the last row";
      // Encoders may pad a row out to whole bytes or words: pixels past the
      // right edge are dropped.
      const unsigned shown = static_cast<unsigned>(std::clamp<std::int64_t>(width - x, 0, count));
      RGBApixel* out = shown > 0 ? row_start(row) + x : nullptr;
      if (four) {
        const RGBApixel& first = layout.palette[value >> 4];
        const RGBApixel& second = layout.palette[value & 0x0F];
        for (unsigned i = 0; i < shown; ++i) out[i] = (i & 1) ? second : first;
      } else {
        if (shown > 0) std::fill(out, out + shown, layout.palette[value]);
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++row;
        if (row > height) return "RLE data runs past the last row";
        break;
      case 1:  // end of bitmap
        return {};
      case 2: {  // delta
        if (size - pos < 2) return "RLE data is cut short inside a delta code";
        x += data[pos];
        row += data[pos + 1];
        pos += 2;
        if (row > height) return "RLE delta moves past the last row";
        break;
      }
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (size - pos < bytes) return "RLE data is cut short inside an absolute run";
        if (row >= height) return "RLE absolute run lies past the last row";
        const unsigned shown = static_cast<unsigned>(std::clamp<std::int64_t>(width - x, 0, value));
        RGBApixel* out = shown > 0 ? row_start(row) + x : nullptr;
        const std::uint8_t* src = data + pos;
        if (four) {
          for (unsigned i = 0; i < shown; ++i) {
            out[i] = layout.palette[(i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4)];
          }
        } else {
          for (unsigned i = 0; i < shown; ++i) out[i] = layout.palette[src[i]];
        }
        x += value;
        pos += bytes;
        if ((bytes & 1) && pos < size) ++pos;  // the pad byte, if the file has it
        break;
      }
    }
  }
}

}  // namespace

DecodedBmp DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t max_pixels) {
  DecodedBmp result;
  Layout layout;
  result.error = ReadHeaders(data, size, max_pixels, &layout);
  if (result.error.empty()) {
    if (layout.compression == kRle8 || layout.compression == kRle4) {
      result.error = DecodeRunLength(data, size, layout, &result.pixels);
    } else {
      result.error = DecodeUncompressed(data, size, layout, &result.pixels);
    }
  }
  if (!result.error.empty()) {
    result.pixels.clear();
    result.pixels.shrink_to_fit();
    return result;
  }
  result.width = static_cast<int>(layout.width);
  result.height = static_cast<int>(layout.height);
  return result;
}
