// Files made to cost the decoders far more than their size, made here and
// kept small: each is refused for what it is, or decoded to the right
// pixels. The sanitizer builds run the same table.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "pictures/bounds/sample_bytes.h"
#include "pictures/square/square_picture.h"
#include "tests/prepare/test_pictures.h"
#include "tools/encoders/encoders.h"
#include "tools/encoders/hostile_files.h"

namespace {

// A TIFF file whose strips (between its header and its directory, which
// libtiff writes last) are overwritten with 0xFF: broken LZW codes.
std::string GarbledTiff() {
  std::string tiff = PictureBytes(".tif", 64, 64, [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 9, 255};
  });
  for (std::size_t i = 8; i < tiff.size() / 2; ++i) tiff[i] = '\xFF';
  return tiff;
}

// A PNG that declares width x height pixels of colour_type at bit_depth and
// holds no pixels: a text chunk of filler bytes stands for its data.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                          std::size_t filler) {
  const auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(data.size() >> shift));
    const std::string body = type + data;
    out += body;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(crc >> shift));
    return out;
  };
  std::string header;
  for (const std::uint32_t side : {width, height}) {
    for (const int shift : {24, 16, 8, 0}) header.push_back(static_cast<char>(side >> shift));
  }
  header += {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) +
         chunk("tEXt", "filler" + std::string(1, '\0') + std::string(filler, 'x')) +
         chunk("IEND", "");
}

TEST(HostileFiles, AreRefusedForWhatTheyAre) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the reason given
  };
  const Case cases[] = {
      // Every scan after the last good one is decoded again in full, unless
      // the decoder stops; too few to be refused before decoding.
      {"a progressive JPEG whose last scan repeats", JpegWithRepeatedScan(64, 64, 20),
       "progression"},
      // Scans each in their right place, 500 of them (as many as the decoder
      // takes) going over the pixels 167 and a third times.
      {"a progressive JPEG of 500 scans", JpegOfManyScans(64, 64, 500),
       "500 scans go over its pixels 168 times"},
      // 512 MB of 16-bit colour and alpha to inflate from 20 kB: over two
      // seconds of the decoder's time, were it all there.
      {"a PNG of flat 16-bit colour and alpha", PngHeaderOnly(8192, 8192, 16, 6, 20000),
       "a PNG picture of 536870912 bytes of samples in a file of"},
      {"a TIFF of 4096 samples per pixel", TiffWithSharedStrips(16, 16, 4093),
       "4096 samples per pixel"},
      {"a TIFF whose strips all hold the same block", TiffWithSharedStrips(64, 64, 0),
       "strips share their data"},
      // Decoding stops at the first broken strip.
      {"a TIFF of garbled strips", GarbledTiff(), "picture: "},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const SquarePicture picture =
        MakeSquarePicture(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), 32);
    EXPECT_EQ(picture.failure, PictureFailure::kUndecodable) << c.name;
    EXPECT_NE(picture.reason.find(c.reason), std::string::npos) << c.name << ": " << picture.reason;
  }
}

// Below the bound, or with a file of enough bytes for its samples, a picture
// is decoded: these are only refused as broken, for the data they lack.
TEST(HostileFiles, PicturesOfFewerSampleBytesOrLargerFilesPassTheBound) {
  const std::uint64_t file_for_16_bit = (std::uint64_t{8192} * 8192 * 8) / kSampleBytesPerFileByte;
  const std::string cases[] = {
      PngHeaderOnly(8192, 8192, 8, 6, 20000),  // 256 MB of samples: the bound itself
      PngHeaderOnly(8192, 8192, 16, 6, file_for_16_bit),
  };
  for (const std::string& png : cases) {
    const SquarePicture picture =
        MakeSquarePicture(std::vector<std::uint8_t>(png.begin(), png.end()), 32);
    EXPECT_EQ(picture.failure, PictureFailure::kUndecodable);
    EXPECT_EQ(picture.reason.find("bytes of samples"), std::string::npos) << picture.reason;
  }
}

// The same kind of script cut to a few scans is decoded: 46 scans go over
// the pixels 16 times, the most taken.
TEST(HostileFiles, ProgressiveJpegOfAFewPassesIsDecoded) {
  for (const int scans : {10, 46}) {
    const std::string jpeg = JpegOfManyScans(64, 48, scans);
    const SquarePicture picture =
        MakeSquarePicture(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), 16);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << scans << ": " << picture.reason;
    for (const std::uint8_t sample : picture.pixels) EXPECT_NEAR(sample, 90, 2);
  }
}

// The scan limits hold for a JPEG stream wherever it lies: the same stream
// as a file and as the one strip of a TIFF is refused alike, and one of a
// few scans is decoded in both.
TEST(HostileFiles, JpegStreamsInsideTiffKeepTheScanLimits) {
  const std::string many = JpegOfManyScans(64, 64, 99);
  const std::string few = JpegOfManyScans(64, 64, 10);
  for (const std::string& file : {many, TiffOfJpegStream(64, 64, many)}) {
    ASSERT_FALSE(file.empty());
    const SquarePicture picture =
        MakeSquarePicture(std::vector<std::uint8_t>(file.begin(), file.end()), 16);
    EXPECT_EQ(picture.failure, PictureFailure::kUndecodable) << file.substr(0, 4);
    EXPECT_NE(picture.reason.find("99 scans go over its pixels"), std::string::npos)
        << picture.reason;
  }
  const std::string tiff = TiffOfJpegStream(64, 64, few);
  const SquarePicture picture =
      MakeSquarePicture(std::vector<std::uint8_t>(tiff.begin(), tiff.end()), 16);
  EXPECT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
}

// A GIF frame is held to the file's bytes as its screen is: a file of a
// few hundred bytes whose 1 x 1 screen has an interlaced frame that claims
// 8192 x 8192 pixels (whose indices would be held whole) is refused.
TEST(HostileFiles, AGifFrameLargerThanItsFileAllowsIsRefused) {
  Raster flat{64, 64, 3, std::vector<std::uint8_t>(64 * 64 * 3, 40)};
  std::string gif = EncodeGifFrame(flat, 64, 64, 0, 0, true);
  const std::string descriptor("\x2c\0\0\0\0\x40\0\x40\0", 9);
  const std::size_t at = gif.find(descriptor);
  ASSERT_NE(at, std::string::npos);
  gif.replace(at + 5, 4, std::string("\0\x20\0\x20", 4));  // 8192 x 8192
  gif.replace(6, 4, std::string("\x01\0\x01\0", 4));       // a screen of 1 x 1
  const SquarePicture picture =
      MakeSquarePicture(std::vector<std::uint8_t>(gif.begin(), gif.end()), 16);
  EXPECT_EQ(picture.failure, PictureFailure::kUndecodable);
  EXPECT_NE(picture.reason.find("too many pixels"), std::string::npos) << picture.reason;
}

TEST(HostileFiles, AOneBitPngOfManyPixelsIsDecodedRowByRow) {
  // 4 million pixels from a file of a few hundred bytes: decoded a row at
  // a time, it comes out black without the picture ever held whole.
  const std::string png = OneBitPng(2048, 2048);
  ASSERT_FALSE(png.empty());
  const SquarePicture picture =
      MakeSquarePicture(std::vector<std::uint8_t>(png.begin(), png.end()), 32);
  ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
  EXPECT_EQ(picture.pixels, std::vector<std::uint8_t>(32 * 32 * 3, 0));
}

}  // namespace
