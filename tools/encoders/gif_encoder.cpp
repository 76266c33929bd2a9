/*
 * Encodes a raster as a one-frame GIF in memory. The pixels are first turned into a palette and
 * one index each, then giflib writes screen, optional transparency block, image descriptor and
 * rows in that order, handing its output to a callback that appends to a string. A raster that
 * does not fit the format, or a failed giflib call, gives an empty string.
 */
#include <gif_lib.h>

#include <map>
#include <memory>

#include "tools/encoders/encoders.h"

namespace {

// giflib's write callback. UserData is the string given to EGifOpen, which must outlive gif;
// returning count reports that all bytes were taken.
int AppendTo(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count));
  return count;
}

// The raster as GIF stores it: indices holds one palette position per pixel, rows from the top.
struct Indexed {
  std::vector<GifColorType> palette;
  std::vector<GifPixelType> indices;
  int transparent = -1;  // the palette entry of transparent pixels, if any
};

// False when there are more than 256 colours.
bool IndexColours(const Raster& raster, Indexed* out) {
  // Maps a colour's key to its palette position, given out in order of first appearance.
  std::map<std::uint32_t, int> index_of;
  const std::size_t pixels = static_cast<std::size_t>(raster.width) * raster.height;
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* sample = raster.samples.data() + p * raster.channels;
    // One or two channels mean grey, whose single sample serves as red, green and blue.
    const bool grey = raster.channels < 3;
    const GifColorType colour{sample[0], sample[grey ? 0 : 1], sample[grey ? 0 : 2]};
    // Even channel counts carry alpha last. Just alpha 0 counts as clear; 1 to 255 become opaque.
    const bool clear = raster.channels % 2 == 0 && sample[raster.channels - 1] == 0;
    // Above any colour's key: all transparent pixels share one entry.
    const std::uint32_t key =
        clear ? 0x1000000u : std::uint32_t{colour.Red} << 16 | colour.Green << 8 | colour.Blue;
    auto found = index_of.find(key);
    if (found == index_of.end()) {
      // Checked when a new colour turns up, so 256 entries pass and a 257th fails. The shared
      // transparent entry takes one of them.
      if (out->palette.size() == 256) return false;
      found = index_of.emplace(key, static_cast<int>(out->palette.size())).first;
      out->palette.push_back(colour);
      if (clear) out->transparent = found->second;
    }
    out->indices.push_back(static_cast<GifPixelType>(found->second));
  }
  return true;
}

}  // namespace

std::string EncodeGif(const Raster& raster) {
  return EncodeGifFrame(raster, raster.width, raster.height, 0, 0, false);
}

std::string EncodeGifFrame(const Raster& raster, int screen_width, int screen_height, int left,
                           int top, bool interlaced) {
  // GIF stores screen sizes in 16 bits, and the frame must lie wholly inside the screen.
  if (!IsWhole(raster) || raster.channels > 4 || screen_width > 0xFFFF || screen_height > 0xFFFF ||
      left < 0 || top < 0 || left + raster.width > screen_width ||
      top + raster.height > screen_height)
    return {};
  Indexed indexed;
  if (!IndexColours(raster, &indexed)) return {};
  // Palette sizes are powers of two, at least 2: five colours need 3 bits, and the palette is
  // padded to 8 entries that no pixel uses.
  int bits = 1;
  while ((1u << bits) < indexed.palette.size()) ++bits;
  indexed.palette.resize(std::size_t{1} << bits);
  const std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
      GifMakeMapObject(1 << bits, indexed.palette.data()), GifFreeMapObject);
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendTo, &error);
  if (gif == nullptr || !map) {
    if (gif != nullptr) EGifCloseFile(gif, &error);
    return {};
  }
  // Selects GIF89a, the version that defines the graphics control block used for transparency.
  EGifSetGifVersion(gif, true);
  bool written = EGifPutScreenDesc(gif, screen_width, screen_height, bits, 0, map.get()) == GIF_OK;
  // The control block applies to the image that follows, so it must go out before the image
  // descriptor.
  if (written && indexed.transparent >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = indexed.transparent;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
  }
  written = written && EGifPutImageDesc(gif, left, top, raster.width, raster.height, interlaced,
                                        nullptr) == GIF_OK;
  // Interlaced rows go in four passes: every 8th from 0, every 8th from 4,
  // every 4th from 2, every 2nd from 1.
  const int starts[] = {0, 4, 2, 1};
  // With 10 rows the passes write 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  const int steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    const int start = interlaced ? starts[pass] : 0;
    const int step = interlaced ? steps[pass] : 1;
    for (int y = start; written && y < raster.height; y += step) {
      written =
          EGifPutLine(gif, indexed.indices.data() + static_cast<std::size_t>(y) * raster.width,
                      raster.width) == GIF_OK;
    }
  }
  // Closing writes the trailer and frees gif, written or not.
  written = EGifCloseFile(gif, &error) == GIF_OK && written;
  // After a failure bytes may hold part of a file, so it is dropped.
  return written ? bytes : std::string();
}
