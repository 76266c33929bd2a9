#pragma once
// How much decoding a JPEG file's scans call for, told from its markers
// before any decoding: a progressive file may go over its blocks of
// coefficients once per scan, and a few bytes a scan can make a small file
// cost the decoder seconds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"

struct JpegScanWork {
  int scans = 0;
  std::uint64_t frame_blocks = 0;  // 8 x 8 blocks of all its components
  std::uint64_t scan_blocks = 0;   // the blocks its scans decode, all together
};

// Of the first frame and the scans after it, up to the end of the image or
// the file. A file without a frame header before its first scan gives
// frame_blocks 0.
JpegScanWork CountJpegScans(const std::vector<std::uint8_t>& bytes);
// The same of a stream of size bytes at bytes (one inside another file).
JpegScanWork CountJpegScans(const std::uint8_t* bytes, std::size_t size);
// The same of a file read from the file, a window of it at a time.
JpegScanWork CountJpegScans(const ByteSource& bytes);

// A progressive file's scans may go over its blocks many times; encoders'
// scripts take under 5 passes, and this many cost the decoder about a
// second at the largest picture.
constexpr std::uint64_t kMaxJpegScanPasses = 16;
// Nor more scans than this, whatever they cover (TurboJPEG stops there).
constexpr int kMaxJpegScans = 500;

// Why a JPEG stream of this work is refused before it is decoded: scans
// that go over its blocks more than kMaxJpegScanPasses times. Empty when it
// is not.
std::string JpegScanRefusal(const JpegScanWork& work);
