// Decodes arbitrary bytes as a BMP file: the decoder must never read outside
// the bytes, a picture it accepts must be whole, and a top-left part must
// agree with the whole picture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bmp/decoder/bmp_decoder.h"

namespace {

// A run-length file of a few bytes may describe the largest picture allowed;
// filling 2^26 pixels for every such input would slow the search a
// thousandfold, so whole decodes allow fewer. A top-left part costs only
// itself and runs with the programs' own bound.
constexpr std::uint64_t kFuzzMaxPixels = std::uint64_t{1} << 20;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRefusal(const DecodedBmp& decoded) {
  Check(decoded.pixels.empty() && decoded.error.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The programs keep at most 32 x 32 pixels; the input's size picks the part.
  const int columns = 1 + static_cast<int>(size % 32);
  const int rows = 1 + static_cast<int>(size / 32 % 32);
  const DecodedBmp part = DecodeBmpTopLeft(data, size, columns, rows);
  if (part.error.empty()) {
    Check(part.width >= 1 && part.height >= 1 && part.width <= 65535 && part.height <= 65535);
    Check(static_cast<std::uint64_t>(part.width) * static_cast<std::uint64_t>(part.height) <=
          kMaxBmpPixels);
    Check(part.kept_width == std::min(columns, part.width) &&
          part.kept_height == std::min(rows, part.height));
    Check(part.pixels.size() ==
          static_cast<std::size_t>(part.kept_width) * static_cast<std::size_t>(part.kept_height));
  } else {
    CheckRefusal(part);
  }

  const DecodedBmp whole = DecodeBmp(data, size, kFuzzMaxPixels);
  if (!whole.error.empty()) {
    CheckRefusal(whole);
    // Only the smaller bound may refuse what the part's read accepts.
    Check(whole.error == part.error || whole.error.rfind("picture of ", 0) == 0);
    return 0;
  }
  Check(whole.width >= 1 && whole.height >= 1 && whole.kept_width == whole.width &&
        whole.kept_height == whole.height);
  Check(whole.pixels.size() ==
        static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height));
  Check(part.error.empty() && part.width == whole.width && part.height == whole.height);
  for (int y = 0; y < part.kept_height; ++y) {
    for (int x = 0; x < part.kept_width; ++x) {
      const RGBApixel& a = part.pixels[static_cast<std::size_t>(y) * part.kept_width + x];
      const RGBApixel& b = whole.pixels[static_cast<std::size_t>(y) * whole.width + x];
      Check(a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue && a.Alpha == b.Alpha);
    }
  }
  return 0;
}
