#include "bmp/decoder/decode_pixels.h"

#include <algorithm>

#include "bmp/decoder/little_endian.h"

namespace {

// A 16- or 32-bit pixel read through the channel masks.
RGBApixel MaskedPixel(const Layout& layout, std::uint32_t value) {
  RGBApixel pixel;
  pixel.Blue = layout.blue.Read(value);
  pixel.Green = layout.green.Read(value);
  pixel.Red = layout.red.Read(value);
  pixel.Alpha = layout.has_alpha ? layout.alpha.Read(value) : 0;
  return pixel;
}

// Rows are stored from the bottom up unless the file says top-down; the map
// is its own inverse.
std::int64_t DisplayRow(const Layout& layout, std::int64_t stored_row) {
  return layout.top_down ? stored_row : layout.height - 1 - stored_row;
}

}  // namespace

std::string DecodeUncompressed(const std::uint8_t* data, std::size_t size, const Layout& layout,
                               KeptPart kept, std::vector<RGBApixel>* pixels) {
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
  // Only the kept rows and columns are read; the rest of the data was
  // checked to be there.
  const std::uint64_t kept_width = static_cast<std::uint64_t>(kept.width);
  pixels->resize(static_cast<std::size_t>(kept_width * static_cast<std::uint64_t>(kept.height)));
  const bool bitfields = layout.Bitfields();
  for (std::int64_t y = 0; y < kept.height; ++y) {
    const std::uint64_t stored_row = static_cast<std::uint64_t>(DisplayRow(layout, y));
    const std::uint8_t* src = data + layout.data_offset + stored_row * stride;
    RGBApixel* out = pixels->data() + static_cast<std::uint64_t>(y) * kept_width;
    switch (bits) {
      case 1:
      case 2:
      case 4: {
        const unsigned index_mask = (1U << bits) - 1;
        for (std::uint64_t x = 0; x < kept_width; ++x) {
          const std::uint64_t bit = x * bits;
          const unsigned shift = 8 - bits - static_cast<unsigned>(bit & 7);
          out[x] = layout.palette[(src[bit >> 3] >> shift) & index_mask];
        }
        break;
      }
      case 8:
        for (std::uint64_t x = 0; x < kept_width; ++x) out[x] = layout.palette[src[x]];
        break;
      case 16:
        for (std::uint64_t x = 0; x < kept_width; ++x) {
          out[x] = MaskedPixel(layout, U16(src + 2 * x));
        }
        break;
      case 24:
        for (std::uint64_t x = 0; x < kept_width; ++x) {
          out[x].Blue = src[3 * x];
          out[x].Green = src[3 * x + 1];
          out[x].Red = src[3 * x + 2];
          out[x].Alpha = 0;
        }
        break;
      case 32:
        if (!bitfields) {
          // The fourth byte of a plain 32-bit pixel is unused.
          for (std::uint64_t x = 0; x < kept_width; ++x) {
            out[x].Blue = src[4 * x];
            out[x].Green = src[4 * x + 1];
            out[x].Red = src[4 * x + 2];
            out[x].Alpha = 0;
          }
        } else {
          for (std::uint64_t x = 0; x < kept_width; ++x) {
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
                            KeptPart kept, std::vector<RGBApixel>* pixels) {
  const bool four = layout.compression == kRle4;
  const std::int64_t height = layout.height;
  pixels->assign(static_cast<std::size_t>(kept.width * kept.height), layout.palette[0]);
  // The stream is followed through the whole picture, so that it is refused
  // exactly as in a whole read, but only pixels of the kept part are drawn.
  auto kept_columns = [&](std::int64_t row) {
    return DisplayRow(layout, row) < kept.height ? kept.width : 0;
  };
  auto row_start = [&](std::int64_t row) {
    return pixels->data() + DisplayRow(layout, row) * kept.width;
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
      const unsigned shown =
          static_cast<unsigned>(std::clamp<std::int64_t>(kept_columns(row) - x, 0, count));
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
        const unsigned shown =
            static_cast<unsigned>(std::clamp<std::int64_t>(kept_columns(row) - x, 0, value));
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
