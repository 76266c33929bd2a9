#pragma once
// The Orientation tag (274) of an Exif block, as JPEG (APP1), PNG (eXIf) and
// WebP (EXIF) files carry it: a TIFF structure whose first directory holds
// the tag. Only that directory is read, every offset checked against the
// block, so a hostile block can neither reach outside it nor loop.

#include <cstddef>
#include <cstdint>

// 1...8; 1 (upright) when the block has no such tag or makes no sense.
int ExifOrientation(const std::uint8_t* block, std::size_t size);
