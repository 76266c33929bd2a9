#pragma once
// TIFF through libtiff's RGBA interface, which reads every photometric
// interpretation (grey, palette, RGB, CMYK, YCbCr, ...), bit depth and alpha
// kind. Its messages are kept with
// the picture, never printed, and its allocations are bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "pictures/decoders/picture_rows.h"

// The decoded pixels held at once (4 bytes each), unless a strip or tile
// row needs more and cannot be read a row at a time.
constexpr std::size_t kTiffRunBytes = std::size_t{4} << 20;

// The first directory's rows given to rows as stored, in runs of strips or
// tiles of at most run_bytes of pixels, or a row at a time when one strip
// is larger; transparency laid over the background, with its Orientation
// tag (1 without one). Pictures of more samples per pixel than colour,
// black and alpha, and files whose strips share their data, are refused.
// False with the reason in *error.
// A file's bytes read from the file are read as libtiff asks for them: its
// directories, then a strip or tile at a time.
bool DecodeTiff(const ByteSource& bytes, std::uint64_t max_pixels, std::size_t run_bytes,
                std::uint8_t background, const PictureRows& rows, std::string* error);

// The bytes DecodeTiff with run_bytes holds at once, told from the file's
// directory before decoding: a run's raster, the decoded samples of a strip
// or tile (of each plane), its compressed bytes, and for JPEG of several
// scans its coefficients. Large where strips or tiles cannot be read a row
// at a time (JPEG, subsampled YCbCr, tiles) and are large; 0 for a file
// that libtiff cannot open.
std::uint64_t TiffBytesHeldWhole(const ByteSource& bytes, std::size_t run_bytes);
