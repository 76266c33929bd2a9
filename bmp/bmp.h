#pragma once
// An in-memory BMP picture: what the programs need of a BMP file, and no more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RGBApixel {
  std::uint8_t Blue = 0;
  std::uint8_t Green = 0;
  std::uint8_t Red = 0;
  std::uint8_t Alpha = 0;
};

class BMP {
 public:
  // A new picture is a valid 1 x 1 image, so a failed read still leaves
  // something every caller can use.
  BMP();

  // Replaces the picture with the file's. On any failure writes one line
  // beginning "EasyBMP Error: " to standard output, leaves a 1 x 1 image and
  // returns false.
  bool ReadFromFile(const char* path);
  bool ReadFromFile(const std::string& path) { return ReadFromFile(path.c_str()); }

  // Like ReadFromFile (the same lines, result and refusals) but keeps only
  // the pixels with x < columns and y < rows (at least one column and one
  // row), so that a file claiming huge sides costs no more than that part.
  // TellWidth and TellHeight still give the file's sides, and GetPixel gives
  // what a whole read would for every pixel of the kept part.
  bool ReadTopLeft(const char* path, int columns, int rows);
  bool ReadTopLeft(const std::string& path, int columns, int rows) {
    return ReadTopLeft(path.c_str(), columns, rows);
  }

  int TellWidth() const { return width_; }
  int TellHeight() const { return height_; }

  // x counts columns from the left, y rows from the top as displayed. A
  // coordinate outside the picture is moved to the nearest edge pixel, with
  // the two warning lines on standard output. A pixel of the picture outside
  // the kept part reads as the nearest kept pixel, silently.
  RGBApixel GetPixel(int x, int y) const {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) return KeptPixel(x, y);
    return GetClampedPixel(x, y);
  }

  // The pixels with x < columns and y < rows, row after row (row y begins
  // row_stride pixels after row y - 1), when the picture has and keeps them
  // all: reading them there is what GetPixel gives, without its checks.
  // nullptr otherwise.
  const RGBApixel* DirectPixels(int columns, int rows, std::size_t* row_stride) const {
    if (columns < 1 || rows < 1 || columns > kept_width_ || rows > kept_height_ ||
        columns > width_ || rows > height_) {
      return nullptr;
    }
    *row_stride = static_cast<std::size_t>(kept_width_);
    return pixels_.data();
  }

  // Only the first kMaxClampWarnings clamped reads since the last file read
  // or report print their lines; a caller that may ask for many more (a
  // 1 x 1 picture in a list of large ones) calls this after it has read a
  // picture: one line tells how many further reads were clamped, if any.
  // Starts the count afresh.
  static constexpr std::uint64_t kMaxClampWarnings = 10000;
  void ReportClampedReads() const;

  // Building pictures in memory (tests, tools). SetSize refuses sides outside
  // 1..65535 or more than 2^26 pixels and then changes nothing; the new
  // pixels are black.
  bool SetSize(int width, int height);
  // Returns false, changing nothing, for a coordinate outside the kept part.
  bool SetPixel(int x, int y, RGBApixel pixel);

 private:
  RGBApixel KeptPixel(int x, int y) const {
    x = x < kept_width_ ? x : kept_width_ - 1;
    y = y < kept_height_ ? y : kept_height_ - 1;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_width_) +
                   static_cast<std::size_t>(x)];
  }
  RGBApixel GetClampedPixel(int x, int y) const;
  bool ReadDecoded(const char* path, int columns, int rows);

  int width_ = 1;
  int height_ = 1;
  int kept_width_ = 1;  // the top-left part held in pixels_
  int kept_height_ = 1;
  std::vector<RGBApixel> pixels_;  // row-major from the top row, kept_width_ * kept_height_
  mutable std::uint64_t clamped_reads_ = 0;  // since the last file read or report
};
