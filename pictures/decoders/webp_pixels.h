#pragma once
// WebP through libwebp: a still picture, or an animation's first frame, its
// alpha laid over a background.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/decoders/picture_rows.h"

// How much of a picture's decoded part is held. A part larger than
// held_above bytes is decoded in steps, the file shown to libwebp a little
// more at a time, into a RowRing of ring_rows rows (row_ring.h) whose rows
// are handed over as each step finishes them; a step that finishes more rows
// than the ring holds (a file of few bytes for many rows) has the rest
// decoded whole instead. The pixels are the same either way.
struct WebpHolding {
  std::size_t held_above = std::size_t{16} << 20;
  std::size_t ring_rows = 256;
};

// Its square's rows given to rows as stored, with the orientation of its
// EXIF chunk (1 without one); only the square is kept from the decoder (an
// animation's canvas is held whole, by libwebp). False with the reason in
// *error.
bool DecodeWebp(const std::vector<std::uint8_t>& bytes, std::uint8_t background,
                const PictureRows& rows, std::string* error,
                const WebpHolding& holding = WebpHolding());

// The bytes libwebp holds whole for a picture of pixels pixels: the decoded
// part, 4 bytes a pixel; for an animation, its canvas and the canvas that
// the next frame starts from, 8.
std::uint64_t WebpBytesHeldWhole(const std::vector<std::uint8_t>& bytes, std::uint64_t pixels);
