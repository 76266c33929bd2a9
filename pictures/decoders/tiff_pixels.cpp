#include "pictures/decoders/tiff_pixels.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "pictures/bounds/jpeg_scans.h"
#include "pictures/bounds/sample_bytes.h"

namespace {

// No single allocation of the decoder beyond this (strips, tiles, tables).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} << 20;
// Colour and black (CMYK) and alpha.
constexpr std::uint16_t kMaxSamplesPerPixel = 5;
// Strips or tiles: a 2^26-pixel picture of one row a strip has 8192.
constexpr std::uint32_t kMaxPieces = std::uint32_t{1} << 20;
// Colour, black (as libtiff reads CMYK in planes) and alpha planes.
constexpr int kMaxPlanesRead = 4;

// One handle's place in the file.
struct SourceFile {
  explicit SourceFile(const ByteSource& source) : bytes(source), cursor(source) {}
  const ByteSource& bytes;
  ByteCursor cursor;
};

tmsize_t ReadSource(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<SourceFile*>(handle);
  if (count <= 0) return 0;
  return static_cast<tmsize_t>(file->cursor.Read(out, static_cast<std::size_t>(count)));
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t SeekSource(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<SourceFile*>(handle);
  const toff_t base = whence == SEEK_CUR   ? file->cursor.offset()
                      : whence == SEEK_END ? file->bytes.size()
                                           : 0;
  // Offsets are unsigned: a step back arrives as a huge value and wraps.
  file->cursor.Seek(base + offset);
  return file->cursor.offset();
}

int CloseSource(thandle_t) {
  return 0;
}

toff_t SizeOfSource(thandle_t handle) {
  return static_cast<SourceFile*>(handle)->bytes.size();
}

int MapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// The first message of any handle on the file.
int KeepFirstError(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* first_error = static_cast<std::string*>(user_data);
  if (first_error->empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    *first_error = std::string(module != nullptr ? module : "TIFF") + ": " + text;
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

using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

TiffHandle OpenTiff(SourceFile* file, TIFFOpenOptions* options) {
  return TiffHandle(TIFFClientOpenExt("picture", "rm", file, ReadSource, WriteNothing, SeekSource,
                                      CloseSource, SizeOfSource, MapNothing, UnmapNothing,
                                      options));
}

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

// For a picture compressed with JPEG, visit(work) for the JPEG stream of
// each strip or tile in the file, until visit gives false; false then.
template <typename Visit>
bool ForEachJpegPiece(TIFF* tiff, const ByteSource& bytes, const Visit& visit) {
  const std::uint64_t file_size = bytes.size();
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (compression != COMPRESSION_JPEG) return true;
  const std::uint32_t pieces = TIFFNumberOfStrips(tiff);
  for (std::uint32_t i = 0; i < pieces; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
    const std::uint64_t size = TIFFGetStrileByteCount(tiff, i);
    if (offset >= file_size || size == 0) continue;
    const std::size_t held =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, file_size - offset));
    if (bytes.held() != nullptr) {
      if (!visit(CountJpegScans(bytes.held()->data() + offset, held))) return false;
      continue;
    }
    // From the file, a piece at a time (libtiff reads it whole to decode).
    std::vector<std::uint8_t> piece(held);
    piece.resize(bytes.Read(offset, held, piece.data()));
    if (!visit(CountJpegScans(piece))) return false;
  }
  return true;
}

// What a picture needs, so that the work of decoding stays near what the
// pixels call for: at most colour, black and alpha in each pixel, and each
// strip or tile its own stretch of the file (a small file could otherwise
// have every strip decode the same block).
bool WorkIsBounded(TIFF* tiff, const ByteSource& bytes, std::string* refusal) {
  const std::uint64_t file_size = bytes.size();
  std::uint16_t samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples > kMaxSamplesPerPixel) {
    *refusal = "a TIFF picture of " + std::to_string(samples) + " samples per pixel";
    return false;
  }
  std::uint16_t bits = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  std::uint32_t columns = 0;
  std::uint32_t lines = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &lines);
  const std::uint64_t row_bits = std::uint64_t{columns} * samples * bits;
  *refusal = SampleBytesRefusal("TIFF", (row_bits + 7) / 8 * lines, file_size);
  if (!refusal->empty()) return false;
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
  // Each strip or tile of JPEG is a JPEG stream of its own, held to the
  // limits of a JPEG file's scans.
  return ForEachJpegPiece(tiff, bytes, [refusal](const JpegScanWork& work) {
    std::string scans = JpegScanRefusal(work);
    if (scans.empty() && work.scans > kMaxJpegScans) {
      scans = "a JPEG stream of " + std::to_string(work.scans) + " scans";
    }
    if (scans.empty()) return true;
    *refusal = "a TIFF strip or tile that is " + scans;
    return false;
  });
}

bool Fail(const std::string& first_error, const char* fallback, std::string* error) {
  *error = first_error.empty() ? fallback : first_error;
  return false;
}

// Whether libtiff reads the rows one at a time: in strips, and neither JPEG
// (whose colour is converted while decoding) nor subsampled YCbCr (whose
// scanline is a row of blocks).
bool ReadsScanlines(TIFF* tiff) {
  if (TIFFIsTiled(tiff)) return false;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) return false;
  std::uint16_t photometric = 0;
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
      photometric == PHOTOMETRIC_YCBCR) {
    std::uint16_t across = 1;
    std::uint16_t down = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    return across == 1 && down == 1;
  }
  return true;
}

// How the picture's rows are read: in runs of whole strips (or tiles), so
// that no strip is decoded twice, and of no more than run_bytes when strips
// allow. Whole rows: libtiff places the samples of a run that starts past
// the first column wrongly unless they are 8-bit and contiguous.
struct Runs {
  std::uint32_t unit = 1;  // the rows decoded together
  std::uint32_t rows = 1;  // the rows of a run
  // A strip beyond the budget is read a row at a time, converted by the
  // same routine libtiff's reading of a run would use.
  bool by_row = false;
};

Runs PlanRuns(TIFF* tiff, std::uint32_t columns, std::uint32_t lines, std::size_t run_bytes) {
  Runs runs;
  runs.unit = RowsPerUnit(tiff, lines);
  const std::uint32_t budget_rows = std::max<std::uint32_t>(
      1, static_cast<std::uint32_t>(run_bytes / (4 * std::size_t{columns})));
  runs.by_row = runs.unit > budget_rows && ReadsScanlines(tiff);
  runs.rows = runs.by_row                ? 1
              : runs.unit >= budget_rows ? runs.unit
                                         : std::min(lines, runs.unit * (budget_rows / runs.unit));
  return runs;
}

// The sample planes libtiff's conversion takes, as it reads them for a
// picture in planes: one or three of colour, then alpha (or black) when it
// uses one; a single one for contiguous samples.
int PlanesRead(const TIFFRGBAImage& image) {
  if (image.isContig) return 1;
  const bool one_colour = image.photometric == PHOTOMETRIC_MINISWHITE ||
                          image.photometric == PHOTOMETRIC_MINISBLACK ||
                          image.photometric == PHOTOMETRIC_PALETTE;
  return (one_colour ? 1 : 3) + (image.alpha != 0 ? 1 : 0);
}

}  // namespace

bool DecodeTiff(const ByteSource& bytes, std::uint64_t max_pixels, std::size_t run_bytes,
                std::uint8_t background, const PictureRows& rows, std::string* error) {
  std::string first_error;
  SourceFile file(bytes);
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return Fail(first_error, "not enough memory", error);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &first_error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
  TiffHandle tiff = OpenTiff(&file, options.get());
  if (!tiff) return Fail(first_error, "not a readable TIFF file", error);
  std::uint32_t columns = 0;
  std::uint32_t lines = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &lines);
  if (columns == 0 || lines == 0 || static_cast<std::uint64_t>(columns) * lines > max_pixels) {
    return Fail(first_error, "a TIFF directory of no or too many pixels", error);
  }
  std::string refusal;
  if (!WorkIsBounded(tiff.get(), bytes, &refusal)) {
    return Fail(first_error, refusal.c_str(), error);
  }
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
    return Fail(first_error, "a broken or truncated TIFF file", error);
  }
  std::unique_ptr<TIFFRGBAImage, ImageEnd> image_end(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;
  const StoredSquare square =
      rows.start(static_cast<int>(columns), static_cast<int>(lines), orientation);

  const Runs runs = PlanRuns(tiff.get(), columns, lines, run_bytes);
  const std::uint32_t unit = runs.unit;
  const std::uint32_t width = columns;
  const bool by_row = runs.by_row;
  const std::uint32_t run = runs.rows;
  const std::uint32_t begin = static_cast<std::uint32_t>(square.top) / unit * unit;
  const std::uint32_t end = static_cast<std::uint32_t>(square.top + square.side);
  // Every row of the strips the square touches, as when they are read whole.
  const std::uint32_t last = by_row ? std::min(lines, (end + unit - 1) / unit * unit) : end;
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(run) * width);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(square.side) * 3);

  // Each plane read on its own handle, so that moving between the planes'
  // strips never starts one over.
  const int planes = by_row ? PlanesRead(image) : 0;
  const tmsize_t scanline = by_row ? TIFFScanlineSize(tiff.get()) : 0;
  if (by_row && scanline <= 0) return Fail(first_error, "a broken or truncated TIFF file", error);
  std::vector<std::uint8_t> lines_read(static_cast<std::size_t>(scanline) *
                                       static_cast<std::size_t>(planes));
  std::unique_ptr<SourceFile> plane_files[kMaxPlanesRead];
  TiffHandle plane_handles[kMaxPlanesRead];
  TIFF* plane_tiffs[kMaxPlanesRead] = {tiff.get()};
  for (int p = 1; p < planes; ++p) {
    plane_files[p] = std::make_unique<SourceFile>(bytes);
    plane_handles[p] = OpenTiff(plane_files[p].get(), options.get());
    if (!plane_handles[p]) return Fail(first_error, "not a readable TIFF file", error);
    plane_tiffs[p] = plane_handles[p].get();
  }
  auto read_run = [&](std::uint32_t first, std::uint32_t count) {
    if (!by_row) {
      image.row_offset = static_cast<int>(first);
      return TIFFRGBAImageGet(&image, raster.data(), width, count) == 1;
    }
    std::uint8_t* plane[kMaxPlanesRead] = {};
    for (int p = 0; p < planes; ++p) {
      plane[p] = lines_read.data() + static_cast<std::size_t>(p) * scanline;
      if (TIFFReadScanline(plane_tiffs[p], plane[p], first, static_cast<std::uint16_t>(p)) != 1) {
        return false;
      }
    }
    if (image.isContig) {
      image.put.contig(&image, raster.data(), 0, 0, width, 1, 0, 0, plane[0]);
    } else {
      // One colour plane stands for all three.
      std::uint8_t* const green = planes >= 3 ? plane[1] : plane[0];
      std::uint8_t* const blue = planes >= 3 ? plane[2] : plane[0];
      std::uint8_t* const alpha = image.alpha != 0 ? plane[planes - 1] : nullptr;
      image.put.separate(&image, raster.data(), 0, 0, width, 1, 0, 0, plane[0], green, blue, alpha);
    }
    return true;
  };
  for (std::uint32_t first = begin; first < last; first += run) {
    const std::uint32_t count = std::min(run, lines - first);
    if (!read_run(first, count)) {
      return Fail(first_error, "a broken or truncated TIFF file", error);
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

std::uint64_t TiffBytesHeldWhole(const ByteSource& bytes, std::size_t run_bytes) {
  std::string first_error;
  SourceFile file(bytes);
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return 0;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &first_error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
  const TiffHandle tiff = OpenTiff(&file, options.get());
  if (!tiff) return 0;
  std::uint32_t columns = 0;
  std::uint32_t lines = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &columns);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &lines);
  if (columns == 0 || lines == 0) return 0;
  std::uint16_t samples = 1;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
  const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
  const Runs runs = PlanRuns(tiff.get(), columns, lines, run_bytes);
  // The run's raster of 4 bytes a pixel and the decoded samples of a strip
  // or tile (a row of them, read a row at a time) for each plane.
  std::uint64_t held = std::uint64_t{runs.rows} * columns * 4;
  const std::uint64_t piece = runs.by_row               ? TIFFScanlineSize64(tiff.get())
                              : TIFFIsTiled(tiff.get()) ? TIFFTileSize64(tiff.get())
                                                        : TIFFStripSize64(tiff.get());
  held += piece * planes;
  // libtiff's WebP and LERC codecs decode a whole strip or tile into a
  // buffer of their own, up to 4 bytes a pixel, even when it is read a row
  // at a time.
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_WEBP || compression == COMPRESSION_LERC) {
    std::uint32_t piece_width = columns;
    if (TIFFIsTiled(tiff.get())) TIFFGetField(tiff.get(), TIFFTAG_TILEWIDTH, &piece_width);
    held += std::uint64_t{runs.unit} * piece_width * 4 * planes;
  }
  // libtiff reads a piece's compressed bytes whole, and libjpeg keeps the
  // coefficients of a stream of several scans, 2 bytes each.
  std::uint64_t raw = 0;
  const std::uint32_t pieces = TIFFNumberOfStrips(tiff.get());
  for (std::uint32_t i = 0; i < pieces; ++i) {
    raw = std::max<std::uint64_t>(raw, TIFFGetStrileByteCount(tiff.get(), i));
  }
  std::uint64_t coefficients = 0;
  ForEachJpegPiece(tiff.get(), bytes, [&coefficients](const JpegScanWork& work) {
    if (work.scans > 1) coefficients = std::max(coefficients, work.frame_blocks * 64 * 2);
    return true;
  });
  return held + std::min<std::uint64_t>(raw, bytes.size()) + coefficients;
}
