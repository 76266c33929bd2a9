#include "bmp/decoder/decode_pixels.h"

#include <algorithm>
#include <vector>

#include "bmp/decoder/little_endian.h"
#include "files/read_whole_file.h"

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

// The window's pixels of one stored row: src holds the row's bytes from the
// one where the window's first pixel begins, lead bits into it.
void DecodeRow(const Layout& layout, const std::uint8_t* src, unsigned lead, std::uint64_t width,
               RGBApixel* out) {
  const int bits = layout.bits_per_pixel;
  switch (bits) {
    case 1:
    case 2:
    case 4: {
      const unsigned index_mask = (1U << bits) - 1;
      for (std::uint64_t x = 0; x < width; ++x) {
        const std::uint64_t bit = lead + x * bits;
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit & 7);
        out[x] = layout.palette[(src[bit >> 3] >> shift) & index_mask];
      }
      break;
    }
    case 8:
      for (std::uint64_t x = 0; x < width; ++x) out[x] = layout.palette[src[x]];
      break;
    case 16:
      for (std::uint64_t x = 0; x < width; ++x) out[x] = MaskedPixel(layout, U16(src + 2 * x));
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
      if (!layout.Bitfields()) {
        // The fourth byte of a plain 32-bit pixel is unused.
        for (std::uint64_t x = 0; x < width; ++x) {
          out[x].Blue = src[4 * x];
          out[x].Green = src[4 * x + 1];
          out[x].Red = src[4 * x + 2];
          out[x].Alpha = 0;
        }
      } else {
        for (std::uint64_t x = 0; x < width; ++x) out[x] = MaskedPixel(layout, U32(src + 4 * x));
      }
      break;
  }
}

}  // namespace

std::string DecodeUncompressed(const PixelSource& file, const Layout& layout, PixelWindow window,
                               const WindowRow& row) {
  const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
  const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
  const unsigned bits = static_cast<unsigned>(layout.bits_per_pixel);
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  // The last row's padding may be missing.
  const std::uint64_t needed = (height - 1) * stride + (width * bits + 7) / 8;
  const std::uint64_t present = file.size - layout.data_offset;
  if (present < needed) {
    return "file is cut short inside its pixel data (" + std::to_string(needed) +
           " bytes needed, " + std::to_string(present) + " present)";
  }
  // Only the window's bytes of its rows are read; the rest of the data was
  // checked to be there.
  const std::uint64_t left = static_cast<std::uint64_t>(window.left);
  const std::uint64_t columns = static_cast<std::uint64_t>(window.width);
  const std::uint64_t first_byte = left * bits / 8;
  const unsigned lead = static_cast<unsigned>(left * bits % 8);
  const std::size_t window_bytes = static_cast<std::size_t>((lead + columns * bits + 7) / 8);
  std::vector<std::uint8_t> read(file.fd >= 0 ? window_bytes : 0);
  std::vector<RGBApixel> pixels(static_cast<std::size_t>(columns));
  // In the order of the file: a descriptor is read front to back.
  for (std::int64_t i = 0; i < window.height; ++i) {
    const std::int64_t y = layout.top_down ? window.top + i : window.top + window.height - 1 - i;
    const std::uint64_t offset = layout.data_offset +
                                 static_cast<std::uint64_t>(DisplayRow(layout, y)) * stride +
                                 first_byte;
    const std::uint8_t* src = file.data + offset;
    if (file.fd >= 0) {
      if (!ReadFileAt(file.fd, offset, window_bytes, read.data())) {
        return "file could not be read to the end of its pixel data";
      }
      src = read.data();
    }
    DecodeRow(layout, src, lead, columns, pixels.data());
    row(y, pixels.data());
  }
  return {};
}

// RLE8 and RLE4 streams run from the data offset to the end of the file.
// Pixels that the stream never sets keep palette entry 0. x may run past the
// right edge (nothing is drawn there), rows may not run past the last one.
std::string DecodeRunLength(const std::uint8_t* data, std::size_t size, const Layout& layout,
                            PixelWindow window, const WindowRow& row_done) {
  const bool four = layout.compression == kRle4;
  const std::int64_t height = layout.height;
  // The stream is followed through the whole picture, so that it is refused
  // exactly as in a whole read, but only pixels of the window are drawn, into
  // the one row held; rows are handed over as the stream leaves them.
  std::vector<RGBApixel> line(static_cast<std::size_t>(window.width), layout.palette[0]);
  std::int64_t handed = 0;  // stored rows [0, handed) are done
  auto hand_over_before = [&](std::int64_t end) {
    for (; handed < std::min(end, height); ++handed) {
      const std::int64_t y = DisplayRow(layout, handed);
      if (y < window.top || y >= window.top + window.height) continue;
      row_done(y, line.data());
      std::fill(line.begin(), line.end(), layout.palette[0]);
    }
  };
  std::size_t pos = layout.data_offset;
  std::int64_t x = 0;
  std::int64_t row = 0;
  // Pixels [x, x + count) of the row, pixel_of(i) the run's i-th.
  auto draw = [&](std::int64_t count, const auto& pixel_of) {
    const std::int64_t y = DisplayRow(layout, row);
    if (y < window.top || y >= window.top + window.height) return;
    const std::int64_t from = std::max(x, window.left);
    const std::int64_t to = std::min(x + count, window.left + window.width);
    for (std::int64_t c = from; c < to; ++c) {
      line[static_cast<std::size_t>(c - window.left)] = pixel_of(c - x);
    }
  };
  for (;;) {
    if (pos == size) {
      if (row >= height) {  // every row done; only the end code is missing
        hand_over_before(height);
        return {};
      }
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
      if (four) {
        const RGBApixel& first = layout.palette[value >> 4];
        const RGBApixel& second = layout.palette[value & 0x0F];
        draw(count, [&](std::int64_t i) { return (i & 1) ? second : first; });
      } else {
        draw(count, [&](std::int64_t) { return layout.palette[value]; });
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++row;
        if (row > height) return "RLE data runs past the last row";
        hand_over_before(row);
        break;
      case 1:  // end of bitmap
        hand_over_before(height);
        return {};
      case 2: {  // delta
        if (size - pos < 2) return "RLE data is cut short inside a delta code";
        x += data[pos];
        row += data[pos + 1];
        pos += 2;
        if (row > height) return "RLE delta moves past the last row";
        hand_over_before(row);
        break;
      }
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (size - pos < bytes) return "RLE data is cut short inside an absolute run";
        if (row >= height) return "RLE absolute run lies past the last row";
        const std::uint8_t* src = data + pos;
        if (four) {
          draw(value, [&](std::int64_t i) {
            return layout.palette[(i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4)];
          });
        } else {
          draw(value, [&](std::int64_t i) { return layout.palette[src[i]]; });
        }
        x += value;
        pos += bytes;
        if ((bytes & 1) && pos < size) ++pos;  // the pad byte, if the file has it
        break;
      }
    }
  }
}
