#include "pictures/decoders/jpeg_pixels.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "pictures/bounds/jpeg_scans.h"

namespace {

struct HandleFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

bool Fail(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

// CMYK as Adobe's programs write it (and libjpeg hands it on): each ink
// stored inverted, so that colour = stored ink * stored black / 255. In
// place, so that a picture is held once: each pixel's 3 bytes land at or
// before its 4.
void CmykToBgr(std::vector<std::uint8_t>* pixels) {
  const std::size_t count = pixels->size() / 4;
  std::uint8_t* data = pixels->data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = data[4 * i], m = data[4 * i + 1], y = data[4 * i + 2];
    const unsigned black = data[4 * i + 3];
    std::uint8_t* out = data + 3 * i;
    out[0] = static_cast<std::uint8_t>((y * black + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * black + 127) / 255);
    out[2] = static_cast<std::uint8_t>((c * black + 127) / 255);
  }
  pixels->resize(count * 3);
}

// The smallest scale that leaves the shorter side at least min_side, or 1/1.
tjscalingfactor ScaleFor(int full_width, int full_height, int min_side) {
  for (int denominator : {8, 4, 2}) {
    const tjscalingfactor candidate{1, denominator};
    if (TJSCALED(std::min(full_width, full_height), candidate) >= min_side) return candidate;
  }
  return tjscalingfactor{1, 1};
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
  const std::string refusal = JpegScanRefusal(CountJpegScans(bytes));
  if (!refusal.empty()) return Fail(refusal, error);
  const tjscalingfactor scale = ScaleFor(full_width, full_height, min_side);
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
  if (inks) CmykToBgr(&pixels);
  *bgr = std::move(pixels);
  *width = w;
  *height = h;
  return true;
}

std::uint64_t JpegBytesHeldWhole(const std::vector<std::uint8_t>& bytes, int min_side) {
  std::uint64_t held = 0;
  const JpegScanWork work = CountJpegScans(bytes);
  // The coefficients of every block, 2 bytes each, of a file of several
  // scans.
  if (work.scans > 1) held += work.frame_blocks * 64 * 2;
  std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
  int full_width = 0, full_height = 0, subsampling = 0, colour_space = 0;
  if (!handle ||
      tjDecompressHeader3(handle.get(), const_cast<unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &full_width, &full_height,
                          &subsampling, &colour_space) != 0 ||
      full_width < 1 || full_height < 1) {
    return held;
  }
  const tjscalingfactor scale = ScaleFor(full_width, full_height, min_side);
  const bool inks = colour_space == TJCS_CMYK || colour_space == TJCS_YCCK;
  return held + std::uint64_t{static_cast<unsigned>(TJSCALED(full_width, scale))} *
                    static_cast<unsigned>(TJSCALED(full_height, scale)) * (inks ? 4 : 3);
}
