#pragma once
// Inflating a PNG's or a TIFF's data costs in proportion to the bytes of
// samples it gives: about 4 ns a byte, so that a flat 16-bit picture of
// 2^26 pixels with alpha, 512 MB of samples in half a megabyte of file,
// took over 2 s. A picture of more than kSampleBytesAlways bytes of samples
// may have at most kSampleBytesPerFileByte of them for each byte of its
// file: a small file cannot make its decoder inflate for seconds, and a
// large one holds data that is worth the time.

#include <cstdint>
#include <string>

constexpr std::uint64_t kSampleBytesAlways = std::uint64_t{1} << 28;
constexpr std::uint64_t kSampleBytesPerFileByte = 256;

// Empty when a picture of kind (a word, "PNG") with sample_bytes bytes of
// samples in a file of file_bytes is decoded, else why it is not.
inline std::string SampleBytesRefusal(const char* kind, std::uint64_t sample_bytes,
                                      std::uint64_t file_bytes) {
  if (sample_bytes <= kSampleBytesAlways || sample_bytes <= kSampleBytesPerFileByte * file_bytes) {
    return {};
  }
  return std::string("a ") + kind + " picture of " + std::to_string(sample_bytes) +
         " bytes of samples in a file of " + std::to_string(file_bytes) + " bytes";
}
