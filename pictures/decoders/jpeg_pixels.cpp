#include "pictures/decoders/jpeg_pixels.h"

#include <turbojpeg.h>

#include <memory>
#include <string>
#include <utility>

#include "pictures/bounds/jpeg_scans.h"

namespace {

// A progressive file's scans may go over its blocks many times; encoders'
// scripts take under 5 passes, and this many cost the decoder about a
// second at the largest picture.
constexpr std::uint64_t kMaxJpegScanPasses = 16;

struct HandleFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

bool Fail(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

// CMYK as Adobe's programs write it (and libjpeg hands it on): each ink
// stored inverted, so that colour = stored ink * stored black / 255.
void CmykToBgr(const std::vector<std::uint8_t>& cmyk, std::vector<std::uint8_t>* bgr) {
  const std::size_t pixels = cmyk.size() / 4;
  bgr->resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = cmyk.data() + 4 * i;
    const unsigned black = in[3];
    std::uint8_t* out = bgr->data() + 3 * i;
    out[0] = static_cast<std::uint8_t>((in[2] * black + 127) / 255);
    out[1] = static_cast<std::uint8_t>((in[1] * black + 127) / 255);
    out[2] = static_cast<std::uint8_t>((in[0] * black + 127) / 255);
  }
}

}  // namespace

bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, int min_side, int* width, int* height,
                std::vector<std::uint8_t>* bgr, std::string* error) {
  std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
  if (!handle) return Fail("not enough memory", error);
  unsigned char* data = const_cast<unsigned char*>(bytes.data());
  const unsigned long size = static_cast<unsigned long>(bytes.size());
  int full_width = 0, full_height = 0, subsampling = 0, colour_space = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &full_width, &full_height, &subsampling,
                          &colour_space) != 0 ||
      full_width < 1 || full_height < 1) {
    return Fail("a broken JPEG header", error);
  }
  const JpegScanWork work = CountJpegScans(bytes);
  if (work.scan_blocks > kMaxJpegScanPasses * work.frame_blocks) {
    const std::uint64_t passes = (work.scan_blocks + work.frame_blocks - 1) / work.frame_blocks;
    return Fail("a JPEG file whose " + std::to_string(work.scans) + " scans go over its pixels " +
                    std::to_string(passes) + " times",
                error);
  }
  tjscalingfactor scale{1, 1};
  for (int denominator : {8, 4, 2}) {
    const tjscalingfactor candidate{1, denominator};
    if (TJSCALED(std::min(full_width, full_height), candidate) >= min_side) {
      scale = candidate;
      break;
    }
  }
  const int w = TJSCALED(full_width, scale);
  const int h = TJSCALED(full_height, scale);
  const bool inks = colour_space == TJCS_CMYK || colour_space == TJCS_YCCK;
  const int format = inks ? TJPF_CMYK : TJPF_BGR;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * tjPixelSize[format]);
  // Any warning (stray bytes, a damaged stretch, a scan out of sequence)
  // stops the decoding, and so do more than 500 scans: a small file could
  // otherwise have its scans decoded over and over.
  if (tjDecompress2(handle.get(), data, size, pixels.data(), w, 0, h, format,
                    TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    const std::string message = tjGetErrorStr2(handle.get());
    if (message.find("Premature end") != std::string::npos) return Fail("truncated", error);
    return Fail(message, error);
  }
  if (inks) {
    CmykToBgr(pixels, bgr);
  } else {
    *bgr = std::move(pixels);
  }
  *width = w;
  *height = h;
  return true;
}
