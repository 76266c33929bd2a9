// Files written by other tools (Pillow, ImageMagick), read here and compared
// pixel by pixel with the pixels those tools hold. Skipped where a tool is
// not installed, except in CI, where tools/install-deps.sh installs both.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "tests/support/bmp_file_builder.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// The first python3 on the path that has Pillow; empty if none.
std::string PythonWithPillow() {
  std::string path = CommandOutput(
      "for p in $(which -a python3 2>/dev/null); do "
      "\"$p\" -c 'import PIL' >/dev/null 2>&1 && { echo \"$p\"; break; }; done");
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// True when a tool is missing: the test is skipped, or fails in CI, which
// installs every tool.
bool Missing(bool have, const char* tool) {
  if (have) return false;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && *ci != '\0') {
    ADD_FAILURE() << tool << " is not installed";
  } else {
    [tool] { GTEST_SKIP() << tool << " is not installed"; }();
  }
  return true;
}

bool HaveImageMagick() {
  return CommandOutput("convert -version 2>/dev/null").find("ImageMagick") != std::string::npos;
}

// Compares the picture in name.bmp with the raw top-down RGB bytes in name.rgb.
// A channel narrower than 8 bits is compared by the bits the reference read
// (the high bits of its byte, whether it shifts or repeats them), scaled by
// round(v * 255 / (2^b - 1)).
void ExpectSamePixels(const TempDir& dir, const std::string& name, int width, int height,
                      const std::array<int, 3>& channel_bits = {8, 8, 8}) {
  SCOPED_TRACE(name);
  const std::string rgb = ReadFile(dir / (name + ".rgb"));
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width * height * 3)) << "reference pixels missing";
  BMP image;
  bool read = false;
  const std::string out =
      StandardOutputOf([&] { read = image.ReadFromFile(dir / (name + ".bmp")); });
  ASSERT_TRUE(read) << out;
  ASSERT_EQ(image.TellWidth(), width);
  ASSERT_EQ(image.TellHeight(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const RGBApixel got = image.GetPixel(x, y);
      const std::size_t i = static_cast<std::size_t>((y * width + x) * 3);
      auto expected = [&](std::size_t at, int bits) {
        const int byte = static_cast<std::uint8_t>(rgb[at]);
        if (bits == 8) return byte;
        return static_cast<int>(std::lround((byte >> (8 - bits)) * 255.0 / ((1 << bits) - 1)));
      };
      const int red = expected(i, channel_bits[0]);
      const int green = expected(i + 1, channel_bits[1]);
      const int blue = expected(i + 2, channel_bits[2]);
      ASSERT_TRUE(got.Red == red && got.Green == green && got.Blue == blue)
          << "pixel " << x << "," << y << " is (" << +got.Red << "," << +got.Green << ","
          << +got.Blue << "), expected (" << red << "," << green << "," << blue << ")";
    }
  }
}

// Pillow writes each kind and the raw pixels of the picture it wrote.
constexpr const char* kPillowScript = R"(
import sys
from PIL import Image
folder = sys.argv[1]
w, h = 29, 31
def noise(x, y, salt):
    v = (x * 73856093 ^ y * 19349663 ^ salt * 83492791) & 0xFFFFFFFF
    v ^= v >> 13
    v = (v * 0x5bd1e995) & 0xFFFFFFFF
    return v ^ (v >> 15)
rich = Image.new('RGB', (w, h))
rich.putdata([(noise(x, y, 1) & 255, noise(x, y, 2) & 255, noise(x, y, 3) & 255) for y in range(h) for x in range(w)])
short = Image.new('P', (w, h))
short.putpalette([10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 100, 0, 255, 255, 1])
short.putdata([noise(x, y, 4) % 5 for y in range(h) for x in range(w)])
kinds = {
    'rgb24': rich,
    'rgba32': rich.convert('RGBA'),
    'gray8': rich.convert('L'),
    'bilevel1': rich.convert('1'),
    'short_palette8': short,
}
for name, picture in kinds.items():
    picture.save(folder + '/' + name + '.bmp')
    with open(folder + '/' + name + '.rgb', 'wb') as out:
        out.write(picture.convert('RGB').tobytes())
)";

TEST(BmpCrossCheck, FilesWrittenByPillow) {
  const std::string python = PythonWithPillow();
  if (Missing(!python.empty(), "Pillow (Debian: python3-pil)")) return;
  TempDir dir;
  const std::string script = dir.Write("write.py", kPillowScript);
  ASSERT_EQ(std::system(("'" + python + "' " + script + " " + dir.path()).c_str()), 0);
  for (const char* name : {"rgb24", "rgba32", "gray8", "bilevel1", "short_palette8"}) {
    ExpectSamePixels(dir, name, 29, 31);
  }
}

// Files built here, read by Pillow: kinds that Pillow reads but does not write.
TEST(BmpCrossCheck, FilesReadByPillow) {
  const std::string python = PythonWithPillow();
  if (Missing(!python.empty(), "Pillow (Debian: python3-pil)")) return;
  TempDir dir;
  const int width = 29;
  const int height = 31;
  bmp_test::BmpFile f;
  f.width = width;
  f.height = height;
  f.bits = 24;
  f.compression = 3;
  f.masks = {0xFF0000, 0xFF00, 0xFF};
  f.pixel_data = bmp_test::PackRows(width, height, 24,
                                    [](int x, int row) { return bmp_test::Noise(x, row, 7); });
  dir.Write("rgb24_bitfields.bmp", bmp_test::Build(f));
  const std::string script =
      dir.Write("read.py",
                "import sys\n"
                "from PIL import Image\n"
                "picture = Image.open(sys.argv[1] + '.bmp').convert('RGB')\n"
                "open(sys.argv[1] + '.rgb', 'wb').write(picture.tobytes())\n");
  const std::string read = "'" + python + "' " + script + " " + dir / "rgb24_bitfields";
  ASSERT_EQ(std::system(read.c_str()), 0) << read;
  ExpectSamePixels(dir, "rgb24_bitfields", width, height);
}

// A binary PPM of width x height whose colours come from colour(x, y).
std::string Ppm(int width, int height, const std::function<std::uint32_t(int x, int y)>& colour) {
  std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      out.push_back(static_cast<char>(c >> 16));
      out.push_back(static_cast<char>(c >> 8));
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

struct MagickKind {
  const char* name;
  const char* source;   // rich, few (12 colours) or two (black and white)
  const char* options;  // ImageMagick options and output format
  std::array<int, 3> channel_bits = {8, 8, 8};
};

TEST(BmpCrossCheck, FilesWrittenByImageMagick) {
  if (Missing(HaveImageMagick(), "ImageMagick (Debian: imagemagick)")) return;
  TempDir dir;
  const int width = 29;
  const int height = 31;
  const std::uint32_t few[12] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456,
                                 0xFEDCBA, 0x808080, 0x0A0B0C, 0xC0FFEE, 0x7F0080, 0x00FF7F};
  dir.Write("rich.ppm",
            Ppm(width, height, [](int x, int y) { return bmp_test::Noise(x, y, 5) & 0xFFFFFF; }));
  dir.Write("few.ppm",
            Ppm(width, height, [&](int x, int y) { return few[bmp_test::Noise(x, y, 6) % 12]; }));
  dir.Write("two.ppm",
            Ppm(width, height, [](int x, int y) { return (x * y + y) % 3 ? 0xFFFFFFu : 0u; }));
  const MagickKind kinds[] = {
      {"rgb24", "rich", "-type truecolor bmp3:"},
      {"rgb24_v5", "rich", "-type truecolor bmp:"},
      {"rgb24_os2", "rich", "-type truecolor bmp2:"},
      {"rgba32_bitfields", "rich", "-alpha on bmp:"},
      {"rgb565", "rich", "-define bmp:subtype=RGB565 bmp:", {5, 6, 5}},
      {"rgb555", "rich", "-define bmp:subtype=RGB555 bmp:", {5, 5, 5}},
      {"argb4444", "rich", "-alpha on -define bmp:subtype=ARGB4444 bmp:", {4, 4, 4}},
      {"argb1555", "rich", "-alpha on -define bmp:subtype=ARGB1555 bmp:", {5, 5, 5}},
      {"palette8", "few", "+dither -type palette -compress none bmp3:"},
      {"palette8_rle", "few", "+dither -type palette -compress rle bmp3:"},
      {"palette8_os2", "few", "+dither -type palette bmp2:"},
      {"palette4", "few", "+dither -colors 16 -type palette -compress none bmp3:"},
      {"bilevel1", "two", "-type bilevel bmp3:"},
  };
  for (const MagickKind& kind : kinds) {
    const std::string bmp = dir / (std::string(kind.name) + ".bmp");
    const std::string write =
        "convert " + dir / (std::string(kind.source) + ".ppm") + " " + kind.options + bmp;
    ASSERT_EQ(std::system(write.c_str()), 0) << write;
    // ImageMagick's own reading of the file it wrote.
    const std::string reference =
        "convert " + bmp + " -alpha off -depth 8 rgb:" + dir / (std::string(kind.name) + ".rgb");
    ASSERT_EQ(std::system(reference.c_str()), 0) << reference;
    ExpectSamePixels(dir, kind.name, width, height, kind.channel_bits);
  }
}

}  // namespace
