#include "pictures/decoders/gif_first_frame.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct MemoryInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t left = input->bytes->size() - input->offset;
  const std::size_t taken = std::min(left, static_cast<std::size_t>(count < 0 ? 0 : count));
  std::memcpy(out, input->bytes->data() + input->offset, taken);
  input->offset += taken;
  return static_cast<int>(taken);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

bool Fail(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

// Skips an extension block, noting the transparent colour of a graphic
// control extension (the one before the first frame applies to it).
bool ReadExtension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      *transparent = control.TransparentColor;
    }
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool DecodeGifFirstFrame(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels,
                         std::uint8_t background, int* width, int* height,
                         std::vector<std::uint8_t>* bgr, std::string* error) {
  MemoryInput input{&bytes, 0};
  int open_error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadFromMemory, &open_error));
  if (!gif) return Fail("not a readable GIF file", error);
  const int screen_width = gif->SWidth;
  const int screen_height = gif->SHeight;
  if (screen_width < 1 || screen_height < 1) return Fail("a GIF screen of no pixels", error);
  if (static_cast<std::uint64_t>(screen_width) * static_cast<std::uint64_t>(screen_height) >
      max_pixels) {
    return Fail("too many pixels", error);
  }

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return Fail("a broken GIF file", error);
    if (record == TERMINATE_RECORD_TYPE) return Fail("a GIF file without a frame", error);
    if (record == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), &transparent)) return Fail("a broken GIF file", error);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return Fail("a broken GIF file", error);
    break;
  }

  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || frame.Width < 1 || frame.Height < 1 ||
      static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) >
          max_pixels) {
    return Fail("a GIF frame without colours or of no or too many pixels", error);
  }
  std::vector<GifPixelType> indices(static_cast<std::size_t>(frame.Width) *
                                    static_cast<std::size_t>(frame.Height));
  // Interlaced frames come in four passes over every 8th, 8th, 4th and 2nd row.
  static const int kStarts[] = {0, 4, 2, 1};
  static const int kSteps[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kStarts[pass] : 0;
    const int step = frame.Interlace ? kSteps[pass] : 1;
    for (int row = start; row < frame.Height; row += step) {
      GifPixelType* line =
          indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.Width);
      if (DGifGetLine(gif.get(), line, frame.Width) != GIF_OK) {
        return Fail("a broken or truncated GIF file", error);
      }
    }
  }

  bgr->assign(static_cast<std::size_t>(screen_width) * static_cast<std::size_t>(screen_height) * 3,
              background);
  for (int row = 0; row < frame.Height; ++row) {
    const long screen_row = static_cast<long>(frame.Top) + row;
    if (screen_row < 0 || screen_row >= screen_height) continue;
    for (int column = 0; column < frame.Width; ++column) {
      const long screen_column = static_cast<long>(frame.Left) + column;
      if (screen_column < 0 || screen_column >= screen_width) continue;
      const int index =
          indices[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.Width) +
                  static_cast<std::size_t>(column)];
      if (index == transparent || index >= colours->ColorCount) continue;
      const GifColorType colour = colours->Colors[index];
      std::uint8_t* pixel = bgr->data() + (static_cast<std::size_t>(screen_row) *
                                               static_cast<std::size_t>(screen_width) +
                                           static_cast<std::size_t>(screen_column)) *
                                              3;
      pixel[0] = colour.Blue;
      pixel[1] = colour.Green;
      pixel[2] = colour.Red;
    }
  }
  *width = screen_width;
  *height = screen_height;
  return true;
}
