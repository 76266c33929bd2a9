#pragma once
// JPEG through TurboJPEG: decoded at 1/2, 1/4 or 1/8 scale when the picture
// is large enough (the decoder then averages whole blocks itself, for a
// fraction of the work), CMYK and YCCK brought to colour. Its EXIF
// orientation is read with its header (picture_header.h). Nothing is printed;
// a file cut short, damaged or of more than 500 scans is refused rather
// than decoded with a part of it grey. A file read from the file goes to
// libjpeg's own interface (TurboJPEG's takes a file whole), its header to
// TurboJPEG from its first bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"

// Rows of blue, green, red (width * 3 bytes each), as stored. The scale is
// the smallest that still leaves the shorter side at least min_side (or
// 1/1). False with the reason in *error.
// A file's bytes read from the file go to libjpeg's own interface, set and
// stopped as TurboJPEG sets and stops it, through a buffer: the same pixels
// and messages.
bool DecodeJpeg(const ByteSource& bytes, int min_side, int* width, int* height,
                std::vector<std::uint8_t>* bgr, std::string* error);

// The bytes a decode of the file with that min_side holds whole: the
// decoded picture at its scale (4 bytes a pixel for CMYK, converted in
// place), and the coefficients of every block of a file of several scans
// (a progressive one), 2 bytes each.
std::uint64_t JpegBytesHeldWhole(const ByteSource& bytes, int min_side);
