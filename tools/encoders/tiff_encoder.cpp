#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/encoders/encoders.h"

namespace {

// The file libtiff writes, in memory: it seeks back to fill in offsets.
struct MemoryFile {
  std::string bytes;
  std::size_t at = 0;
};

MemoryFile& FileOf(thandle_t handle) {
  return *static_cast<MemoryFile*>(handle);
}

tmsize_t Read(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = FileOf(handle);
  const std::size_t count = std::min(static_cast<std::size_t>(size),
                                     file.bytes.size() - std::min(file.at, file.bytes.size()));
  if (count > 0) std::memcpy(data, file.bytes.data() + file.at, count);
  file.at += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t Write(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = FileOf(handle);
  const std::size_t count = static_cast<std::size_t>(size);
  if (file.at + count > file.bytes.size()) file.bytes.resize(file.at + count);
  std::memcpy(file.bytes.data() + file.at, data, count);
  file.at += count;
  return size;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = FileOf(handle);
  const std::size_t base = whence == SEEK_CUR   ? file.at
                           : whence == SEEK_END ? file.bytes.size()
                                                : 0;
  file.at = base + static_cast<std::size_t>(offset);
  return file.at;
}

int Close(thandle_t) {
  return 0;
}

toff_t Size(thandle_t handle) {
  return FileOf(handle).bytes.size();
}

int Map(thandle_t, void**, toff_t*) {
  return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

}  // namespace

std::string EncodeTiff(const Raster& raster, bool separate_planes) {
  if (!IsWhole(raster) || raster.channels == 2 || raster.channels > 4) return {};
  MemoryFile file;
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
      TIFFClientOpen("memory", "w", &file, Read, Write, Seek, Close, Size, Map, Unmap), TIFFClose);
  if (!tiff) return {};
  TIFF* t = tiff.get();
  const bool colour = raster.channels >= 3;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raster.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(raster.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, raster.channels);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG,
               separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  if (raster.orientation != 1) {
    TIFFSetField(t, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(raster.orientation));
  }
  if (raster.channels == 4) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  const std::size_t row_size = static_cast<std::size_t>(raster.width) * raster.channels;
  // libtiff's predictor works on the row in place. Separate planes: each
  // channel's rows in turn.
  const int planes = separate_planes ? raster.channels : 1;
  const std::size_t plane_row = separate_planes ? raster.width : row_size;
  std::vector<std::uint8_t> row(plane_row);
  for (int plane = 0; plane < planes; ++plane) {
    for (int y = 0; y < raster.height; ++y) {
      const std::uint8_t* from = raster.samples.data() + y * row_size;
      if (separate_planes) {
        for (int x = 0; x < raster.width; ++x) row[x] = from[x * raster.channels + plane];
      } else {
        std::memcpy(row.data(), from, row_size);
      }
      if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y),
                            static_cast<std::uint16_t>(plane)) != 1)
        return {};
    }
  }
  if (TIFFFlush(t) != 1) return {};
  tiff.reset();
  return file.bytes;
}
