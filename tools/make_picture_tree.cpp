// Writes class folders of pictures of every kind prepare reads, for
// comparing its output across changes and for measuring its memory:
//
//   make_picture_tree FOLDER          ordinary pictures: six kinds, odd and
//                                     even sides, grey, colour, alpha
//   make_picture_tree FOLDER --large  one 8192 x 8192 picture (2^26 pixels)
//                                     of each kind, and an interlaced PNG
//                                     and TIFFs of one strip (grey, and
//                                     colour in planes)
//   make_picture_tree FOLDER --hostile  files made to cost a decoder far
//                                     more than their size
//
// The same arguments always give the same files.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "tools/encoders/encoders.h"
#include "tools/encoders/hostile_files.h"
#include "tools/xorshift_random.h"

namespace {

// Smooth gradients with noise, so that every kind has detail to lose.
Raster Pattern(int width, int height, int channels, std::uint64_t seed) {
  XorshiftRandom random(seed);
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.channels = channels;
  raster.samples.resize(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel =
          raster.samples.data() + (static_cast<std::size_t>(y) * width + x) * channels;
      for (int c = 0; c < channels; ++c) {
        const int base = (x * (c + 1) * 255 / width + y * (3 - c % 3) * 255 / height) / 2;
        pixel[c] =
            static_cast<std::uint8_t>((base + static_cast<int>(random.Uniform() * 40)) % 256);
      }
      if (channels == 4) pixel[3] = static_cast<std::uint8_t>(x % 7 == 0 ? 0 : 255 - y % 200);
    }
  }
  return raster;
}

// A raster of at most 256 colours, for GIF.
Raster Posterised(Raster raster) {
  for (std::uint8_t& sample : raster.samples) sample = static_cast<std::uint8_t>(sample & 0xC0);
  return raster;
}

std::string Bmp(const Raster& raster) {
  return Make24BitBmp(raster.width, raster.height, [&raster](int x, int y) {
    const std::uint8_t* pixel =
        raster.samples.data() + (static_cast<std::size_t>(y) * raster.width + x) *
                                    static_cast<std::size_t>(raster.channels);
    RGBApixel out;
    out.Red = pixel[0];
    out.Green = pixel[raster.channels >= 3 ? 1 : 0];
    out.Blue = pixel[raster.channels >= 3 ? 2 : 0];
    return out;
  });
}

std::string Encoded(const std::string& kind, const Raster& raster) {
  if (kind == "png") return EncodePng(raster);
  if (kind == "jpg") return raster.channels == 4 ? std::string() : EncodeJpeg(raster, 90);
  if (kind == "gif") return EncodeGif(Posterised(raster));
  if (kind == "tif") return EncodeTiff(raster);
  if (kind == "webp") return raster.channels == 1 ? std::string() : EncodeLosslessWebp(raster);
  if (kind == "bmp") return Bmp(raster);
  return {};
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::strcmp(argv[2], "--large") == 0;
  const bool hostile = argc == 3 && std::strcmp(argv[2], "--hostile") == 0;
  if (argc < 2 || argc > 3 || (argc == 3 && !large && !hostile)) {
    std::cerr << "usage: make_picture_tree FOLDER [--large | --hostile]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (hostile) {
    // About 2 MB of one scan repeated; 500 scans in order over 2^26 pixels;
    // 4096 samples per pixel in 1024 strips of one block; 2^26 one-bit
    // pixels.
    const bool written =
        Write(folder / "jpg" / "scans.jpg", JpegWithRepeatedScan(1024, 1024, 50000)) &&
        Write(folder / "jpg" / "many-scans.jpg", JpegOfManyScans(8192, 8192, 500)) &&
        Write(folder / "tif" / "samples.tif", TiffWithSharedStrips(1024, 1024, 4093)) &&
        Write(folder / "png" / "one-bit.png", OneBitPng(8192, 8192));
    std::cout << (written ? "4 files\n" : "cannot write\n");
    return written ? 0 : 1;
  }
  const char* kinds[] = {"png", "jpg", "gif", "tif", "webp", "bmp"};
  struct Sides {
    int width, height;
  };
  const Sides ordinary[] = {{1, 1}, {7, 5}, {37, 23}, {64, 64}, {65, 98}, {301, 200}, {640, 481}};
  std::uint64_t seed = 1;
  int written = 0;
  for (const char* kind : kinds) {
    if (large) {
      // Flat grey: small files whatever the kind, as a bomb would be.
      Raster raster;
      raster.width = raster.height = 8192;
      raster.channels = 1;
      raster.samples.assign(std::size_t{8192} * 8192, 90);
      if (std::string(kind) == "webp" || std::string(kind) == "jpg") {
        raster.channels = 3;
        raster.samples.assign(std::size_t{8192} * 8192 * 3, 90);
      }
      const std::string bytes = Encoded(kind, raster);
      if (!bytes.empty() && Write(folder / kind / (std::string("large.") + kind), bytes)) ++written;
      continue;
    }
    for (const Sides& sides : ordinary) {
      for (int channels : {1, 3, 4}) {
        const std::string bytes =
            Encoded(kind, Pattern(sides.width, sides.height, channels, seed++));
        if (bytes.empty()) continue;
        const std::string name = std::to_string(sides.width) + "x" + std::to_string(sides.height) +
                                 "-" + std::to_string(channels) + "." + kind;
        if (!Write(folder / kind / name, bytes)) {
          std::cerr << "cannot write " << (folder / kind / name) << "\n";
          return 1;
        }
        ++written;
      }
    }
  }
  if (large) {
    // The layouts that once made a decoder hold the picture whole.
    const std::vector<std::uint8_t> grey(std::size_t{8192} * 8192, 90);
    PngLayout png;
    png.width = png.height = 8192;
    png.interlaced = true;
    TiffLayout tiff;
    tiff.width = tiff.height = tiff.rows_per_strip = 8192;
    const bool interlaced =
        Write(folder / "png-interlaced" / "large.png", EncodePngSamples(png, grey));
    const bool lzw = Write(folder / "tif-one-strip" / "large.tif", EncodeTiffSamples(tiff, grey));
    tiff.compression = TiffCompression::kDeflate;
    const bool deflate =
        Write(folder / "tif-one-strip-deflate" / "large.tif", EncodeTiffSamples(tiff, grey));
    tiff.compression = TiffCompression::kLzw;
    tiff.colours = TiffColours::kRgb;
    tiff.separate_planes = true;
    const std::vector<std::uint8_t> colour(3 * grey.size(), 90);
    const bool planes =
        Write(folder / "tif-one-strip-planes" / "large.tif", EncodeTiffSamples(tiff, colour));
    written += interlaced + lzw + deflate + planes;
  }
  std::cout << written << " pictures\n";
  return 0;
}
