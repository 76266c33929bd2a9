/*
 * Decodes the first frame of a GIF onto a screen-sized background and hands over the rows of the
 * square that rows.start chooses. FindFirstFrame moves the giflib handle through the records to
 * the first image descriptor, and the frame's lines must be read right after it, in file order.
 * Interlaced frames are collected whole before any row is given, others go through one line
 * buffer. GifBytesHeldWhole walks to the same descriptor on its own handle to tell how much the
 * interlaced case will hold.
 */
#include "pictures/decoders/gif_first_frame.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace {

// giflib's read callback. UserData is the ByteCursor given to DGifOpen. A negative count is read
// as 0, since the cast to size_t would make it huge.
int ReadFromSource(GifFileType* gif, GifByteType* out, int count) {
  auto* input = static_cast<ByteCursor*>(gif->UserData);
  return static_cast<int>(input->Read(out, static_cast<std::size_t>(count < 0 ? 0 : count)));
}

// Lets a unique_ptr close the handle on every way out; when DGifOpen returned null there is
// nothing to close and this is not called.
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
  // block[0] is the length of the data that begins at block + 1. Each further control extension
  // before the frame overwrites *transparent, so the last one counts.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      *transparent = control.TransparentColor;
    }
  }
  // The remaining sub-blocks must be read to the end, or the next record type would be taken from
  // the middle of the extension.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Reads up to the first frame's descriptor (gif->Image), noting the
// transparent colour that applies to it. Empty, or why the file is refused.
std::string FindFirstFrame(GifFileType* gif, int* transparent) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return "a broken GIF file";
    if (record == TERMINATE_RECORD_TYPE) return "a GIF file without a frame";
    if (record == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif, transparent)) return "a broken GIF file";
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) return "a broken GIF file";
    return "";
  }
}

}  // namespace

// One byte a pixel for an interlaced first frame, so 640 x 480 gives 307200. It is 0 for a frame
// in plain order and for a file refused on the way to its first frame. No line is decoded.
std::uint64_t GifBytesHeldWhole(const ByteSource& bytes) {
  ByteCursor input(bytes);
  int open_error = 0;
  const GifHandle gif(DGifOpen(&input, ReadFromSource, &open_error));
  int transparent = NO_TRANSPARENT_COLOR;
  if (!gif || !FindFirstFrame(gif.get(), &transparent).empty() || !gif->Image.Interlace) return 0;
  return static_cast<std::uint64_t>(std::max(gif->Image.Width, 0)) *
         static_cast<std::uint64_t>(std::max(gif->Image.Height, 0));
}

bool DecodeGifFirstFrame(const ByteSource& bytes, std::uint64_t max_pixels, std::uint8_t background,
                         const PictureRows& rows, std::string* error) {
  // Declared before the handle, so it is destroyed after it: the handle keeps a pointer to this
  // cursor.
  ByteCursor input(bytes);
  int open_error = 0;
  const GifHandle gif(DGifOpen(&input, ReadFromSource, &open_error));
  if (!gif) return Fail("not a readable GIF file", error);
  const int screen_width = gif->SWidth;
  const int screen_height = gif->SHeight;
  if (screen_width < 1 || screen_height < 1) return Fail("a GIF screen of no pixels", error);
  // Multiplied in 64 bits: a screen of 65535 x 65535 has 4294836225 pixels, which an int cannot
  // hold.
  if (static_cast<std::uint64_t>(screen_width) * static_cast<std::uint64_t>(screen_height) >
      max_pixels) {
    return Fail("too many pixels", error);
  }

  int transparent = NO_TRANSPARENT_COLOR;
  const std::string refusal = FindFirstFrame(gif.get(), &transparent);
  if (!refusal.empty()) return Fail(refusal, error);

  const GifImageDesc& frame = gif->Image;
  // The frame's own colour table goes before the one of the whole file.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  // The frame is measured apart from the screen, because its size is declared separately and sets
  // how large the buffers below become.
  if (colours == nullptr || frame.Width < 1 || frame.Height < 1 ||
      static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) >
          max_pixels) {
    return Fail("a GIF frame without colours or of no or too many pixels", error);
  }
  // Comes after all the header checks, so a file refused by them never starts a picture. A broken
  // line further down still fails after some rows may have been given.
  const StoredSquare square = rows.start(screen_width, screen_height, 1);
  // A row of the screen's square: the background, the frame's pixels over it.
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  // Builds one row of the square; a null line gives plain background.
  auto give = [&](int screen_row, const GifPixelType* line) {
    std::fill(bgr.begin(), bgr.end(), background);
    const long row = static_cast<long>(screen_row) - frame.Top;
    if (line != nullptr && row >= 0 && row < frame.Height) {
      for (int x = 0; x < square.side; ++x) {
        // From square to screen to frame: with square.left 5 and frame.Left 8, x = 0 gives column
        // -3, outside the frame, and x = 3 gives column 0.
        const long column = static_cast<long>(square.left) + x - frame.Left;
        if (column < 0 || column >= frame.Width) continue;
        const int index = line[column];
        // Transparent pixels and indices beyond the colour table keep the background.
        // NO_TRANSPARENT_COLOR is negative, so it equals no index.
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType colour = colours->Colors[index];
        std::uint8_t* pixel = bgr.data() + 3 * static_cast<std::size_t>(x);
        pixel[0] = colour.Blue;
        pixel[1] = colour.Green;
        pixel[2] = colour.Red;
      }
    }
    rows.row(screen_row, bgr.data());
  };
  auto in_square = [&](long screen_row) {
    return screen_row >= square.top && screen_row < square.top + square.side;
  };
  std::vector<bool> given(static_cast<std::size_t>(square.side), false);
  const std::size_t frame_width = static_cast<std::size_t>(frame.Width);
  if (frame.Interlace) {
    // Four passes over every 8th, 8th, 4th and 2nd row: the frame's indices
    // are held whole, one byte a pixel, until the last.
    std::vector<GifPixelType> indices(frame_width * static_cast<std::size_t>(frame.Height));
    static const int kStarts[] = {0, 4, 2, 1};
    static const int kSteps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      // The file's next line belongs to this row. With 10 rows the passes fill 0 and 8, then 4,
      // then 2 and 6, then 1, 3, 5, 7 and 9: each row once.
      for (int row = kStarts[pass]; row < frame.Height; row += kSteps[pass]) {
        if (DGifGetLine(gif.get(), indices.data() + static_cast<std::size_t>(row) * frame_width,
                        frame.Width) != GIF_OK) {
          return Fail("a broken or truncated GIF file", error);
        }
      }
    }
    for (int y = square.top; y < square.top + square.side; ++y) {
      const long row = static_cast<long>(y) - frame.Top;
      give(y, row >= 0 && row < frame.Height
                  ? indices.data() + static_cast<std::size_t>(row) * frame_width
                  : nullptr);
    }
    return true;
  }
  // Rows in order: one held at a time.
  std::vector<GifPixelType> line(frame_width);
  // Lines outside the square are decoded too, as giflib can only read them in sequence.
  for (int row = 0; row < frame.Height; ++row) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) {
      return Fail("a broken or truncated GIF file", error);
    }
    const long screen_row = static_cast<long>(frame.Top) + row;
    if (!in_square(screen_row)) continue;
    give(static_cast<int>(screen_row), line.data());
    given[static_cast<std::size_t>(screen_row - square.top)] = true;
  }
  // The square's rows the frame does not reach.
  for (int y = square.top; y < square.top + square.side; ++y) {
    // These come after the frame's rows: with a frame over rows 3 to 5 of a square of 10 at the
    // top, the order is 3, 4, 5, 0, 1, 2, 6 and on.
    if (!given[static_cast<std::size_t>(y - square.top)]) give(y, nullptr);
  }
  return true;
}
