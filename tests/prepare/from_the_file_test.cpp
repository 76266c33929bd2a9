// Large files are read from the file as their decoders ask, not held whole:
// each must give the very square (or the very refusal and reason) of the
// same bytes read whole, and a file cut short or one that shrinks while it
// is decoded is refused, never a fault.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "files/read_whole_file.h"
#include "pictures/bounds/jpeg_scans.h"
#include "pictures/decoders/picture_rows.h"
#include "pictures/decoders/tiff_pixels.h"
#include "pictures/header/picture_header.h"
#include "pictures/square/convert_pictures.h"
#include "pictures/square/square_picture.h"
#include "pictures/square/square_shrink.h"
#include "tests/prepare/test_pictures.h"
#include "tests/support/temp_dir.h"
#include "tools/encoders/encoders.h"
#include "tools/encoders/hostile_files.h"

namespace {

std::vector<std::uint8_t> NoiseBytes(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 23);
  }
  return bytes;
}

Rgba Noise(int x, int y) {
  const std::uint32_t v = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
  return Rgba{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
              static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v % 3 ? 255 : 0)};
}

// Samples of four levels, so that a GIF palette holds its colours.
Raster NoiseRaster(int width, int height, int channels) {
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.channels = channels;
  raster.samples = NoiseBytes(static_cast<std::size_t>(width) * height * channels, 5);
  for (std::uint8_t& sample : raster.samples) sample &= 0xC0;
  return raster;
}

// An open file, closed with the object.
class Opened {
 public:
  explicit Opened(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Opened() {
    if (fd_ >= 0) close(fd_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string PngOf(int colour_type, int bit_depth, bool interlaced, int width, int height,
                  int orientation = 1) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colour_type = colour_type;
  layout.bit_depth = bit_depth;
  layout.interlaced = interlaced;
  layout.orientation = orientation;
  const int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
  const std::size_t row = (static_cast<std::size_t>(width) * channels * bit_depth + 7) / 8;
  if (colour_type == 3) layout.palette = NoiseBytes(3 << bit_depth, 11);
  return EncodePngSamples(layout, NoiseBytes(row * height, 7));
}

std::string TiffOf(TiffColours colours, bool alpha, bool separate, TiffCompression compression,
                   int rows_per_strip, int width, int height, int orientation = 1) {
  TiffLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colours = colours;
  layout.alpha = alpha;
  layout.separate_planes = separate;
  layout.compression = compression;
  layout.rows_per_strip = rows_per_strip;
  layout.orientation = orientation;
  if (colours == TiffColours::kPalette) {
    for (int i = 0; i < 3 * 256; ++i)
      layout.colour_map.push_back(static_cast<std::uint16_t>(i * 85));
  }
  const std::size_t samples = (colours == TiffColours::kRgb ? 3u : 1u) + (alpha ? 1u : 0u);
  return EncodeTiffSamples(layout, NoiseBytes(samples * width * height, 3));
}

struct Case {
  const char* name;
  std::string bytes;
};

// Every kind and the layouts whose decoders read differently: rows in
// order or in passes, strips or planes, each strip's stream counted.
std::vector<Case> Cases() {
  Raster jpeg_source = NoiseRaster(40, 24, 3);
  const std::string jpeg = EncodeJpeg(jpeg_source, 90);
  // Bytes of its entropy-coded data overwritten: libjpeg warns of them.
  std::string damaged = EncodeJpeg(NoiseRaster(64, 64, 3), 90);
  damaged.replace(damaged.size() / 2, 40, 40, '\xFF');
  return {
      {"PNG colour", PngOf(2, 8, false, 45, 31)},
      {"PNG interlaced colour and alpha", PngOf(6, 8, true, 37, 29)},
      {"PNG palette of four bits", PngOf(3, 4, false, 33, 40)},
      {"PNG 16-bit grey, turned", PngOf(0, 16, false, 21, 34, 6)},
      {"TIFF grey, LZW",
       TiffOf(TiffColours::kGrey, false, false, TiffCompression::kLzw, 4, 50, 27)},
      {"TIFF colour and alpha in planes",
       TiffOf(TiffColours::kRgb, true, true, TiffCompression::kDeflate, 3, 31, 44)},
      {"TIFF colour, uncompressed, one strip, turned",
       TiffOf(TiffColours::kRgb, false, false, TiffCompression::kNone, 0, 64, 48, 8)},
      {"TIFF palette",
       TiffOf(TiffColours::kPalette, false, false, TiffCompression::kLzw, 5, 26, 26)},
      {"TIFF of a JPEG stream", TiffOfJpegStream(40, 24, jpeg)},
      {"TIFF whose strips share their data", TiffWithSharedStrips(64, 64, 0)},
      {"GIF", EncodeGifFrame(NoiseRaster(30, 20, 4), 36, 28, 3, 5, false)},
      {"GIF interlaced", EncodeGifFrame(NoiseRaster(30, 20, 3), 30, 20, 0, 0, true)},
      {"JPEG", jpeg},
      {"JPEG decoded at 1/4, turned", PictureBytes(".jpg", 230, 250, Noise, 5)},
      {"JPEG, grey", EncodeJpeg(NoiseRaster(33, 47, 1), 80)},
      {"JPEG, progressive", JpegWithRepeatedScan(96, 80, 3)},
      {"JPEG of scans going over its pixels too often", JpegOfManyScans(64, 64, 200)},
      {"JPEG, damaged", damaged},
      {"WebP", EncodeLosslessWebp(NoiseRaster(20, 30, 4))},
      {"BMP", PictureBytes(".bmp", 23, 17, Noise)},
  };
}

std::vector<std::uint8_t> AsBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

void ExpectSame(const SquarePicture& whole, const SquarePicture& from_file,
                const std::string& name) {
  EXPECT_EQ(whole.failure, from_file.failure) << name;
  EXPECT_EQ(whole.reason, from_file.reason) << name;
  EXPECT_EQ(whole.pixels, from_file.pixels) << name;
}

TEST(FromTheFile, GivesTheSquareAndTheRefusalsOfTheBytesReadWhole) {
  const TempDir dir;
  for (const Case& c : Cases()) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    // Whole, then cut short at a few places: in the header, in the
    // directory or the first rows, in the middle of the pixels.
    for (const std::size_t size :
         {c.bytes.size(), std::size_t{30}, c.bytes.size() / 3, c.bytes.size() * 2 / 3}) {
      const std::string name = std::string(c.name) + " of " + std::to_string(size) + " bytes";
      const std::vector<std::uint8_t> bytes = AsBytes(c.bytes.substr(0, size));
      const std::string path = dir.Write("picture", c.bytes.substr(0, size));
      const Opened file(path);
      ASSERT_GE(file.fd(), 0) << name;
      const ByteSource from_file(file.fd(), bytes.size());
      ExpectSame(MakeSquarePicture(bytes, 13), MakeSquarePicture(from_file, 13), name);
      EXPECT_EQ(BytesHeldWhole(bytes, 13), BytesHeldWhole(from_file, 13)) << name;
    }
  }
}

// A JPEG segment of marker with data, its length counting itself.
std::string Segment(int marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         data;
}

// The header read through a window of the file: segments longer than the
// window, an Exif block read in one piece past it, a frame header far in.
TEST(FromTheFile, HeadersReadFromTheFileAreTheSame) {
  const TempDir dir;
  const std::string jpeg = EncodeJpeg(NoiseRaster(37, 21, 3), 90);
  const std::string padding(60000, '\0');
  const std::string exif = std::string("Exif\0\0", 6) + ExifOrientationBlock(6) + padding;
  std::string padded = jpeg.substr(0, 2);
  for (int i = 0; i < 3; ++i) padded += Segment(0xE2, padding);
  padded += Segment(0xE1, exif) + jpeg.substr(2);
  const std::string files[] = {padded, padded.substr(0, 150000), padded.substr(0, 190000), jpeg};
  for (const std::string& bytes : files) {
    const Opened file(dir.Write("picture.jpg", bytes));
    ASSERT_GE(file.fd(), 0);
    const PictureHeader whole = ReadPictureHeader(AsBytes(bytes));
    const PictureHeader from_file = ReadPictureHeader(ByteSource(file.fd(), bytes.size()));
    EXPECT_EQ(whole.kind, from_file.kind) << bytes.size();
    EXPECT_EQ(whole.width, from_file.width) << bytes.size();
    EXPECT_EQ(whole.height, from_file.height) << bytes.size();
    EXPECT_EQ(whole.orientation, from_file.orientation) << bytes.size();
  }
  const PictureHeader header = ReadPictureHeader(AsBytes(padded));
  EXPECT_EQ(header.width, 37u);
  EXPECT_EQ(header.orientation, 6);
}

// The strips beyond the run budget read a row at a time, each plane on its
// own handle: the handles' reads interleave in the file.
TEST(FromTheFile, TiffRowsReadOneAtATimeAreTheSame) {
  const TempDir dir;
  const std::string tiff = TiffOf(TiffColours::kRgb, true, true, TiffCompression::kLzw, 0, 47, 61);
  const Opened file(dir.Write("picture.tif", tiff));
  ASSERT_GE(file.fd(), 0);
  const auto decode = [](const ByteSource& bytes) {
    std::unique_ptr<SquareShrink> shrink;
    PictureRows rows;
    rows.start = [&shrink](int width, int height, int orientation) {
      shrink = std::make_unique<SquareShrink>(width, height, orientation, 19);
      return shrink->Square();
    };
    rows.row = [&shrink](int y, const std::uint8_t* bgr) { shrink->AddRow(y, bgr); };
    std::string error;
    EXPECT_TRUE(DecodeTiff(bytes, std::uint64_t{1} << 26, 47 * 4 * 2, 255, rows, &error)) << error;
    return shrink ? shrink->Result() : std::vector<std::uint8_t>();
  };
  const std::vector<std::uint8_t> whole = decode(AsBytes(tiff));
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole, decode(ByteSource(file.fd(), tiff.size())));
}

// A file cut after it was opened: reads come up short where its bytes were,
// and the decoder refuses it as it refuses the same file cut before.
TEST(FromTheFile, AFileThatShrinksWhileReadIsRefused) {
  const TempDir dir;
  for (const Case& c : Cases()) {
    const std::string path = dir.Write("picture", c.bytes);
    const Opened file(path);
    ASSERT_GE(file.fd(), 0) << c.name;
    const ByteSource from_file(file.fd(), c.bytes.size());
    const std::size_t left = c.bytes.size() / 2;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(left)), 0) << c.name;
    const SquarePicture picture = MakeSquarePicture(from_file, 13);
    const SquarePicture cut = MakeSquarePicture(AsBytes(c.bytes.substr(0, left)), 13);
    ExpectSame(cut, picture, c.name);
  }
}

// A converted file larger than the size read whole takes the path from
// the file: the same square, and the same refusal when it is cut short.
TEST(FromTheFile, LargeFilesConvertAsWhenReadWhole) {
  const TempDir dir;
  // Noise does not compress: its PNG is about as large as its samples.
  const std::string png = PngOf(2, 8, false, 1300, 1200);
  ASSERT_GT(png.size(), kHeldBmpBytes);
  const std::string tiff =
      TiffOf(TiffColours::kRgb, false, false, TiffCompression::kNone, 16, 1300, 1200);
  ASSERT_GT(tiff.size(), kHeldBmpBytes);
  Raster noise;
  noise.width = 1700;
  noise.height = 1400;
  noise.samples = NoiseBytes(std::size_t{1700} * 1400 * 3, 9);
  const std::string jpeg = EncodeJpeg(noise, 100);
  ASSERT_GT(jpeg.size(), kHeldBmpBytes);
  // Markers counted through windows of the file: many 0xFF bytes in the
  // data, and scans far past the first window.
  for (const std::string& bytes : {jpeg, JpegWithRepeatedScan(64, 64, 150000)}) {
    ASSERT_GT(bytes.size(), std::size_t{3} << 19);
    const Opened file(dir.Write("scans.jpg", bytes));
    const JpegScanWork whole = CountJpegScans(AsBytes(bytes));
    const JpegScanWork from_file = CountJpegScans(ByteSource(file.fd(), bytes.size()));
    EXPECT_EQ(whole.scans, from_file.scans);
    EXPECT_EQ(whole.frame_blocks, from_file.frame_blocks);
    EXPECT_EQ(whole.scan_blocks, from_file.scan_blocks);
  }
  struct File {
    const char* name;
    std::string bytes;
  };
  const File files[] = {{"png", png},  {"cut png", png.substr(0, png.size() - 100000)},
                        {"tif", tiff}, {"cut tif", tiff.substr(0, tiff.size() - 100000)},
                        {"jpg", jpeg}, {"cut jpg", jpeg.substr(0, jpeg.size() - 100000)}};
  ConversionJob job;
  job.side = 24;
  job.threads = 2;
  for (const File& f : files) {
    job.sources.push_back(dir.Write(std::string(f.name) + ".in", f.bytes));
    job.targets.push_back(dir / (std::string(f.name) + ".bmp"));
  }
  std::vector<ConvertedFile> results;
  std::string error;
  ASSERT_TRUE(ConvertPictures(
      job, [](std::size_t) {}, &results, &error))
      << error;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SquarePicture whole = MakeSquarePicture(AsBytes(files[i].bytes), job.side);
    EXPECT_EQ(results[i].reason, whole.reason) << files[i].name;
    if (whole.failure == PictureFailure::kNone) {
      EXPECT_EQ(results[i].outcome, FileOutcome::kWritten) << files[i].name;
      EXPECT_EQ(ReadSquareBmp(job.targets[i], job.side), whole.pixels) << files[i].name;
    } else {
      EXPECT_EQ(results[i].outcome, FileOutcome::kBroken) << files[i].name;
    }
  }
}

}  // namespace
