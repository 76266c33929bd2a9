#pragma once
// A window of a BMP file decoded row by row, from the bytes held whole or
// from the file with only its head held, as the decoder hands it over.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/decoder/bmp_decoder.h"
#include "files/read_whole_file.h"
#include "tests/support/temp_dir.h"

struct BmpWindowPixels {
  std::string error;
  BmpWindow window;               // as asked for, within the picture
  std::vector<RGBApixel> pixels;  // the window's, row-major from its top row
  std::vector<int> times_handed;  // of each of its rows
};

// wanted is clipped to the picture, at least 1 x 1.
inline BmpWindowPixels DecodeBmpWindow(const std::string& file, BmpWindow wanted, bool from_file) {
  BmpWindowPixels out;
  BmpRows rows;
  rows.start = [&](int width, int height) {
    BmpWindow& w = out.window;
    w.left = std::clamp(wanted.left, 0, width - 1);
    w.top = std::clamp(wanted.top, 0, height - 1);
    w.width = std::clamp(wanted.width, 1, width - w.left);
    w.height = std::clamp(wanted.height, 1, height - w.top);
    out.pixels.assign(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height), {});
    out.times_handed.assign(static_cast<std::size_t>(w.height), 0);
    return w;
  };
  rows.row = [&](int y, const RGBApixel* pixels) {
    const BmpWindow& w = out.window;
    const std::size_t r = static_cast<std::size_t>(y - w.top);
    ++out.times_handed.at(r);
    std::copy(pixels, pixels + w.width,
              out.pixels.begin() + static_cast<std::ptrdiff_t>(r) * w.width);
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  if (!from_file) {
    out.error = DecodeBmpRows({bytes, file.size(), file.size(), -1}, kMaxBmpPixels, rows);
    return out;
  }
  // Only the head is held, apart: the rest must come from the file.
  const std::vector<std::uint8_t> head(
      bytes, bytes + BmpHeadBytes(bytes, std::min<std::size_t>(file.size(), 14), file.size()));
  TempDir dir;
  const int fd = open(dir.Write("picture.bmp", file).c_str(), O_RDONLY | O_CLOEXEC);
  out.error = DecodeBmpRows({head.data(), head.size(), file.size(), fd}, kMaxBmpPixels, rows);
  close(fd);
  return out;
}
