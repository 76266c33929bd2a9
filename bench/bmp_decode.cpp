// Reading small 24-bit pictures through ReadFromFile from the page cache,
// and decoding the same bytes from memory alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bmp/bmp.h"
#include "bmp/decoder/bmp_decoder.h"
#include "bmp/bmp_writer.h"

namespace {

// Each colour follows from the position alone, so the file and the in-memory picture of one side
// hold equal pixels. The products fit a byte up to 31 * 8 = 248, enough for side 32.
RGBApixel Pattern(int x, int y) {
  RGBApixel p;
  p.Red = static_cast<std::uint8_t>(x * 8);
  p.Green = static_cast<std::uint8_t>(y * 8);
  p.Blue = static_cast<std::uint8_t>(x ^ y);
  return p;
}

// A picture file in a fresh temporary folder, removed afterwards.
class PictureFile {
 public:
  // A failure at either step leaves path() empty, which callers must test before reading.
  explicit PictureFile(int side) {
    // mkdtemp overwrites the six X's in place, so this must be a writable array.
    char folder[] = "/tmp/bmp_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    path_ = folder_ + "/picture.bmp";
    if (!Write24BitBmp(path_, side, side, Pattern)) path_.clear();
  }
  ~PictureFile() {
    // The file goes first because rmdir removes only empty folders.
    if (!path_.empty()) std::remove(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

void BM_ReadFromFile(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  PictureFile file(side);
  BMP image;
  // This untimed read also brings the file into the page cache before the loop.
  if (file.path().empty() || !image.ReadFromFile(file.path())) {
    state.SkipWithError("cannot write or read the picture");
    return;
  }
  for (auto _ : state) {
    // A new object each round, so the timing includes allocating its pixels.
    BMP picture;
    benchmark::DoNotOptimize(picture.ReadFromFile(file.path()));
    benchmark::DoNotOptimize(picture.GetPixel(side - 1, side - 1));
  }
}
BENCHMARK(BM_ReadFromFile)->Arg(28)->Arg(32);

void BM_DecodeFromMemory(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  // Encoded once, outside the timed loop.
  const std::string bytes = Make24BitBmp(side, side, Pattern);
  for (auto _ : state) {
    DecodedBmp decoded =
        DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(decoded.pixels.data());
  }
}
BENCHMARK(BM_DecodeFromMemory)->Arg(28)->Arg(32);

}  // namespace
