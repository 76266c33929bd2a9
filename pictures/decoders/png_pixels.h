#pragma once
// PNG through libspng, which reports every fault as a result (nothing is
// printed) and bounds the memory of ancillary chunks: every colour type and
// bit depth, transparency (alpha or tRNS) flattened onto a background.

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "pictures/decoders/picture_rows.h"

// Its rows given to rows as stored, row by row (interlaced files: once
// all are decoded), with the orientation of its eXIf chunk (1 without one).
// False with the reason in *error for a broken or truncated file.
// A file's bytes read from the file are streamed to libspng, held a chunk
// at a time.
bool DecodePng(const ByteSource& bytes, std::uint8_t background, const PictureRows& rows,
               std::string* error);

// colour * alpha + background * (255 - alpha), in 255ths, rounded.
inline std::uint8_t OverBackground(unsigned colour, unsigned alpha, unsigned background) {
  return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}
