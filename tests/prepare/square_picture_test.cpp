#include "pictures/square/square_picture.h"

#include <gtest/gtest.h>

#include <webp/decode.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "pictures/header/picture_header.h"
#include "pictures/decoders/png_pixels.h"
#include "pictures/square/square_shrink.h"
#include "tests/prepare/test_pictures.h"
#include "tests/support/bmp_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/encoders/encoders.h"
#include "tools/encoders/hostile_files.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Left half red, right half blue, on a 40 x 20 picture: the centred square
// (columns 10 to 29) is half and half.
Rgba Halves(int x, int) {
  return x < 20 ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 200, 255};
}

// Blue, green, red at (x, y) of a side x side result.
std::vector<int> PixelOf(const SquarePicture& picture, int side, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 3;
  return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]};
}

void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance,
                const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
  }
}

TEST(SquarePicture, EveryKindDecodesToTheCentredSquare) {
  struct Case {
    const char* extension;
    PictureKind kind;
    int tolerance;  // lossy kinds
  };
  const Case cases[] = {{".png", PictureKind::kPng, 0},   {".jpg", PictureKind::kJpeg, 12},
                        {".gif", PictureKind::kGif, 0},   {".tif", PictureKind::kTiff, 0},
                        {".webp", PictureKind::kWebp, 0}, {".bmp", PictureKind::kBmp, 0}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Bytes(PictureBytes(c.extension, 40, 20, Halves));
    const PictureHeader header = ReadPictureHeader(bytes);
    EXPECT_EQ(header.kind, c.kind) << c.extension;
    EXPECT_EQ(header.width, 40u) << c.extension;
    EXPECT_EQ(header.height, 20u) << c.extension;
    const SquarePicture picture = MakeSquarePicture(bytes, 16);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << c.extension << " " << picture.reason;
    ASSERT_EQ(picture.pixels.size(), 16u * 16 * 3);
    ExpectNear(PixelOf(picture, 16, 2, 8), {0, 0, 200}, c.tolerance, c.extension);
    ExpectNear(PixelOf(picture, 16, 13, 8), {200, 0, 0}, c.tolerance, c.extension);
  }
}

// A BMP file decoded from the file a row at a time, only its headers held,
// comes out as the same bytes held whole do: the same square or the same
// refusal.
TEST(SquarePicture, BmpFilesReadFromTheFileComeOutAsHeld) {
  const auto noise = [](int x, int y) {
    const std::uint32_t v = bmp_test::Noise(x, y, 3);
    return Rgba{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v >> 16), 255};
  };
  bmp_test::BmpFile far;  // pixels far past the headers
  far.width = 9;
  far.height = 6;
  far.pixel_data = std::string(5000, '\x7f') + bmp_test::PackRows(9, 6, 24, [](int x, int y) {
                     return bmp_test::Noise(x, y, 5);
                   });
  far.data_offset = 54 + 5000;
  bmp_test::BmpFile top_down;
  top_down.width = 7;
  top_down.height = -5;
  top_down.bits = 4;
  top_down.palette = bmp_test::TestPalette(16);
  top_down.pixel_data = bmp_test::PackRows(7, 5, 4, [](int x, int y) { return (x + 3 * y) & 15; });
  bmp_test::BmpFile run_length;
  run_length.width = 6;
  run_length.height = 4;
  run_length.bits = 8;
  run_length.compression = 1;
  run_length.palette = bmp_test::TestPalette(4);
  // A row of one colour, a row of two runs, then a move down a row and two
  // pixels on: the pixels it skips keep colour 0.
  run_length.pixel_data =
      std::string("\x06\x01\x00\x00\x03\x02\x03\x03\x00\x00\x00\x02\x02\x01\x02\x01\x00\x01", 18);
  const std::string landscape = PictureBytes(".bmp", 41, 20, noise);
  const std::pair<const char*, std::string> cases[] = {
      {"landscape", landscape},
      {"portrait", PictureBytes(".bmp", 20, 41, noise)},
      {"smaller than the side", PictureBytes(".bmp", 5, 7, noise)},
      {"pixels far past the headers", bmp_test::Build(far)},
      {"top-down, 4 bits", bmp_test::Build(top_down)},
      {"run-length", bmp_test::Build(run_length)},
      {"cut short", landscape.substr(0, landscape.size() * 2 / 3)},
      {"headers only", landscape.substr(0, 40)},
  };
  TempDir dir;
  for (const auto& [name, bytes] : cases) {
    const std::string path = dir.Write("picture.bmp", bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(StartsAsBmp(fd)) << name;
    for (const int side : {4, 16}) {
      const SquarePicture held = MakeSquarePicture(Bytes(bytes), side);
      const SquarePicture read = MakeSquarePictureOfBmpFile(fd, bytes.size(), side);
      EXPECT_EQ(read.failure, held.failure) << name;
      EXPECT_EQ(read.reason, held.reason) << name;
      EXPECT_EQ(read.pixels, held.pixels) << name << " " << side;
    }
    close(fd);
  }
  // Which cases are refused is what the cases are for.
  EXPECT_EQ(MakeSquarePicture(Bytes(bmp_test::Build(run_length)), 4).failure,
            PictureFailure::kNone);
  EXPECT_EQ(MakeSquarePicture(Bytes(landscape.substr(0, landscape.size() * 2 / 3)), 4).failure,
            PictureFailure::kUndecodable);
}

// What a decode holds whole, told before decoding: a JPEG picture at its
// reduced scale and the coefficients of every block of one of several
// scans, 4 bytes a WebP pixel, a TIFF's run of rows and its strip, an
// interlaced GIF frame's indices, nothing for the kinds decoded a few rows
// at a time.
TEST(SquarePicture, BytesHeldWholeAreToldFromTheFile) {
  const std::string progressive = JpegOfManyScans(64, 48, 10);  // 3 x 8 x 6 blocks
  Raster grey{40, 20, 3, std::vector<std::uint8_t>(40 * 20 * 3, 90)};
  const std::string tiff = PictureBytes(".tif", 40, 20, Halves);
  struct Case {
    std::string bytes;
    std::uint64_t least, most;
  };
  const Case cases[] = {
      // Not reduced below four times the side of 32.
      {PictureBytes(".jpg", 64, 48, Halves), 64 * 48 * 3, 64 * 48 * 3},
      {progressive, 3 * 8 * 6 * 64 * 2 + 64 * 48 * 3, 3 * 8 * 6 * 64 * 2 + 64 * 48 * 3},
      {PictureBytes(".webp", 40, 20, Halves), 40 * 20 * 4, 40 * 20 * 4},
      {PictureBytes(".png", 40, 20, Halves), 0, 0},
      {PictureBytes(".gif", 40, 20, Halves), 0, 0},
      {EncodeGifFrame(grey, 40, 20, 0, 0, true), 40 * 20, 40 * 20},
      // The raster of its one strip, the strip and its compressed bytes.
      {tiff, 40 * 20 * 4 + 40 * 20 * 3, 40 * 20 * 4 + 40 * 20 * 3 + tiff.size()},
      {PictureBytes(".bmp", 40, 20, Halves), 0, 0},
      {"not a picture", 0, 0},
  };
  for (const Case& c : cases) {
    const std::uint64_t held = BytesHeldWhole(Bytes(c.bytes), 32);
    EXPECT_GE(held, c.least) << c.bytes.substr(0, 4);
    EXPECT_LE(held, c.most) << c.bytes.substr(0, 4);
  }
}

// A TIFF strip of JPEG is decoded whole, and libtiff's WebP codec decodes
// one whole inside, where one of LZW is read a row at a time: 512 x 8192 in
// one strip then holds over the bound beyond which decodes share a budget.
TEST(SquarePicture, ATiffStripThatIsNotReadRowByRowCountsAsHeldWhole) {
  TiffLayout layout;
  layout.width = 512;
  layout.height = 8192;
  layout.colours = TiffColours::kRgb;
  layout.rows_per_strip = 8192;
  const std::vector<std::uint8_t> samples(std::size_t{512} * 8192 * 3, 120);
  layout.compression = TiffCompression::kLzw;
  const std::vector<std::uint8_t> lzw = Bytes(EncodeTiffSamples(layout, samples));
  ASSERT_FALSE(lzw.empty());
  EXPECT_LT(BytesHeldWhole(lzw, 32), std::uint64_t{1} << 20);
  const SquarePicture from_lzw = MakeSquarePicture(lzw, 16);
  ASSERT_EQ(from_lzw.failure, PictureFailure::kNone) << from_lzw.reason;
  for (const TiffCompression compression : {TiffCompression::kJpeg, TiffCompression::kWebp}) {
    layout.compression = compression;
    const std::vector<std::uint8_t> tiff = Bytes(EncodeTiffSamples(layout, samples));
    ASSERT_FALSE(tiff.empty());
    EXPECT_GT(BytesHeldWhole(tiff, 32), kLargeDecodeBytes);
    // Decoded alike.
    const SquarePicture picture = MakeSquarePicture(tiff, 16);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
    ExpectNear(PixelOf(picture, 16, 8, 8), PixelOf(from_lzw, 16, 8, 8), 2, "grey");
  }
}

TEST(SquarePicture, TransparencyLiesOnWhite) {
  // Fully transparent black and half transparent black.
  for (const char* extension : {".png", ".webp", ".gif"}) {
    const std::vector<std::uint8_t> clear = Bytes(PictureBytes(extension, 8, 8, [](int, int) {
      return Rgba{0, 0, 0, 0};
    }));
    const SquarePicture picture = MakeSquarePicture(clear, 16);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << extension;
    ExpectNear(PixelOf(picture, 16, 5, 5), {255, 255, 255}, 0, extension);
  }
  const std::vector<std::uint8_t> half = Bytes(PictureBytes(".png", 8, 8, [](int, int) {
    return Rgba{0, 0, 0, 128};
  }));
  ExpectNear(PixelOf(MakeSquarePicture(half, 16), 16, 0, 0), {127, 127, 127}, 0, "half");
}

TEST(SquarePicture, BmpAlphaLiesOnWhiteWhereTheFileHasItAndUsesIt) {
  // 8 x 8, bottom-up: the left half black with the alpha value given, the
  // right half opaque red (where an alpha channel exists).
  struct Case {
    const char* what;
    std::uint32_t header_size, bits, compression;
    std::vector<std::uint32_t> masks;  // red, green, blue, alpha
    std::uint32_t left, right;         // the pixel values
    std::vector<int> left_shown;       // blue, green, red
  };
  const std::vector<std::uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const Case cases[] = {
      {"V5, transparent", 124, 32, 3, argb, 0x00000000, 0xFFC80000, {255, 255, 255}},
      {"V5, half transparent", 124, 32, 3, argb, 0x80000000, 0xFFC80000, {127, 127, 127}},
      {"V4, transparent", 108, 32, 3, argb, 0x00000000, 0xFFC80000, {255, 255, 255}},
      {"40 bytes, alpha bitfields", 40, 32, 6, argb, 0x00000000, 0xFFC80000, {255, 255, 255}},
      {"16 bits, one of alpha",
       124,
       16,
       3,
       {0x7C00, 0x03E0, 0x001F, 0x8000},
       0x0000,
       0xFC00,
       {255, 255, 255}},
      // An alpha mask with every alpha 0: the channel is unused, opaque.
      {"V5, alpha all 0", 124, 32, 3, argb, 0x00000000, 0x00C80000, {0, 0, 0}},
      // No alpha mask: the fourth byte means nothing.
      {"V5, no alpha mask",
       124,
       32,
       3,
       {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
       0x00000000,
       0xFFC80000,
       {0, 0, 0}},
      {"plain 32 bits", 40, 32, 0, {}, 0x00000000, 0xFFC80000, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    bmp_test::BmpFile file;
    file.header_size = c.header_size;
    file.width = 8;
    file.height = 8;
    file.bits = c.bits;
    file.compression = c.compression;
    file.masks = c.masks;
    file.pixel_data = bmp_test::PackRows(8, 8, static_cast<int>(c.bits),
                                         [&c](int x, int) { return x < 4 ? c.left : c.right; });
    const SquarePicture picture = MakeSquarePicture(Bytes(bmp_test::Build(file)), 8);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << c.what << ": " << picture.reason;
    ExpectNear(PixelOf(picture, 8, 1, 1), c.left_shown, 0, c.what);
    ExpectNear(PixelOf(picture, 8, 6, 1), {0, 0, c.bits == 16 ? 255 : 200}, 0, c.what);
  }
}

// An animated WebP gives its first frame, as an animated GIF does: here
// red on the left, transparent on the right, then all green.
TEST(SquarePicture, AnAnimatedWebpGivesItsFirstFrame) {
  auto frame = [](const std::function<Rgba(int x)>& colour) {
    Raster raster{40, 20, 4, {}};
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        const Rgba pixel = colour(x);
        raster.samples.insert(raster.samples.end(),
                              {pixel.red, pixel.green, pixel.blue, pixel.alpha});
      }
    }
    return raster;
  };
  const std::vector<Raster> frames = {frame([](int x) {
                                        return x < 20 ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 0, 0};
                                      }),
                                      frame([](int) {
                                        return Rgba{0, 200, 0, 255};
                                      })};
  const std::vector<std::uint8_t> bytes = Bytes(EncodeAnimatedWebp(frames));
  ASSERT_FALSE(bytes.empty());
  const SquarePicture picture = MakeSquarePicture(bytes, 20);
  ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
  ExpectNear(PixelOf(picture, 20, 2, 10), {0, 0, 200}, 0, "left");
  ExpectNear(PixelOf(picture, 20, 17, 10), {255, 255, 255}, 0, "right");
  // libwebp holds its canvas and the one before, 8 bytes a pixel.
  EXPECT_EQ(BytesHeldWhole(bytes, 20), 40u * 20 * 8);
  // Cut short inside its first frame: refused.
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 3);
  EXPECT_EQ(MakeSquarePicture(cut, 20).failure, PictureFailure::kUndecodable);
}

TEST(SquarePicture, SixteenBitGreyBecomesEightBitColour) {
  const std::vector<std::uint8_t> bytes =
      Bytes(Grey16PngBytes(20, 20, [](int x, int) -> std::uint8_t { return x < 10 ? 30 : 220; }));
  const SquarePicture picture = MakeSquarePicture(bytes, 20);
  ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
  ExpectNear(PixelOf(picture, 20, 0, 0), {30, 30, 30}, 0, "left");
  ExpectNear(PixelOf(picture, 20, 19, 0), {220, 220, 220}, 0, "right");
}

TEST(SquarePicture, JpegOrientationIsApplied) {
  // A 40 x 40 picture red on the left half, blue on the right, saved with
  // each orientation: shown upright, the red half lies where the tag says.
  struct Case {
    int orientation;
    int red_x, red_y;  // a point of the result inside the red half
  };
  const Case cases[] = {{1, 4, 16}, {2, 27, 16}, {3, 27, 16}, {4, 4, 16},
                        {5, 16, 4}, {6, 16, 4},  {7, 16, 27}, {8, 16, 27}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Bytes(PictureBytes(
        ".jpg", 40, 40,
        [](int x, int) {
          return x < 20 ? Rgba{220, 0, 0, 255} : Rgba{0, 0, 220, 255};
        },
        c.orientation));
    const SquarePicture picture = MakeSquarePicture(bytes, 32);
    ASSERT_EQ(picture.failure, PictureFailure::kNone);
    ExpectNear(PixelOf(picture, 32, c.red_x, c.red_y), {0, 0, 220}, 20,
               "orientation " + std::to_string(c.orientation));
  }
}

TEST(SquarePicture, AGifFrameLiesOnTheScreenWhereItSays) {
  // A 6 x 11 frame of one grey level a pixel at (3, 2) on a 12 x 14
  // screen, whose centred square (rows 1 to 12) is shown at side 12 pixel
  // for pixel: the frame's rows in their places, white around it.
  Raster frame;
  frame.width = 6;
  frame.height = 11;
  frame.channels = 1;
  for (int i = 0; i < 6 * 11; ++i) frame.samples.push_back(static_cast<std::uint8_t>(3 * i));
  for (bool interlaced : {false, true}) {
    const std::string gif = EncodeGifFrame(frame, 12, 14, 3, 2, interlaced);
    ASSERT_FALSE(gif.empty());
    const SquarePicture picture = MakeSquarePicture(Bytes(gif), 12);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
    int wrong = 0;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const int row = y + 1 - 2;
        const int column = x - 3;
        const bool inside = row >= 0 && row < 11 && column >= 0 && column < 6;
        const int grey = inside ? 3 * (row * 6 + column) : 255;
        if (PixelOf(picture, 12, x, y) != std::vector<int>{grey, grey, grey}) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << (interlaced ? "interlaced" : "in order");
  }
}

TEST(SquarePicture, TiffInPlanesGivesItsCentredSquare) {
  // 37 x 23, the square from column 7, shown pixel for pixel at side 23:
  // every channel of every pixel its own, in each layout of the samples.
  Raster raster;
  raster.width = 37;
  raster.height = 23;
  raster.channels = 3;
  for (int i = 0; i < 37 * 23 * 3; ++i) raster.samples.push_back(static_cast<std::uint8_t>(i * 7));
  for (bool planes : {false, true}) {
    const std::string tiff = EncodeTiff(raster, planes);
    ASSERT_FALSE(tiff.empty());
    const SquarePicture picture = MakeSquarePicture(Bytes(tiff), 23);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
    int wrong = 0;
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 23; ++x) {
        const std::uint8_t* rgb = raster.samples.data() + (y * 37 + x + 7) * 3;
        if (PixelOf(picture, 23, x, y) != std::vector<int>{rgb[2], rgb[1], rgb[0]}) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << (planes ? "separate planes" : "contiguous");
  }
}

TEST(SquarePicture, LossyWebpGivesTheSquareOfItsWholePicture) {
  // Only a part of the picture is decoded; its square must be the same to
  // the byte as that of the whole picture decoded, whose colour is smoothed
  // between neighbouring pixels: wide, tall, odd sides, with alpha.
  struct Case {
    int width, height, channels;
  };
  const Case cases[] = {{37, 23, 3}, {23, 37, 3}, {64, 51, 4}, {51, 64, 4}, {9, 3, 3}};
  std::uint32_t state = 99;
  for (const Case& c : cases) {
    Raster raster;
    raster.width = c.width;
    raster.height = c.height;
    raster.channels = c.channels;
    for (int i = 0; i < c.width * c.height * c.channels; ++i) {
      state = state * 1103515245u + 12345u;
      raster.samples.push_back(static_cast<std::uint8_t>((i % 97) * 2 + (state >> 27)));
    }
    const std::string webp = EncodeLossyWebp(raster, 40);
    ASSERT_FALSE(webp.empty());
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    std::vector<std::uint8_t> bgra(pixels * 4);
    ASSERT_NE(WebPDecodeBGRAInto(reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size(),
                                 bgra.data(), bgra.size(), c.width * 4),
              nullptr);
    std::vector<std::uint8_t> whole(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        whole[3 * i + k] = OverBackground(bgra[4 * i + k], bgra[4 * i + 3], kBackground);
      }
    }
    const BgrView view{whole.data(), c.width, c.height, static_cast<std::size_t>(c.width) * 3};
    const SquarePicture picture = MakeSquarePicture(Bytes(webp), 16);
    ASSERT_EQ(picture.failure, PictureFailure::kNone) << picture.reason;
    EXPECT_EQ(picture.pixels, ShrinkCentredSquare(view, 16)) << c.width << " x " << c.height;
  }
}

TEST(SquarePicture, LargeJpegFilesAreReducedWhileDecodedAndComeOutTheSame) {
  // A 1024 x 768 picture whose square is four grey bands.
  const std::vector<std::uint8_t> bytes = Bytes(PictureBytes(".jpg", 1024, 768, [](int, int y) {
    const std::uint8_t grey = static_cast<std::uint8_t>(40 + 50 * (y / 192));
    return Rgba{grey, grey, grey, 255};
  }));
  const SquarePicture picture = MakeSquarePicture(bytes, 16);
  ASSERT_EQ(picture.failure, PictureFailure::kNone);
  for (int band = 0; band < 4; ++band) {
    const int grey = 40 + 50 * band;
    ExpectNear(PixelOf(picture, 16, 8, band * 4 + 1), {grey, grey, grey}, 3, "band");
  }
}

TEST(SquarePicture, BadFilesAreRefusedWithTheirKind) {
  const std::string png = PictureBytes(".png", 40, 20, Halves);
  const std::string jpeg = PictureBytes(".jpg", 40, 20, Halves);
  const std::string gif = PictureBytes(".gif", 40, 20, Halves);
  const std::string webp = PictureBytes(".webp", 40, 20, Halves);
  const std::string tiff = PictureBytes(".tif", 40, 20, Halves);
  const std::string bmp = PictureBytes(".bmp", 40, 20, Halves);
  // A PNG header declaring 100000 x 100000 pixels in front of a few bytes.
  std::string bomb = png;
  for (int at : {16, 20}) {
    bomb[at] = 0;
    bomb[at + 1] = 1;
    bomb[at + 2] = static_cast<char>(0x86);
    bomb[at + 3] = static_cast<char>(0xA0);
  }
  std::string corrupt_png = png;
  for (std::size_t i = png.size() / 2; i < png.size() / 2 + 20; ++i) corrupt_png[i] ^= 0x5A;
  struct Case {
    std::string name;
    std::string bytes;
    PictureFailure failure;
  };
  const Case cases[] = {
      {"empty", "", PictureFailure::kNotAPicture},
      {"text", "hello, world\n", PictureFailure::kNotAPicture},
      {"png signature only", png.substr(0, 8), PictureFailure::kUndecodable},
      {"truncated png", png.substr(0, png.size() * 2 / 3), PictureFailure::kUndecodable},
      {"corrupt png", corrupt_png, PictureFailure::kUndecodable},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() * 2 / 3), PictureFailure::kUndecodable},
      {"jpeg header only", jpeg.substr(0, 3), PictureFailure::kUndecodable},
      {"truncated gif", gif.substr(0, gif.size() / 2), PictureFailure::kUndecodable},
      {"truncated webp", webp.substr(0, webp.size() / 2), PictureFailure::kUndecodable},
      {"tiff header only", tiff.substr(0, 8), PictureFailure::kUndecodable},
      {"truncated tiff", tiff.substr(0, tiff.size() / 2), PictureFailure::kUndecodable},
      {"truncated bmp", bmp.substr(0, bmp.size() / 2), PictureFailure::kUndecodable},
      {"pixel bomb", bomb, PictureFailure::kTooLarge},
  };
  for (const Case& c : cases) {
    const SquarePicture picture = MakeSquarePicture(Bytes(c.bytes), 32);
    EXPECT_EQ(picture.failure, c.failure) << c.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << c.name;
    EXPECT_TRUE(picture.pixels.empty()) << c.name;
  }
}

TEST(SquarePicture, SmallFilesDeclaringLargePicturesAreRefused) {
  // 2000 x 2000 is within the pixel limit, but not from a file this small.
  std::string png = PictureBytes(".png", 8, 8, Halves);
  png[18] = png[22] = 0x07;
  png[19] = png[23] = static_cast<char>(0xD0);
  std::string jpeg = PictureBytes(".jpg", 8, 8, Halves);
  const std::size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (std::size_t at : {frame + 5, frame + 7}) {
    jpeg[at] = 0x07;
    jpeg[at + 1] = static_cast<char>(0xD0);
  }
  for (const std::string& bytes : {png, jpeg}) {
    const SquarePicture picture = MakeSquarePicture(Bytes(bytes), 32);
    EXPECT_EQ(picture.failure, PictureFailure::kTooLarge);
    EXPECT_NE(picture.reason.find("2000 x 2000 pixels in a file of"), std::string::npos)
        << picture.reason;
  }
}

TEST(SquarePicture, HeadersDeclaringHugeSidesAreRefusedForEveryKind) {
  // Each kind's size fields set to the largest they hold.
  std::string gif = PictureBytes(".gif", 8, 8, Halves);
  gif[6] = gif[7] = gif[8] = gif[9] = static_cast<char>(0xFF);
  std::string bmp = PictureBytes(".bmp", 8, 8, Halves);
  for (int i = 18; i < 26; ++i)
    bmp[static_cast<std::size_t>(i)] = i % 4 == 1 ? 0x7F : static_cast<char>(0xFF);
  for (const std::string& bytes : {gif, bmp}) {
    EXPECT_EQ(MakeSquarePicture(Bytes(bytes), 32).failure, PictureFailure::kTooLarge);
  }
}

}  // namespace
