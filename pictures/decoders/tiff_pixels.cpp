#include "pictures/decoders/tiff_pixels.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// No single allocation of the decoder beyond this (strips, tiles, tables).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} << 20;

struct MemoryFile {
  const std::vector<std::uint8_t>* bytes;
  toff_t offset;
  std::string first_error;
};

tmsize_t ReadMemory(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  const toff_t size = file->bytes->size();
  if (count <= 0 || file->offset >= size) return 0;
  const toff_t taken = std::min<toff_t>(static_cast<toff_t>(count), size - file->offset);
  std::memcpy(out, file->bytes->data() + file->offset, taken);
  file->offset += taken;
  return static_cast<tmsize_t>(taken);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  const toff_t base = whence == SEEK_CUR   ? file->offset
                      : whence == SEEK_END ? file->bytes->size()
                                           : 0;
  // Offsets are unsigned: a step back arrives as a huge value and wraps.
  file->offset = base + offset;
  return file->offset;
}

int CloseMemory(thandle_t) {
  return 0;
}

toff_t SizeOfMemory(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->bytes->size();
}

int MapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

int KeepFirstError(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* file = static_cast<MemoryFile*>(user_data);
  if (file->first_error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    file->first_error = std::string(module != nullptr ? module : "TIFF") + ": " + text;
  }
  return 1;  // handled: the global handlers print nothing
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool Fail(const MemoryFile& file, const char* fallback, std::string* error) {
  *error = file.first_error.empty() ? fallback : file.first_error;
  return false;
}

}  // namespace

bool DecodeTiff(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels,
                std::uint8_t background, int* width, int* height, int* orientation,
                std::vector<std::uint8_t>* bgr, std::string* error) {
  MemoryFile file{&bytes, 0, ""};
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return Fail(file, "not enough memory", error);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, &file);
  std::unique_ptr<TIFF, TiffClose> tiff(
      TIFFClientOpenExt("picture", "rm", &file, ReadMemory, WriteNothing, SeekMemory, CloseMemory,
                        SizeOfMemory, MapNothing, UnmapNothing, options.get()));
  if (!tiff) return Fail(file, "not a readable TIFF file", error);
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &rows);
  if (columns == 0 || rows == 0 || static_cast<std::uint64_t>(columns) * rows > max_pixels) {
    return Fail(file, "a TIFF directory of no or too many pixels", error);
  }
  // The rows are read as stored and turned with the other kinds' pictures:
  // libtiff's own reading would only flip them.
  std::uint16_t stored_orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &stored_orientation);
  TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  const std::size_t pixels = static_cast<std::size_t>(columns) * rows;
  std::vector<std::uint32_t> raster(pixels);
  if (TIFFReadRGBAImageOriented(tiff.get(), columns, rows, raster.data(), ORIENTATION_TOPLEFT, 1) !=
      1) {
    return Fail(file, "a broken or truncated TIFF file", error);
  }
  bgr->resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    // The raster holds colour premultiplied by alpha: the background adds its
    // share.
    const std::uint32_t abgr = raster[i];
    const unsigned alpha = TIFFGetA(abgr);
    const unsigned under = (background * (255 - alpha) + 127) / 255;
    std::uint8_t* out = bgr->data() + 3 * i;
    out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(abgr) + under));
    out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(abgr) + under));
    out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(abgr) + under));
  }
  *orientation = stored_orientation;
  *width = static_cast<int>(columns);
  *height = static_cast<int>(rows);
  return true;
}
