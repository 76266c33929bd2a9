// Pictures decoded without holding them whole: an interlaced PNG given to
// the shrink pass by pass, a TIFF strip beyond the run budget a row at a
// time, a WebP picture in steps through a ring of rows. Each must give the
// very bytes of the same picture read the plain way.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pictures/decoders/picture_rows.h"
#include "pictures/decoders/tiff_pixels.h"
#include "pictures/decoders/webp_pixels.h"
#include "pictures/square/square_picture.h"
#include "pictures/square/square_shrink.h"
#include "tools/encoders/encoders.h"

namespace {

// Encodes generated noise as PNG, TIFF or WebP, decodes it along two routes and compares the
// outputs byte for byte; two further tests damage a file and expect a refusal. PNG goes through
// MakeSquarePicture, while the TIFF and WebP decoders are driven through PictureRows callbacks,
// where start builds the SquareShrink that row then uses, so start has to run first. The noise is
// a linear congruential sequence fixed by its seed, so each run sees the same pictures. Its bytes
// come from bits 23 to 30 of the state, since the low bits of such a sequence repeat after short
// periods.
std::vector<std::uint8_t> NoiseBytes(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 23);
  }
  return bytes;
}

std::vector<std::uint8_t> Square(const std::string& file, int side) {
  const SquarePicture picture =
      MakeSquarePicture(std::vector<std::uint8_t>(file.begin(), file.end()), side);
  // EXPECT rather than ASSERT, which GoogleTest allows only in functions returning void. The
  // caller therefore goes on after a failure and has to check the size of what it gets.
  EXPECT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
  return picture.pixels;
}

TEST(InterlacedPng, GivesTheSquareOfTheSamePictureInOrder) {
  struct Case {
    const char* name;
    int colour_type, bit_depth, width, height, side;
  };
  const Case cases[] = {
      {"colour, odd sides", 2, 8, 37, 23, 16},
      {"colour, tall", 2, 8, 23, 37, 7},
      {"colour and alpha", 6, 8, 41, 30, 9},
      {"grey", 0, 8, 29, 31, 5},
      {"grey of two bits", 0, 2, 33, 17, 12},
      {"grey and alpha", 4, 8, 19, 26, 8},
      {"palette of four bits", 3, 4, 27, 35, 10},
      {"16-bit colour and alpha", 6, 16, 21, 18, 6},
      {"16-bit grey", 0, 16, 17, 25, 16},
      {"smaller than the side", 2, 8, 5, 3, 16},
      {"one pixel", 6, 8, 1, 1, 4},
      {"narrower than a pass", 2, 8, 3, 13, 3},
  };
  for (const Case& c : cases) {
    PngLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.colour_type = c.colour_type;
    layout.bit_depth = c.bit_depth;
    // Colour types 0 and 3 fall through to 1: grey has one sample a pixel, and a palette picture
    // stores one index.
    const int channels = c.colour_type == 2   ? 3
                         : c.colour_type == 4 ? 2
                         : c.colour_type == 6 ? 4
                                              : 1;
    // Bits are rounded up to whole bytes, as each PNG row starts on a byte: 33 pixels of two bits
    // are 66 bits, so 9 bytes.
    const std::size_t row = (static_cast<std::size_t>(c.width) * channels * c.bit_depth + 7) / 8;
    std::vector<std::uint8_t> samples = NoiseBytes(row * c.height, 7);
    // Three bytes for each index the depth can express, 48 bytes for 16 entries at four bits, so
    // that no noise index points past the palette.
    if (c.colour_type == 3) layout.palette = NoiseBytes(3 << c.bit_depth, 11);
    if (c.colour_type == 4 || c.colour_type == 6) {
      // Some pixels fully transparent, some opaque, so the background shows.
      for (std::size_t i = 0; i + 1 < samples.size(); i += 5) samples[i] = i % 2 ? 0 : 255;
    }
    const std::string in_order = EncodePngSamples(layout, samples);
    layout.interlaced = true;
    const std::string interlaced = EncodePngSamples(layout, samples);
    ASSERT_FALSE(in_order.empty()) << c.name;
    ASSERT_FALSE(interlaced.empty()) << c.name;
    // Both files come from the same samples, and only the interlace flag differs. Were the flag
    // ignored by the encoder, the comparison below would set a file against itself and prove
    // nothing.
    ASSERT_NE(in_order, interlaced) << c.name;
    const std::vector<std::uint8_t> expected = Square(in_order, c.side);
    // Guards against two failed decodes comparing equal as empty vectors. The size depends on the
    // side alone, even for a 5 by 3 picture with side 16: 16 * 16 * 3 = 768 bytes.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.side) * c.side * 3) << c.name;
    EXPECT_EQ(Square(interlaced, c.side), expected) << c.name;
  }
}

// The square of a TIFF decoded with the given run budget; the reason of a
// refusal in *error.
std::vector<std::uint8_t> TiffSquare(const std::string& tiff, std::size_t run_bytes, int side,
                                     std::string* error) {
  // Empty until the decoder calls start, which is the first point where the width, height and
  // orientation are known. Both callbacks hold it by reference, so they must not outlive this
  // function.
  std::unique_ptr<SquareShrink> shrink;
  PictureRows rows;
  rows.start = [&shrink, side](int width, int height, int orientation) {
    shrink = std::make_unique<SquareShrink>(width, height, orientation, side);
    return shrink->Square();
  };
  rows.row = [&shrink](int y, const std::uint8_t* bgr) { shrink->AddRow(y, bgr); };
  const std::vector<std::uint8_t> bytes(tiff.begin(), tiff.end());
  // A refusal, or a decode that never called start, gives an empty result; the second test also
  // keeps Result from being called through a null pointer.
  if (!DecodeTiff(bytes, std::uint64_t{1} << 26, run_bytes, 255, rows, error) || !shrink) return {};
  return shrink->Result();
}

TEST(TiffByRow, GivesTheSquareOfTheSamePictureInSmallStrips) {
  // A budget of one byte: a strip of two rows or more is read a row at a
  // time; strips of one row go the way of runs.
  struct Case {
    const char* name;
    TiffColours colours;
    int bits;
    bool alpha, separate;
    TiffCompression compression;
    int width, height, rows_per_strip;  // 0: one strip
  };
  const TiffCompression lzw = TiffCompression::kLzw;
  const TiffCompression deflate = TiffCompression::kDeflate;
  const TiffCompression none = TiffCompression::kNone;
  const TiffColours rgb = TiffColours::kRgb;
  const TiffColours grey = TiffColours::kGrey;
  const TiffColours palette = TiffColours::kPalette;
  const Case cases[] = {
      {"colour, LZW", rgb, 8, false, false, lzw, 37, 23, 0},
      {"colour, Deflate, tall", rgb, 8, false, false, deflate, 23, 37, 0},
      {"colour, uncompressed", rgb, 8, false, false, none, 31, 30, 0},
      {"colour in planes, LZW", rgb, 8, false, true, lzw, 29, 33, 0},
      {"colour in planes, uncompressed", rgb, 8, false, true, none, 33, 29, 0},
      {"colour and alpha", rgb, 8, true, false, lzw, 26, 19, 0},
      {"colour and alpha in planes", rgb, 8, true, true, deflate, 19, 26, 0},
      {"grey", grey, 8, false, false, deflate, 27, 27, 0},
      {"grey and alpha in planes", grey, 8, true, true, lzw, 21, 35, 0},
      {"one bit", grey, 1, false, false, lzw, 45, 38, 0},
      {"one bit, uncompressed", grey, 1, false, false, none, 38, 45, 0},
      {"palette", palette, 8, false, false, lzw, 30, 31, 0},
      {"palette of four bits", palette, 4, false, false, deflate, 35, 24, 0},
      {"16-bit colour", rgb, 16, false, false, deflate, 22, 25, 0},
      {"16-bit grey and alpha in planes", grey, 16, true, true, none, 25, 22, 0},
      {"strips of five rows, tall", rgb, 8, false, false, lzw, 17, 41, 5},
      {"strips of four rows in planes", rgb, 8, true, true, deflate, 18, 40, 4},
  };
  for (const Case& c : cases) {
    // 8 and 16 are below every width and height in the table and 50 is above them all, so both
    // shrinking and enlarging sizes are covered.
    for (const int side : {8, 16, 50}) {
      // Made anew for each side, so the colour map filled below by push_back starts empty each
      // time.
      TiffLayout layout;
      layout.width = c.width;
      layout.height = c.height;
      layout.bits_per_sample = c.bits;
      layout.colours = c.colours;
      layout.alpha = c.alpha;
      layout.separate_planes = c.separate;
      layout.compression = c.compression;
      const int channels = (c.colours == rgb ? 3 : 1) + (c.alpha ? 1 : 0);
      // With separate planes a row holds one sample a pixel and the planes follow one another,
      // each row rounded up to whole bytes. Colour and alpha in planes at 19 by 26 gives rows of
      // 19 bytes and 19 * 26 * 4 = 1976 bytes in all.
      const int per_row = c.separate ? 1 : channels;
      const int planes = c.separate ? channels : 1;
      const std::size_t row = (static_cast<std::size_t>(c.width) * per_row * c.bits + 7) / 8;
      const std::vector<std::uint8_t> samples = NoiseBytes(row * c.height * planes, 5);
      if (c.colours == palette) {
        // A TIFF colour map has three 16-bit values for each index, hence six noise bytes: at four
        // bits 6 << 4 = 96 bytes, joined in pairs into 48 values.
        const std::vector<std::uint8_t> map = NoiseBytes(std::size_t{6} << c.bits, 3);
        for (std::size_t i = 0; i + 1 < map.size(); i += 2) {
          layout.colour_map.push_back(static_cast<std::uint16_t>(map[i] << 8 | map[i + 1]));
        }
      }
      layout.rows_per_strip = 1;
      const std::string small_strips = EncodeTiffSamples(layout, samples);
      // Zero becomes the full height, giving one strip (one for each plane if separate). Five rows
      // a strip over 41 rows leaves a last strip of a single row, so that case mixes both ways of
      // reading in one file.
      layout.rows_per_strip = c.rows_per_strip > 0 ? c.rows_per_strip : c.height;
      const std::string big_strips = EncodeTiffSamples(layout, samples);
      ASSERT_FALSE(small_strips.empty()) << c.name;
      ASSERT_FALSE(big_strips.empty()) << c.name;
      std::string error;
      const std::vector<std::uint8_t> expected =
          TiffSquare(small_strips, kTiffRunBytes, side, &error);
      // TiffSquare returns an empty vector on refusal, so without this check two refusals would
      // pass as equal squares.
      ASSERT_EQ(expected.size(), static_cast<std::size_t>(side) * side * 3) << c.name << error;
      EXPECT_EQ(TiffSquare(big_strips, 1, side, &error), expected)
          << c.name << ", side " << side << ": " << error;
      // And the same strip read whole.
      EXPECT_EQ(TiffSquare(big_strips, kTiffRunBytes, side, &error), expected)
          << c.name << ", side " << side << ": " << error;
    }
  }
}

TEST(TiffByRow, RefusesABrokenStripWithLibtiffsMessage) {
  // Deflate data overwritten half way: refused wherever the square lies.
  TiffLayout layout;
  layout.width = 40;
  layout.height = 60;
  layout.compression = TiffCompression::kDeflate;
  layout.rows_per_strip = 60;
  std::string tiff = EncodeTiffSamples(layout, NoiseBytes(40 * 60, 9));
  ASSERT_FALSE(tiff.empty());
  // Starting a quarter of the way in leaves the 8-byte TIFF header whole, so the file is still
  // recognised and the failure comes later.
  for (std::size_t i = tiff.size() / 4; i < tiff.size() / 2; ++i) tiff[i] = '\x55';
  std::string error;
  EXPECT_TRUE(TiffSquare(tiff, 1, 8, &error).empty());
  // An empty square could come from any refusal. ZIPDecode is the name libtiff puts in its Deflate
  // errors, which shows that the message of the codec reached the caller.
  EXPECT_NE(error.find("ZIPDecode"), std::string::npos) << error;
}

// The rows a WebP decode hands over, by stored row, each counted.
struct HandedRows {
  std::map<int, std::vector<std::uint8_t>> rows;
  // Calls for a row already in the map; the map alone would hide them, as a later copy replaces
  // the earlier one.
  int repeats = 0;
  bool decoded = false;
  std::string error;
};

// Records the rows instead of shrinking them: the SquareShrink is built only for the answer start
// must return, and AddRow is never called. A difference thus shows up in the row where it arises.
HandedRows WebpRows(const std::string& file, int side, const WebpHolding& holding) {
  HandedRows handed;
  std::unique_ptr<SquareShrink> shrink;
  PictureRows rows;
  rows.start = [&](int width, int height, int orientation) {
    shrink = std::make_unique<SquareShrink>(width, height, orientation, side);
    return shrink->Square();
  };
  rows.row = [&](int y, const std::uint8_t* bgr) {
    // The length copied is three bytes for each pixel of the side that Square reports, so a row of
    // side 16 gives 48 bytes. The bytes are copied because the rows are compared long after the
    // callback has returned.
    const std::size_t bytes = static_cast<std::size_t>(shrink->Square().side) * 3;
    // Has to come before the assignment below: operator[] inserts the key, after which count would
    // find every row and report it as a repeat.
    handed.repeats += handed.rows.count(y) > 0 ? 1 : 0;
    handed.rows[y].assign(bgr, bgr + bytes);
  };
  handed.decoded = DecodeWebp({file.begin(), file.end()}, 255, rows, &handed.error, holding);
  return handed;
}

// Decoded in steps through rings of few rows, of enough rows, and of rows
// that a step overruns part way (the flat lower half comes in one burst, so
// that the rest is decoded whole): the same rows, each once, as decoded whole.
TEST(WebpInSteps, HandsOverTheRowsOfTheWholeDecode) {
  struct Case {
    const char* name;
    bool lossless;
    int channels, width, height, orientation;
    bool flat_lower_half;
  };
  const Case cases[] = {
      {"lossy", false, 3, 301, 203, 1, false},
      {"lossy, alpha", false, 4, 200, 300, 1, false},
      {"lossy, turned", false, 3, 150, 260, 6, false},
      {"lossy, flat lower half", false, 3, 240, 300, 1, true},
      {"lossless", true, 3, 257, 190, 1, false},
      {"lossless, alpha", true, 4, 190, 257, 1, false},
      {"lossless, flat lower half", true, 3, 240, 300, 1, true},
  };
  // The reference setting, at the largest possible threshold; the runs under test use 0, the other
  // extreme.
  WebpHolding whole;
  whole.held_above = SIZE_MAX;
  for (const Case& c : cases) {
    Raster raster;
    raster.width = c.width;
    raster.height = c.height;
    raster.channels = c.channels;
    raster.orientation = c.orientation;
    raster.samples = NoiseBytes(static_cast<std::size_t>(c.width) * c.height * c.channels, 7);
    // For 240 by 300 with three channels, the first 108000 of 216000 samples stay noise and the
    // rest become 100.
    if (c.flat_lower_half) {
      const std::size_t half = static_cast<std::size_t>(c.width) * (c.height / 2) * c.channels;
      std::fill(raster.samples.begin() + static_cast<std::ptrdiff_t>(half), raster.samples.end(),
                std::uint8_t{100});
    }
    const std::string file = c.lossless ? EncodeLosslessWebp(raster) : EncodeLossyWebp(raster, 80);
    ASSERT_FALSE(file.empty()) << c.name;
    for (const int side : {16, 40}) {
      // The reference is another decode of the same file, not the raster, because lossy coding
      // changes the samples.
      const HandedRows expected = WebpRows(file, side, whole);
      ASSERT_TRUE(expected.decoded) << c.name << ": " << expected.error;
      // The rings run from a small part of the picture to 200 rows, more than the 190 of the first
      // lossless case.
      for (const std::size_t ring_rows : {8, 40, 200}) {
        WebpHolding steps;
        steps.held_above = 0;
        steps.ring_rows = ring_rows;
        const HandedRows got = WebpRows(file, side, steps);
        ASSERT_TRUE(got.decoded) << c.name << ": " << got.error;
        EXPECT_EQ(got.repeats, 0) << c.name << ", ring of " << ring_rows;
        // Map equality compares row numbers as well as bytes, so a row missing or added fails
        // here; repeats need the separate check above.
        EXPECT_EQ(got.rows, expected.rows)
            << c.name << ", side " << side << ", ring of " << ring_rows;
      }
    }
  }
}

// Cut short, in steps or whole: refused.
TEST(WebpInSteps, RefusesAFileCutShort) {
  Raster raster;
  raster.width = 120;
  raster.height = 90;
  // Sized for three channels a pixel; the channels and orientation of the raster keep their
  // defaults.
  raster.samples = NoiseBytes(120 * 90 * 3, 3);
  for (const bool lossless : {false, true}) {
    const std::string file = lossless ? EncodeLosslessWebp(raster) : EncodeLossyWebp(raster, 80);
    // The first three quarters are kept, so the start of the file is intact and the data runs out
    // during the picture.
    const std::string cut = file.substr(0, file.size() * 3 / 4);
    WebpHolding steps;
    steps.held_above = 0;
    steps.ring_rows = 40;
    EXPECT_FALSE(WebpRows(cut, 16, steps).decoded) << lossless;
    // The same cut file under the default holding, so the refusal does not hang on the settings
    // chosen above.
    EXPECT_FALSE(WebpRows(cut, 16, WebpHolding()).decoded) << lossless;
  }
}

}  // namespace
