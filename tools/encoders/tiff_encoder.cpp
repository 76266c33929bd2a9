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

std::string EncodeTiffSamples(const TiffLayout& layout, const std::vector<std::uint8_t>& samples) {
  const int colours = layout.colours == TiffColours::kRgb ? 3 : 1;
  const int channels = colours + (layout.alpha ? 1 : 0);
  const int planes = layout.separate_planes ? channels : 1;
  const int per_row = layout.separate_planes ? 1 : channels;
  if (layout.width <= 0 || layout.height <= 0) return {};
  const std::size_t row_size =
      (static_cast<std::size_t>(layout.width) * per_row * layout.bits_per_sample + 7) / 8;
  if (samples.size() != row_size * layout.height * planes) return {};
  if (layout.colours == TiffColours::kPalette &&
      layout.colour_map.size() != (std::size_t{3} << layout.bits_per_sample)) {
    return {};
  }
  MemoryFile file;
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
      TIFFClientOpen("memory", "w", &file, Read, Write, Seek, Close, Size, Map, Unmap), TIFFClose);
  if (!tiff) return {};
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(layout.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(layout.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bits_per_sample);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
               layout.colours == TiffColours::kRgb       ? PHOTOMETRIC_RGB
               : layout.colours == TiffColours::kPalette ? PHOTOMETRIC_PALETTE
                                                         : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG,
               layout.separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (layout.compression == TiffCompression::kJpeg) {
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
  } else if (layout.compression == TiffCompression::kWebp) {
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_WEBP);
    TIFFSetField(t, TIFFTAG_WEBP_LOSSLESS, 1);
  } else if (layout.compression != TiffCompression::kNone) {
    TIFFSetField(
        t, TIFFTAG_COMPRESSION,
        layout.compression == TiffCompression::kLzw ? COMPRESSION_LZW : COMPRESSION_ADOBE_DEFLATE);
    // The predictor works on whole samples of 8 bits or more.
    if (layout.bits_per_sample >= 8) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
               layout.rows_per_strip > 0 ? static_cast<std::uint32_t>(layout.rows_per_strip)
                                         : TIFFDefaultStripSize(t, 0));
  if (layout.orientation != 1) {
    TIFFSetField(t, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(layout.orientation));
  }
  if (layout.alpha) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (layout.colours == TiffColours::kPalette) {
    const std::size_t entries = std::size_t{1} << layout.bits_per_sample;
    std::vector<std::uint16_t> map = layout.colour_map;
    TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
  }
  // libtiff's predictor works on the row in place.
  std::vector<std::uint8_t> row(row_size);
  for (int plane = 0; plane < planes; ++plane) {
    for (int y = 0; y < layout.height; ++y) {
      const std::size_t at = (static_cast<std::size_t>(plane) * layout.height + y) * row_size;
      std::memcpy(row.data(), samples.data() + at, row_size);
      if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y),
                            static_cast<std::uint16_t>(plane)) != 1)
        return {};
    }
  }
  if (TIFFFlush(t) != 1) return {};
  tiff.reset();
  return file.bytes;
}

std::string EncodeTiff(const Raster& raster, bool separate_planes) {
  if (!IsWhole(raster) || raster.channels == 2 || raster.channels > 4) return {};
  TiffLayout layout;
  layout.width = raster.width;
  layout.height = raster.height;
  layout.colours = raster.channels >= 3 ? TiffColours::kRgb : TiffColours::kGrey;
  layout.alpha = raster.channels == 4;
  layout.separate_planes = separate_planes;
  layout.orientation = raster.orientation;
  if (!separate_planes) return EncodeTiffSamples(layout, raster.samples);
  // Each channel's rows in turn.
  const std::size_t pixels = static_cast<std::size_t>(raster.width) * raster.height;
  std::vector<std::uint8_t> planes(raster.samples.size());
  for (std::size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < raster.channels; ++c) {
      planes[c * pixels + i] = raster.samples[i * raster.channels + c];
    }
  }
  return EncodeTiffSamples(layout, planes);
}

std::string TiffOfJpegStream(int width, int height, const std::string& jpeg) {
  MemoryFile file;
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
      TIFFClientOpen("memory", "w", &file, Read, Write, Seek, Close, Size, Map, Unmap), TIFFClose);
  if (!tiff) return {};
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
  std::string stream = jpeg;
  if (TIFFWriteRawStrip(t, 0, stream.data(), static_cast<tmsize_t>(stream.size())) < 0) return {};
  if (TIFFFlush(t) != 1) return {};
  tiff.reset();
  return file.bytes;
}
