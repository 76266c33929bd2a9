// Decodes arbitrary bytes as a BMP file: the decoder must never read outside
// the bytes, and a picture it accepts must be whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bmp/bmp_decoder.h"

namespace {
// A run-length file of a few bytes may describe the largest picture allowed;
// filling 2^26 pixels for every such input would slow the search a
// thousandfold, so the fuzzer allows fewer. Every path stays the same.
constexpr std::uint64_t kFuzzMaxPixels = std::uint64_t{1} << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodedBmp decoded = DecodeBmp(data, size, kFuzzMaxPixels);
  if (decoded.error.empty()) {
    if (decoded.width < 1 || decoded.height < 1 || decoded.width > 65535 || decoded.height > 65535)
      std::abort();
    if (decoded.pixels.size() !=
            static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) ||
        decoded.pixels.size() > kFuzzMaxPixels) {
      std::abort();
    }
  } else if (!decoded.pixels.empty() || decoded.error.find('\n') != std::string::npos) {
    std::abort();
  }
  return 0;
}
