#pragma once
// How much decoding a JPEG file's scans call for, told from its markers
// before any decoding: a progressive file may go over its blocks of
// coefficients once per scan, and a few bytes a scan can make a small file
// cost the decoder seconds.

#include <cstdint>
#include <vector>

struct JpegScanWork {
  int scans = 0;
  std::uint64_t frame_blocks = 0;  // 8 x 8 blocks of all its components
  std::uint64_t scan_blocks = 0;   // the blocks its scans decode, all together
};

// Of the first frame and the scans after it, up to the end of the image or
// the file. A file without a frame header before its first scan gives
// frame_blocks 0.
JpegScanWork CountJpegScans(const std::vector<std::uint8_t>& bytes);
