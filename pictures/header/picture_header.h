#pragma once
// What a picture file says about itself before any decoder sees it: its kind
// (from the first bytes, whatever the file's name) and its sides. The sides
// let a pixel bomb be refused before a byte of it is decoded, and let JPEG
// files be decoded at a reduced scale.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/byte_source.h"

enum class PictureKind { kUnknown, kPng, kJpeg, kGif, kBmp, kWebp, kTiff };

struct PictureHeader {
  PictureKind kind = PictureKind::kUnknown;
  // 0 when the header is cut short or names no size.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // JPEG: the EXIF orientation (1...8) of an Exif block before the frame
  // header; 1 (upright) when there is none or it makes no sense.
  int orientation = 1;
};

// From a file read whole or read from the file by offset, alike.
PictureHeader ReadPictureHeader(const ByteSource& bytes);
