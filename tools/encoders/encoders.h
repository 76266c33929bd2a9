#pragma once
// Picture files made in memory through the same libraries that prepare
// decodes with (libspng, TurboJPEG, libwebp, libtiff, giflib): the tests'
// pictures of every kind and the converter's class trees. Each function
// returns the file's bytes, or nothing when the library refuses the raster.

#include <cstdint>
#include <string>
#include <vector>

// 8-bit samples, rows from the top, the channels of a pixel side by side:
// 1 grey; 3 red, green, blue; 4 red, green, blue, alpha.
struct Raster {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> samples;
  // The orientation (1...8) the file declares for these stored rows: EXIF
  // for JPEG (APP1), PNG (eXIf) and WebP (EXIF), the Orientation tag for
  // TIFF; nothing is written for 1 (and GIF and BMP have none).
  int orientation = 1;
};

// Sides of at least one pixel and a sample for each channel of each pixel.
inline bool IsWhole(const Raster& raster) {
  return raster.width > 0 && raster.height > 0 && raster.channels > 0 &&
         raster.samples.size() ==
             static_cast<std::size_t>(raster.width) * raster.height * raster.channels;
}

// A big-endian TIFF structure whose one directory holds the Orientation tag,
// as an Exif block carries it (without JPEG's "Exif\0\0").
std::string ExifOrientationBlock(int orientation);

// Grey, colour or colour with alpha, as the raster has it.
std::string EncodePng(const Raster& raster);

// A PNG of any colour type and depth, its samples as the file keeps them
// (rows from the top, packed below 8 bits, 16-bit ones big-endian), the
// rows in order or interlaced (Adam7).
struct PngLayout {
  int width = 0;
  int height = 0;
  int colour_type = 0;  // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> palette;  // red, green, blue of each entry
  int orientation = 1;
};
std::string EncodePngSamples(const PngLayout& layout, const std::vector<std::uint8_t>& samples);

// One-bit grey, every pixel black: the fewest bytes for the most pixels.
std::string EncodeBlackOneBitPng(int width, int height);

// 16-bit grey: width * height samples, rows from the top.
std::string EncodeGrey16Png(int width, int height, const std::vector<std::uint16_t>& samples);

// Baseline JPEG of a grey or colour raster (colour with 4:2:0 subsampling);
// quality 1 to 100.
std::string EncodeJpeg(const Raster& raster, int quality);

// Lossless WebP of a colour raster, with or without alpha.
std::string EncodeLosslessWebp(const Raster& raster);

// Lossy WebP of a colour raster, with or without alpha; quality 0 to 100.
std::string EncodeLossyWebp(const Raster& raster, int quality);

// A lossless animated WebP of colour-and-alpha frames of one size, a tenth
// of a second each (libwebp's animation encoder keeps of each frame only
// the part that changes).
std::string EncodeAnimatedWebp(const std::vector<Raster>& frames);

// TIFF, LZW-compressed with the horizontal predictor; alpha as an
// unassociated extra sample; the channels of a pixel side by side or each
// in its own plane.
std::string EncodeTiff(const Raster& raster, bool separate_planes = false);

// A TIFF of any common layout, its samples as the file keeps them: each
// plane's rows from the top (one plane when contiguous), packed below 8
// bits, 16-bit ones in the machine's order.
// kJpeg: colour or grey 8-bit samples only, in strips of a multiple of 8
// rows (or one strip); kWebp (lossless): 8-bit colour only.
enum class TiffCompression { kNone, kLzw, kDeflate, kJpeg, kWebp };
enum class TiffColours { kGrey, kPalette, kRgb };
struct TiffLayout {
  int width = 0;
  int height = 0;
  int bits_per_sample = 8;
  TiffColours colours = TiffColours::kGrey;
  bool alpha = false;  // an unassociated alpha sample after the colour
  bool separate_planes = false;
  TiffCompression compression = TiffCompression::kLzw;  // with the horizontal predictor
  int rows_per_strip = 0;                               // 0: libtiff's choice
  std::vector<std::uint16_t> colour_map;                // palette: all reds, all greens, all blues
  int orientation = 1;
};
std::string EncodeTiffSamples(const TiffLayout& layout, const std::vector<std::uint8_t>& samples);

// A TIFF of JPEG compression whose one strip is the JPEG stream given,
// whatever it holds (colour of YCbCr, width x height).
std::string TiffOfJpegStream(int width, int height, const std::string& jpeg);

// GIF89a whose palette holds the colours met in their order (at most 256,
// or nothing is made); with alpha, fully transparent pixels become one
// transparent palette entry and the other pixels count as opaque.
std::string EncodeGif(const Raster& raster);

// The same as the one frame of a screen_width x screen_height screen, at
// (left, top), its rows stored in order or interlaced (four passes).
std::string EncodeGifFrame(const Raster& raster, int screen_width, int screen_height, int left,
                           int top, bool interlaced);
