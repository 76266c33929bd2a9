#include "pictures/decoders/tiff_pixels.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// No single allocation of the decoder beyond this (strips, tiles, tables).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} << 20;
// Colour and black (CMYK) and alpha.
constexpr std::uint16_t kMaxSamplesPerPixel = 5;
// Strips or tiles: a 2^26-pixel picture of one row a strip has 8192.
constexpr std::uint32_t kMaxPieces = std::uint32_t{1} << 20;
// The pixels of a run of rows read at once, unless one strip holds more.
constexpr std::size_t kRunBytes = std::size_t{4} << 20;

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

struct ImageEnd {
  void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// The rows decoded together: a strip, or a row of tiles.
std::uint32_t RowsPerUnit(TIFF* tiff, std::uint32_t lines) {
  std::uint32_t rows = lines;
  if (TIFFIsTiled(tiff)) {
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
  }
  return std::max<std::uint32_t>(1, std::min(rows, lines));
}

// What a picture needs, so that the work of decoding stays near what the
// pixels call for: at most colour, black and alpha in each pixel, and each
// strip or tile its own stretch of the file (a small file could otherwise
// have every strip decode the same block).
bool WorkIsBounded(TIFF* tiff, std::size_t file_size, std::string* refusal) {
  std::uint16_t samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples > kMaxSamplesPerPixel) {
    *refusal = "a TIFF picture of " + std::to_string(samples) + " samples per pixel";
    return false;
  }
  const std::uint32_t pieces = TIFFNumberOfStrips(tiff);
  // Each piece's offset and size take 4 bytes of the file at least (as
  // SHORT values), but for a single one.
  if (pieces > kMaxPieces || pieces > file_size / 4 + 1) {
    *refusal = "a TIFF directory of more strips or tiles than its file holds";
    return false;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> stretches;
  stretches.reserve(pieces);
  for (std::uint32_t i = 0; i < pieces; ++i) {
    const std::uint64_t size = TIFFGetStrileByteCount(tiff, i);
    if (size > 0) stretches.emplace_back(TIFFGetStrileOffset(tiff, i), size);
  }
  std::sort(stretches.begin(), stretches.end());
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    if (stretches[i].first - stretches[i - 1].first < stretches[i - 1].second) {
      *refusal = "a TIFF file whose strips share their data";
      return false;
    }
  }
  return true;
}

bool Fail(const MemoryFile& file, const char* fallback, std::string* error) {
  *error = file.first_error.empty() ? fallback : file.first_error;
  return false;
}

}  // namespace

bool DecodeTiff(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels,
                std::uint8_t background, const PictureRows& rows, std::string* error) {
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
  std::uint32_t lines = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &lines);
  if (columns == 0 || lines == 0 || static_cast<std::uint64_t>(columns) * lines > max_pixels) {
    return Fail(file, "a TIFF directory of no or too many pixels", error);
  }
  std::string refusal;
  if (!WorkIsBounded(tiff.get(), bytes.size(), &refusal)) return Fail(file, refusal.c_str(), error);
  // The rows are read as stored and turned with the other kinds' pictures:
  // libtiff's own reading would only flip them.
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
  TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  char message[1024] = "";
  TIFFRGBAImage image;
  if (TIFFRGBAImageOK(tiff.get(), message) != 1 ||
      TIFFRGBAImageBegin(&image, tiff.get(), 1, message) != 1) {
    // As libtiff's whole-picture reading reports it.
    TIFFErrorExtR(tiff.get(), TIFFFileName(tiff.get()), "%s", message);
    return Fail(file, "a broken or truncated TIFF file", error);
  }
  std::unique_ptr<TIFFRGBAImage, ImageEnd> image_end(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;
  const StoredSquare square =
      rows.start(static_cast<int>(columns), static_cast<int>(lines), orientation);

  // The square's rows in runs of whole strips (or tiles), so that no strip is
  // decoded twice, and of no more than a few megabytes when strips allow.
  // Whole rows: libtiff places the samples of a run that starts past the
  // first column wrongly unless they are 8-bit and contiguous.
  const std::uint32_t unit = RowsPerUnit(tiff.get(), lines);
  const std::uint32_t width = columns;
  const std::uint32_t budget_rows =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kRunBytes / (4 * std::size_t{width})));
  const std::uint32_t run = unit >= budget_rows ? unit : unit * (budget_rows / unit);
  const std::uint32_t end = static_cast<std::uint32_t>(square.top + square.side);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(run) * width);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);
  for (std::uint32_t first = static_cast<std::uint32_t>(square.top) / unit * unit; first < end;
       first += run) {
    const std::uint32_t count = std::min(run, lines - first);
    image.row_offset = static_cast<int>(first);
    if (TIFFRGBAImageGet(&image, raster.data(), width, count) != 1) {
      return Fail(file, "a broken or truncated TIFF file", error);
    }
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::uint32_t y = first + r;
      if (y < static_cast<std::uint32_t>(square.top) || y >= end) continue;
      const std::uint32_t* line = raster.data() + static_cast<std::size_t>(r) * width +
                                  static_cast<std::size_t>(square.left);
      for (std::size_t x = 0; x < static_cast<std::size_t>(square.side); ++x) {
        // The raster holds colour premultiplied by alpha: the background adds
        // its share.
        const std::uint32_t abgr = line[x];
        const unsigned alpha = TIFFGetA(abgr);
        const unsigned under = (background * (255 - alpha) + 127) / 255;
        std::uint8_t* out = bgr.data() + 3 * x;
        out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(abgr) + under));
        out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(abgr) + under));
        out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(abgr) + under));
      }
      rows.row(static_cast<int>(y), bgr.data());
    }
  }
  return true;
}
