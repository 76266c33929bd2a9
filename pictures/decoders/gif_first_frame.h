#pragma once
// GIF, which the other decoder does not read: the first frame, drawn on the
// logical screen the way a viewer shows it before any animation, through
// giflib.

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "pictures/decoders/picture_rows.h"

// The first frame on the screen, its rows given to rows (the screen's
// sides, orientation 1): transparent pixels and the screen outside the
// frame in the background colour given. One row is held at a time, the
// frame's colour indices when it is interlaced. False with the reason in
// *error for a file that giflib refuses, one without a frame, or a screen
// or a frame of more than max_pixels.
bool DecodeGifFirstFrame(const ByteSource& bytes, std::uint64_t max_pixels, std::uint8_t background,
                         const PictureRows& rows, std::string* error);

// The bytes the decode holds whole: an interlaced first frame's colour
// indices, 1 byte a pixel; 0 for one that comes a row at a time.
std::uint64_t GifBytesHeldWhole(const ByteSource& bytes);
