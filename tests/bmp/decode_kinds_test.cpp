// Every kind of BMP the decoder reads, built by the tests, checked pixel by
// pixel against pixels worked out here from the values that were written.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bmp/bmp.h"
#include "bmp/decoder/bmp_decoder.h"
#include "tests/support/bmp_file_builder.h"
#include "tests/support/bmp_window.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

using bmp_test::BmpFile;
using bmp_test::Noise;

// One test case: the complete bytes of a BMP and the pixels a reader must return for them. Width
// and height are positive even for a top-down file, and expected holds width * height pixels with
// alpha compared as well, so a builder has to settle alpha even where the file has none.
struct Kind {
  std::string name;
  std::string file;
  int width;
  int height;
  std::vector<RGBApixel> expected;  // row-major from the top row
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is shown by its
// name and not by a dump of its members.
void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}

// Each cast keeps the low 8 bits, so callers pass values already brought into 0 to 255. Alpha
// defaults to 0, which is what the opaque kinds expect.
RGBApixel Colour(int red, int green, int blue, int alpha = 0) {
  RGBApixel p;
  p.Red = static_cast<std::uint8_t>(red);
  p.Green = static_cast<std::uint8_t>(green);
  p.Blue = static_cast<std::uint8_t>(blue);
  p.Alpha = static_cast<std::uint8_t>(alpha);
  return p;
}

// Maps a row counted from the top to its place in the file. A bottom-up file stores the lowest row
// first: with height 5, y = 0 gives 4 and y = 4 gives 0. Height is the positive one, not the
// negated header value.
int StoredRow(int y, int height, bool top_down) {
  return top_down ? y : height - 1 - y;
}

// An indexed picture with `palette_entries` colours written; indices go over
// the whole range the bit count allows, so a short palette is read past.
Kind Indexed(const std::string& name, std::uint32_t header_size, std::uint32_t bits, int width,
             int height, int palette_entries, std::uint32_t colours_used = 0,
             bool top_down = false) {
  BmpFile f;
  f.header_size = header_size;
  f.width = width;
  // A negative height in the header marks a file whose first stored row is the top one; the
  // positive height goes on being used for packing and for the expected pixels.
  f.height = top_down ? -height : height;
  f.bits = bits;
  f.colours_used = colours_used;
  f.palette = bmp_test::TestPalette(palette_entries);
  const std::uint32_t range = 1U << bits;
  // Called once while packing and again for the expected pixels, so it has to depend on x and the
  // stored row alone. The bit count serves as the salt, which gives each depth its own pattern.
  auto index = [&](int x, int row) { return Noise(x, row, static_cast<int>(bits)) % range; };
  f.pixel_data = bmp_test::PackRows(width, height, static_cast<int>(bits), index);
  Kind kind{name, bmp_test::Build(f), width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t i = index(x, StoredRow(y, height, top_down));
      // An index with no palette entry expects a value-initialised pixel. With 17 entries at 8
      // bits, indices 17 to 255 take this branch.
      kind.expected.push_back(i < f.palette.size() ? f.palette[i] : RGBApixel{});
    }
  }
  return kind;
}

// The place of one channel inside a pixel value: shift counts from the lowest bit, so {5, 6} is
// the green of 5-6-5.
struct Field {
  int shift;
  int bits;  // 0: no such channel
  // The arithmetic is done in 64 bits because a channel may be 32 bits wide, and shifting a 32-bit
  // one by 32 is undefined. {5, 6} gives 0x3F << 5 = 0x7E0, and {0, 32} gives 0xFFFFFFFF.
  std::uint64_t Mask() const { return bits == 0 ? 0 : ((std::uint64_t{1} << bits) - 1) << shift; }
};

// Stretches a channel so that its largest value becomes 255, rounding to the nearest: 16 in 5 bits
// gives 16 * 255 / 31 = 131.6, so 132, and a set 1-bit channel gives 255. Zero bits must return
// early, since the divisor would be 0.
std::uint8_t Scale(std::uint64_t v, int bits) {
  if (bits == 0) return 0;
  return static_cast<std::uint8_t>(std::lround(
      static_cast<double>(v) * 255.0 / static_cast<double>((std::uint64_t{1} << bits) - 1)));
}

// A 16- or 32-bit picture of the given channels; bits outside every channel
// hold noise. With no masks written the file is plain BI_RGB.
Kind Packed(const std::string& name, std::uint32_t header_size, std::uint32_t bits,
            std::uint32_t compression, Field red, Field green, Field blue, Field alpha,
            bool write_masks, int width = 7, int height = 5, bool top_down = false) {
  BmpFile f;
  f.header_size = header_size;
  f.width = width;
  f.height = top_down ? -height : height;
  f.bits = bits;
  f.compression = compression;
  if (write_masks) {
    f.masks = {static_cast<std::uint32_t>(red.Mask()), static_cast<std::uint32_t>(green.Mask()),
               static_cast<std::uint32_t>(blue.Mask())};
    // The fourth mask is written only where the format has a place for it: with compression 6, or
    // in a header of 56 bytes or more. A 40-byte or 52-byte header with compression 3 gets three.
    if (compression == 6 || header_size >= 56)
      f.masks.push_back(static_cast<std::uint32_t>(alpha.Mask()));
  }
  const std::uint64_t used = red.Mask() | green.Mask() | blue.Mask() | alpha.Mask();
  const std::uint64_t all = bits == 32 ? 0xFFFFFFFFULL : 0xFFFFULL;
  // The single source of channel values, used both for the file and for the expected pixels.
  // Callers must pass the same salt for a channel in both places; the four salts let the channels
  // vary independently, so swapped channels show up as wrong pixels.
  auto channel = [](int x, int row, int salt, Field field) -> std::uint64_t {
    if (field.bits == 0) return 0;
    return Noise(x, row, salt) & ((std::uint64_t{1} << field.bits) - 1);
  };
  auto value = [&](int x, int row) {
    // Bits that no channel claims are filled with noise, so a decoder that fails to mask them off
    // gives wrong colours. For 5-5-5, used is 0x7FFF and the noise lands in bit 15.
    std::uint64_t v = Noise(x, row, 99) & all & ~used;
    v |= channel(x, row, 1, red) << red.shift;
    v |= channel(x, row, 2, green) << green.shift;
    v |= channel(x, row, 3, blue) << blue.shift;
    v |= channel(x, row, 4, alpha) << alpha.shift;
    return static_cast<std::uint32_t>(v);
  };
  f.pixel_data = bmp_test::PackRows(width, height, static_cast<int>(bits), value);
  Kind kind{name, bmp_test::Build(f), width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int row = StoredRow(y, height, top_down);
      kind.expected.push_back(Colour(Scale(channel(x, row, 1, red), red.bits),
                                     Scale(channel(x, row, 2, green), green.bits),
                                     Scale(channel(x, row, 3, blue), blue.bits),
                                     Scale(channel(x, row, 4, alpha), alpha.bits)));
    }
  }
  return kind;
}

// Blue, green, red bytes (and an unused one at 32 bits); with masks given the
// file says BITFIELDS.
Kind Direct(const std::string& name, std::uint32_t header_size, std::uint32_t bits, int width,
            int height, bool top_down = false, std::vector<std::uint32_t> masks = {}) {
  BmpFile f;
  f.header_size = header_size;
  f.width = width;
  f.height = top_down ? -height : height;
  f.bits = bits;
  // Has to come before the next line, which moves masks away and leaves nothing reliable to test
  // for emptiness.
  f.compression = masks.empty() ? 0 : 3;
  f.masks = std::move(masks);
  auto value = [](int x, int row) { return Noise(x, row, 24); };
  f.pixel_data = bmp_test::PackRows(width, height, static_cast<int>(bits), value);
  Kind kind{name, bmp_test::Build(f), width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Blue is the lowest byte of the value. For v = 0x12345678 the pixel is red 0x34, green
      // 0x56, blue 0x78, and the 0x12 must not turn up as alpha.
      const std::uint32_t v = value(x, StoredRow(y, height, top_down));
      kind.expected.push_back(
          Colour((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));  // alpha byte unused
    }
  }
  return kind;
}

// Run-length pictures: the stream and the expected palette indices (top row
// first) are written out by hand.
Kind RunLength(const std::string& name, std::uint32_t bits, int width, int height,
               const std::vector<std::uint8_t>& stream, const std::vector<int>& indices,
               int palette_entries = 16) {
  BmpFile f;
  f.width = width;
  f.height = height;
  f.bits = bits;
  // Compression 1 is RLE8 and 2 is RLE4, so bits must be 8 or 4 here.
  f.compression = bits == 8 ? 1 : 2;
  f.palette = bmp_test::TestPalette(palette_entries);
  f.pixel_data.assign(stream.begin(), stream.end());
  // The header keeps the sign of height, which may be negative for a top-down picture, while the
  // expected height is its absolute value. The indices are listed from the top row in either case,
  // though a bottom-up stream begins with the bottom row.
  Kind kind{name, bmp_test::Build(f), width, std::abs(height), {}};
  for (int i : indices) {
    kind.expected.push_back(i < palette_entries ? f.palette[static_cast<std::size_t>(i)]
                                                : RGBApixel{});
  }
  return kind;
}

std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  // Indexed pictures, odd widths for row padding.
  for (std::uint32_t header : {12u, 40u, 64u, 108u, 124u}) {
    // The palette is full here, so no index falls outside it. Thirteen pixels fill 2, 4, 7 and 13
    // bytes at these depths, and rows are padded to 4, 4, 8 and 16, which covers rows with and
    // without padding.
    for (std::uint32_t bits : {1u, 2u, 4u, 8u}) {
      kinds.push_back(
          Indexed("indexed_h" + std::to_string(header) + "_" + std::to_string(bits) + "bpp", header,
                  bits, 13, 5, 1 << bits));
    }
  }
  kinds.push_back(Indexed("short_palette_1bpp", 40, 1, 9, 3, 1));
  kinds.push_back(Indexed("short_palette_4bpp", 40, 4, 9, 3, 5));
  kinds.push_back(Indexed("short_palette_8bpp", 40, 8, 9, 3, 17));
  kinds.push_back(Indexed("short_palette_8bpp_core", 12, 8, 9, 3, 30));
  kinds.push_back(Indexed("short_palette_counted_8bpp", 40, 8, 9, 3, 17, 17));
  kinds.push_back(Indexed("empty_palette_8bpp", 40, 8, 3, 2, 0));
  // The header claims 100000 colours but 256 are written. An 8-bit index cannot exceed 255, so
  // every pixel still has its entry.
  kinds.push_back(Indexed("colours_used_too_large_8bpp", 40, 8, 9, 3, 256, 100000));
  kinds.push_back(Indexed("top_down_8bpp", 40, 8, 6, 4, 256, 0, true));
  // The 33rd pixel needs a fifth byte, which pushes the row from 4 bytes to 8.
  kinds.push_back(Indexed("top_down_1bpp", 40, 1, 33, 3, 2, 0, true));
  kinds.push_back(Indexed("wide_1bpp", 40, 1, 70, 2, 2));

  // Direct colour.
  for (std::uint32_t header : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    kinds.push_back(Direct("rgb24_h" + std::to_string(header), header, 24, 5, 3));
  }
  kinds.push_back(Direct("rgb24_top_down", 40, 24, 5, 3, true));
  // A row of 28 pixels takes 84 bytes and needs no padding; the 33-pixel row below takes 99 and
  // needs one byte.
  kinds.push_back(Direct("rgb24_28x28", 40, 24, 28, 28));
  kinds.push_back(Direct("rgb24_33x33", 40, 24, 33, 33));
  // 24-bit bitfields with the standard masks read as plain 24-bit pixels.
  kinds.push_back(Direct("rgb24_bitfields", 40, 24, 5, 3, false, {0xFF0000, 0xFF00, 0xFF}));
  kinds.push_back(Direct("rgb24_bitfields_v4", 108, 24, 6, 2, false, {0xFF0000, 0xFF00, 0xFF, 0}));
  kinds.push_back(
      Direct("rgb24_bitfields_v5_top_down", 124, 24, 3, 4, true, {0xFF0000, 0xFF00, 0xFF, 0}));
  kinds.push_back(Direct("rgb32", 40, 32, 5, 3));
  kinds.push_back(Direct("rgb32_v5_top_down", 124, 32, 5, 3, true));

  // 16-bit BI_RGB is 5-5-5; the top bit is unused.
  const Field none{0, 0};
  kinds.push_back(Packed("rgb16_555", 40, 16, 0, {10, 5}, {5, 5}, {0, 5}, none, false));
  kinds.push_back(
      Packed("rgb16_555_v4", 108, 16, 0, {10, 5}, {5, 5}, {0, 5}, none, false, 3, 4, true));
  // Bitfields of many widths and places, masks after or inside the header.
  kinds.push_back(Packed("bitfields16_565", 40, 16, 3, {11, 5}, {5, 6}, {0, 5}, none, true));
  kinds.push_back(Packed("bitfields16_565_h52", 52, 16, 3, {11, 5}, {5, 6}, {0, 5}, none, true));
  kinds.push_back(
      Packed("bitfields16_444_alpha_v4", 108, 16, 3, {8, 4}, {4, 4}, {0, 4}, {12, 4}, true));
  kinds.push_back(
      Packed("bitfields16_1555_alpha_h56", 56, 16, 3, {10, 5}, {5, 5}, {0, 5}, {15, 1}, true));
  // The channels are neither adjacent nor in the usual order: red is bits 13 to 15, green 1 to 7
  // and blue 8 to 9. Bits 0 and 10 to 12 are left over and hold noise.
  kinds.push_back(Packed("bitfields16_odd_widths", 40, 16, 3, {13, 3}, {1, 7}, {8, 2}, none, true));
  kinds.push_back(Packed("alphabitfields16", 40, 16, 6, {12, 4}, {8, 4}, {4, 4}, {0, 4}, true));
  kinds.push_back(Packed("bitfields32_888", 40, 32, 3, {16, 8}, {8, 8}, {0, 8}, none, true));
  kinds.push_back(
      Packed("bitfields32_8888_v5", 124, 32, 3, {16, 8}, {8, 8}, {0, 8}, {24, 8}, true));
  kinds.push_back(Packed("bitfields32_rgba_order", 40, 32, 3, {0, 8}, {8, 8}, {16, 8}, none, true));
  kinds.push_back(
      Packed("bitfields32_10_10_10_2", 108, 32, 3, {20, 10}, {10, 10}, {0, 10}, {30, 2}, true));
  kinds.push_back(
      Packed("bitfields32_11_11_10", 40, 32, 3, {21, 11}, {10, 11}, {0, 10}, none, true));
  // Red takes the whole 32-bit value, the widest channel possible, while green and blue have a
  // mask of 0 and must read as 0.
  kinds.push_back(Packed("bitfields32_wide", 40, 32, 3, {0, 32}, {0, 0}, {0, 0}, none, true));
  kinds.push_back(
      Packed("bitfields32_16_and_1s", 40, 32, 3, {16, 16}, {15, 1}, {0, 1}, none, true));
  kinds.push_back(Packed("alphabitfields32", 40, 32, 6, {8, 8}, {16, 8}, {24, 8}, {0, 8}, true));
  kinds.push_back(Packed("bitfields32_top_down", 56, 32, 3, {16, 8}, {8, 8}, {0, 8}, {24, 8}, true,
                         4, 3, true));

  // RLE8: runs, an odd absolute run with its pad byte, end of line, a delta
  // over unset pixels, end of bitmap.
  const Kind rle8 =
      RunLength("rle8", 8, 5, 3, {0x02, 0x01, 0x00, 0x03, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00,  //
                                  0x01, 0x03, 0x00, 0x02, 0x02, 0x01,                          //
                                  0x02, 0x02, 0x00, 0x01},
                {0, 0, 0, 2, 2,  //
                 3, 0, 0, 0, 0,  //
                 1, 1, 2, 3, 1});
  // The stream starts at the bottom row: two of index 1, then 2, 3, 1 as an absolute run, giving 1
  // 1 2 3 1. In the middle row a single 3 leaves x at 1; the delta (2, 1) moves to x = 3 in the
  // top row, where two 2s are drawn. Skipped pixels take palette entry 0, not the pixel used for a
  // missing entry.
  kinds.push_back(rle8);
  // The end code comes after the first stored row, so the top row is never drawn and stays at
  // index 0.
  kinds.push_back(RunLength("rle8_early_end", 8, 3, 2, {0x03, 0x02, 0x00, 0x01},
                            {0, 0, 0,  //
                             2, 2, 2}));
  kinds.push_back(
      RunLength("rle8_line_end_then_end", 8, 2, 2,
                {0x02, 0x05, 0x00, 0x00, 0x01, 0x06, 0x01, 0x07, 0x00, 0x00, 0x00, 0x01},
                {6, 7,  //
                 5, 5}));
  kinds.push_back(RunLength("rle8_without_end_code", 8, 2, 2,
                            {0x02, 0x05, 0x00, 0x00, 0x02, 0x06, 0x00, 0x00},
                            {6, 6,  //
                             5, 5}));
  // Index 9 lies past the 3 palette entries and expects the value-initialised pixel, while its
  // neighbours 1 and 2 are looked up as usual.
  kinds.push_back(RunLength("rle8_short_palette", 8, 3, 1,
                            {0x00, 0x03, 0x01, 0x09, 0x02, 0x00, 0x00, 0x01}, {1, 9, 2}, 3));
  kinds.push_back(RunLength("rle8_top_down", 8, 2, -2,
                            {0x02, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01},
                            {1, 1,  //
                             2, 2}));
  // After the single 4, x is 1; the delta (1, 1) leads to x = 2 one row up, where the 5 is drawn.
  kinds.push_back(RunLength("rle8_delta_to_next_row", 8, 3, 2,
                            {0x01, 0x04, 0x00, 0x02, 0x01, 0x01, 0x01, 0x05, 0x00, 0x01},
                            {0, 0, 5,  //
                             4, 0, 0}));
  // RLE4: alternating nibbles in runs, absolute runs with and without a pad.
  kinds.push_back(RunLength("rle4", 4, 5, 3,
                            {0x04, 0x12, 0x01, 0x30, 0x00, 0x00,                          //
                             0x00, 0x03, 0x45, 0x60, 0x00, 0x02, 0x01, 0x00, 0x01, 0xF0,  //
                             0x00, 0x00, 0x00, 0x05, 0x78, 0x9A, 0xB0, 0x00, 0x00, 0x01},
                            {7, 8, 9, 10, 11,  //
                             4, 5, 6, 0, 15,   //
                             1, 2, 1, 2, 3}));
  // Runs may reach past the right edge, as encoders pad rows: nothing is drawn there.
  kinds.push_back(RunLength(
      "rle8_padded_rows", 8, 3, 2,
      {0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x03, 0x02, 0x03, 0x00, 0x00, 0x00, 0x01},
      {2, 3, 2,  //
       1, 1, 1}));
  // The delta of 5 takes x from 1 to 6 in a picture 2 wide, so the 4 drawn there is dropped. The
  // end of line must still bring x back to 0 for the 5 in the next row.
  kinds.push_back(RunLength(
      "rle8_delta_past_row_end", 8, 2, 2,
      {0x01, 0x03, 0x00, 0x02, 0x05, 0x00, 0x01, 0x04, 0x00, 0x00, 0x01, 0x05, 0x00, 0x01},
      {5, 0,  //
       3, 0}));
  kinds.push_back(RunLength("rle4_padded_run", 4, 3, 1, {0x04, 0x12, 0x00, 0x01}, {1, 2, 1}));
  // Four nibbles fill two bytes, an even count, so no pad byte follows. The fourth pixel falls
  // outside the width of 3, yet its nibble has to be consumed.
  kinds.push_back(RunLength("rle4_padded_absolute_run", 4, 3, 1,
                            {0x00, 0x04, 0x12, 0x34, 0x00, 0x01}, {1, 2, 3}));
  kinds.push_back(RunLength("rle4_odd_run", 4, 3, 1, {0x03, 0x1C, 0x00, 0x01}, {1, 12, 1}, 13));

  // Size fields that lie are not used.
  {
    Kind k = Direct("lying_sizes", 40, 24, 3, 2);
    // Offset 2 is the file size in the file header and offset 34 the image size in the info
    // header; the first is made far too small and the second far too large.
    bmp_test::Patch(k.file, 2, 7, 4);
    bmp_test::Patch(k.file, 34, 0xFFFFFFF0u, 4);
    kinds.push_back(k);
    // A copy, so the untouched rle8 case stays in the list. Its image size is set to 3 although
    // the stream has 20 bytes, and it needs its own name because GoogleTest rejects duplicates.
    Kind r = rle8;
    bmp_test::Patch(r.file, 2, 0, 4);
    bmp_test::Patch(r.file, 34, 3, 4);
    r.name = "rle8_lying_sizes";
    kinds.push_back(r);
  }
  // The last row's padding may be missing.
  {
    // One 24-bit pixel takes 3 bytes plus 1 of padding, so removing the final byte of the file
    // takes no colour with it.
    Kind k = Direct("last_row_unpadded", 40, 24, 1, 2);
    k.file.pop_back();
    kinds.push_back(k);
  }
  // Pixel data that starts after a gap.
  {
    BmpFile f;
    f.width = 2;
    f.height = 1;
    f.bits = 24;
    // The two headers take 14 + 40 = 54 bytes, and the offset skips the 10 filler bytes placed at
    // the start of pixel_data.
    f.data_offset = 54 + 10;
    // The explicit length of 8 keeps the two zero padding bytes, which a plain C string would
    // drop. Bytes 1, 2, 3 are blue, green, red, hence Colour(3, 2, 1).
    f.pixel_data = std::string(10, '\x55') + std::string("\x01\x02\x03\x04\x05\x06\0\0", 8);
    kinds.push_back(
        {"gap_before_pixels", bmp_test::Build(f), 2, 1, {Colour(3, 2, 1), Colour(6, 5, 4)}});
  }
  return kinds;
}

// A failed ASSERT leaves only this function, so the calling test carries on with its file read.
// The size check must precede the loop, which indexes both vectors by the same i.
void ExpectPixels(const Kind& kind, const DecodedBmp& decoded) {
  ASSERT_EQ(decoded.error, "") << kind.name;
  ASSERT_EQ(decoded.width, kind.width) << kind.name;
  ASSERT_EQ(decoded.height, kind.height) << kind.name;
  ASSERT_EQ(decoded.pixels.size(), kind.expected.size()) << kind.name;
  for (std::size_t i = 0; i < kind.expected.size(); ++i) {
    const RGBApixel& want = kind.expected[i];
    const RGBApixel& got = decoded.pixels[i];
    ASSERT_TRUE(want.Red == got.Red && want.Green == got.Green && want.Blue == got.Blue &&
                want.Alpha == got.Alpha)
        << kind.name << ": pixel x=" << i % kind.width << " y=" << i / kind.width << " is ("
        << +got.Red << "," << +got.Green << "," << +got.Blue << "," << +got.Alpha << "), expected ("
        << +want.Red << "," << +want.Green << "," << +want.Blue << "," << +want.Alpha << ")";
  }
}

class DecodeKinds : public ::testing::TestWithParam<Kind> {};

// The decoder's pixels, then the same through a file read, which prints nothing.
TEST_P(DecodeKinds, DecodesEveryPixelAlsoThroughTheFile) {
  const Kind& kind = GetParam();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(kind.file.data());
  ExpectPixels(kind, DecodeBmp(bytes, kind.file.size()));

  TempDir dir;
  const std::string path = dir.Write("picture.bmp", kind.file);
  BMP image;
  bool read = false;
  EXPECT_EQ(StandardOutputOf([&] { read = image.ReadFromFile(path); }), "");
  ASSERT_TRUE(read);
  ASSERT_EQ(image.TellWidth(), kind.width);
  ASSERT_EQ(image.TellHeight(), kind.height);
  for (int y = 0; y < kind.height; ++y) {
    for (int x = 0; x < kind.width; ++x) {
      const RGBApixel want = kind.expected[static_cast<std::size_t>(y * kind.width + x)];
      const RGBApixel got = image.GetPixel(x, y);
      ASSERT_TRUE(want.Red == got.Red && want.Green == got.Green && want.Blue == got.Blue &&
                  want.Alpha == got.Alpha)
          << kind.name << " at " << x << "," << y;
    }
  }
}

bool SamePixel(const RGBApixel& a, const RGBApixel& b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue && a.Alpha == b.Alpha;
}

// Top-left parts of every kind, from a single pixel to more than the whole:
// the decoder keeps exactly that part, and a file read of it serves every
// pixel of it, clamped reads and their warnings included, as a whole read
// does.
TEST_P(DecodeKinds, TopLeftPartsAgreeWithTheWholePicture) {
  const Kind& kind = GetParam();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(kind.file.data());
  TempDir dir;
  const std::string path = dir.Write("picture.bmp", kind.file);
  BMP whole;
  ASSERT_TRUE(whole.ReadFromFile(path));
  const int w = kind.width;
  const int h = kind.height;
  // Sizes at, below and beyond the picture, including zero, negative and INT_MAX. For a picture 1
  // pixel wide, w - 1 is itself 0.
  const std::pair<int, int> parts[] = {{1, 1}, {2, 3},         {w - 1, h},  {w, h - 1},
                                       {w, h}, {w + 5, h + 5}, {3, 32},     {32, 32},
                                       {0, 0}, {-4, 2},        {INT_MAX, 1}};
  for (const auto& [columns, rows] : parts) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    // The part kept is the request limited to 1 up to the full size: in a 13 x 5 picture, {-4, 2}
    // keeps 1 x 2 and {18, 10} keeps 13 x 5.
    const int kept_width = std::clamp(columns, 1, w);
    const int kept_height = std::clamp(rows, 1, h);
    const DecodedBmp decoded = DecodeBmpTopLeft(bytes, kind.file.size(), columns, rows);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    ASSERT_EQ(decoded.kept_width, kept_width);
    ASSERT_EQ(decoded.kept_height, kept_height);
    ASSERT_EQ(decoded.pixels.size(), static_cast<std::size_t>(kept_width * kept_height));
    for (int y = 0; y < kept_height; ++y) {
      for (int x = 0; x < kept_width; ++x) {
        // The two sides have different row lengths: decoded pixels are packed by kept_width, the
        // expected ones by the full width.
        ASSERT_TRUE(SamePixel(decoded.pixels[static_cast<std::size_t>(y * kept_width + x)],
                              kind.expected[static_cast<std::size_t>(y * w + x)]))
            << x << "," << y;
      }
    }

    BMP part;
    bool read = false;
    EXPECT_EQ(StandardOutputOf([&] { read = part.ReadTopLeft(path, columns, rows); }), "");
    ASSERT_TRUE(read);
    // A partial read still reports the size of the whole picture, not of the part it holds.
    ASSERT_EQ(part.TellWidth(), w);
    ASSERT_EQ(part.TellHeight(), h);
    // Every pixel of the kept part, and the clamped reads that land in it.
    auto read_kept_part = [&](const BMP& image, std::string* out) {
      std::vector<RGBApixel> pixels;
      *out = StandardOutputOf([&] {
        for (int y = -1; y <= h; ++y) {
          for (int x = -1; x <= w; ++x) {
            // An outside coordinate counts as the nearest edge pixel, and is read only if that
            // pixel was kept. With w = 5 and 2 columns kept, x = -1, 0 and 1 pass, while x = 5
            // becomes 4 and is left out.
            if (std::clamp(x, 0, w - 1) < kept_width && std::clamp(y, 0, h - 1) < kept_height) {
              pixels.push_back(image.GetPixel(x, y));
            }
          }
        }
      });
      return pixels;
    };
    std::string whole_out, part_out;
    const std::vector<RGBApixel> want = read_kept_part(whole, &whole_out);
    const std::vector<RGBApixel> got = read_kept_part(part, &part_out);
    // Both images get the same reads in the same order, so their printed text has to match
    // exactly.
    EXPECT_EQ(part_out, whole_out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(SamePixel(got[i], want[i])) << i;
  }
}

// Windows of the picture decoded a row at a time, from the bytes held whole
// and from the file with only its head held: each row handed over once,
// every pixel that of the whole picture. Odd left columns start inside a
// byte of the smaller depths.
TEST_P(DecodeKinds, WindowsAgreeWithTheWholePictureHeldOrReadFromTheFile) {
  const Kind& kind = GetParam();
  const int w = kind.width;
  const int h = kind.height;
  // These are requests, and some do not fit small pictures: {3, 0, 5, h} starts beyond the last
  // column of one 3 wide.
  const BmpWindow windows[] = {{0, 0, w, h},         {1, 1, w - 2, h - 2}, {w / 2, h / 3, 3, 2},
                               {w - 1, h - 1, 1, 1}, {3, 0, 5, h},         {5, 2, w, 1}};
  for (const bool from_file : {false, true}) {
    for (const BmpWindow& wanted : windows) {
      SCOPED_TRACE(std::string(from_file ? "file " : "memory ") + std::to_string(wanted.left) +
                   "," + std::to_string(wanted.top) + " " + std::to_string(wanted.width) + " x " +
                   std::to_string(wanted.height));
      const BmpWindowPixels got = DecodeBmpWindow(kind.file, wanted, from_file);
      ASSERT_EQ(got.error, "");
      // The checks follow the window the decoder reports, since it can differ from the one asked
      // for.
      const BmpWindow& window = got.window;
      // One count per row of the window, each of which must be 1: a skipped row would show 0 and a
      // repeated one 2.
      EXPECT_EQ(got.times_handed, std::vector<int>(static_cast<std::size_t>(window.height), 1));
      for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
          // Turns window coordinates into an index in the whole picture. With w = 13 and the
          // window at left 6, top 1, the pixel x = 2, y = 1 is (1 + 1) * 13 + 6 + 2 = 34.
          const std::size_t shown =
              static_cast<std::size_t>((window.top + y) * w + window.left + x);
          ASSERT_TRUE(SamePixel(got.pixels[static_cast<std::size_t>(y * window.width + x)],
                                kind.expected[shown]))
              << x << "," << y;
        }
      }
    }
  }
}

// Runs each of the three tests above once for every kind, so a new entry in AllKinds is covered by
// all of them.
INSTANTIATE_TEST_SUITE_P(Bmp, DecodeKinds, ::testing::ValuesIn(AllKinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           // The name becomes the last part of the test's name, so it may hold
                           // only letters, digits and underscores and must be unique in the list.
                           return info.param.name;
                         });

}  // namespace
