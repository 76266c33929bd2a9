#include "pictures/decoders/jpeg_pixels.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <string>
#include <utility>

#include "pictures/bounds/jpeg_scans.h"

namespace {

struct HandleFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

bool Fail(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

// CMYK as Adobe's programs write it (and libjpeg hands it on): each ink
// stored inverted, so that colour = stored ink * stored black / 255. In
// place, so that a picture is held once: each pixel's 3 bytes land at or
// before its 4.
void CmykToBgr(std::vector<std::uint8_t>* pixels) {
  const std::size_t count = pixels->size() / 4;
  std::uint8_t* data = pixels->data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = data[4 * i], m = data[4 * i + 1], y = data[4 * i + 2];
    const unsigned black = data[4 * i + 3];
    std::uint8_t* out = data + 3 * i;
    out[0] = static_cast<std::uint8_t>((y * black + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * black + 127) / 255);
    out[2] = static_cast<std::uint8_t>((c * black + 127) / 255);
  }
  pixels->resize(count * 3);
}

// The smallest scale that leaves the shorter side at least min_side, or 1/1.
tjscalingfactor ScaleFor(int full_width, int full_height, int min_side) {
  for (int denominator : {8, 4, 2}) {
    const tjscalingfactor candidate{1, denominator};
    if (TJSCALED(std::min(full_width, full_height), candidate) >= min_side) return candidate;
  }
  return tjscalingfactor{1, 1};
}

// A header longer than this is read with the rest of the file.
constexpr std::uint64_t kMaxHeaderBytes = std::uint64_t{16} << 20;
// Read past the first scan's header, for a decoder that reads a few bytes
// beyond a segment whose length is too short before it refuses it.
constexpr std::uint64_t kHeaderMargin = std::uint64_t{64} << 10;

// The first bytes of a file from the file, up to the header of its first
// scan (or its end of image) and a margin: all that libjpeg reads for its
// header. Its markers are walked as libjpeg walks them: bytes other than
// 0xFF skipped, fill bytes and 0xFF 0x00 passed over, a length after each
// marker but SOI, EOI, RSTn and TEM. False when it is longer than
// kMaxHeaderBytes.
bool ReadHeaderBytes(const ByteSource& bytes, std::vector<std::uint8_t>* head) {
  ByteCursor cursor(bytes);
  cursor.Seek(2);
  std::uint8_t byte = 0;
  const auto next = [&cursor, &byte] { return cursor.Read(&byte, 1) == 1; };
  std::uint64_t end = bytes.size();
  while (next()) {
    if (cursor.offset() > kMaxHeaderBytes) return false;
    if (byte != 0xFF) continue;
    bool more = next();
    while (more && byte == 0xFF) more = next();
    if (!more) break;
    const std::uint8_t marker = byte;
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      continue;
    }
    if (marker == 0xD9) {
      end = cursor.offset();
      break;
    }
    std::uint8_t length[2];
    if (cursor.Read(length, 2) != 2) break;
    const std::uint64_t at = cursor.offset() - 2;
    cursor.Seek(at + (std::uint64_t{length[0]} << 8 | length[1]));
    if (marker == 0xDA) {
      end = cursor.offset();
      break;
    }
  }
  end = std::min(bytes.size(), end + kHeaderMargin);
  if (end > kMaxHeaderBytes) return false;
  head->resize(static_cast<std::size_t>(end));
  head->resize(bytes.Read(0, head->size(), head->data()));
  return true;
}

// The sides and colour space TurboJPEG reads in a file's header, from the
// bytes held or the first bytes of a file. False for a header it refuses.
bool ReadHeader(void* handle, const ByteSource& bytes, int* width, int* height, int* colour_space) {
  std::vector<std::uint8_t> head;
  const std::vector<std::uint8_t>* header = bytes.held();
  if (header == nullptr) {
    if (!ReadHeaderBytes(bytes, &head)) bytes.ReadAll(&head);
    header = &head;
  }
  int subsampling = 0;
  return tjDecompressHeader3(handle, const_cast<unsigned char*>(header->data()),
                             static_cast<unsigned long>(header->size()), width, height,
                             &subsampling, colour_space) == 0 &&
         *width >= 1 && *height >= 1;
}

// libjpeg stopped as TurboJPEG stops it with TJFLAG_STOPONWARNING and
// TJFLAG_LIMITSCANS: at an error or the first warning, with its message,
// or at a scan past kMaxJpegScans.
struct Stop {
  jpeg_error_mgr manager;  // first: libjpeg hands it back as info->err
  std::jmp_buf jump;
  void (*emit)(j_common_ptr, int);
  char message[JMSG_LENGTH_MAX];
};

void KeepMessage(j_common_ptr info) {
  (*info->err->format_message)(info, reinterpret_cast<Stop*>(info->err)->message);
}

void StopAtError(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<Stop*>(info->err)->jump, 1);
}

void StopAtWarning(j_common_ptr info, int level) {
  auto* stop = reinterpret_cast<Stop*>(info->err);
  stop->emit(info, level);
  if (level < 0) std::longjmp(stop->jump, 1);
}

void LimitScans(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
    auto* stop = reinterpret_cast<Stop*>(info->err);
    std::snprintf(stop->message, sizeof stop->message, "%s",
                  "Progressive JPEG image has more than 500 scans");
    std::longjmp(stop->jump, 1);
  }
}

// A file's bytes from the file through a buffer; past its end a fake end
// of image after a warning, as libjpeg's source of bytes in memory gives.
struct FileInput {
  jpeg_source_mgr manager;  // first: libjpeg hands it back as info->src
  ByteCursor* cursor;
  JOCTET buffer[1 << 16];
};

void StartInput(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  auto* input = reinterpret_cast<FileInput*>(info->src);
  const std::size_t got = input->cursor->Read(input->buffer, sizeof input->buffer);
  if (got == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEnd;
    info->src->bytes_in_buffer = 2;
  } else {
    info->src->next_input_byte = input->buffer;
    info->src->bytes_in_buffer = got;
  }
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInput(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void EndInput(j_decompress_ptr) {}

// The largest of TurboJPEG's scales that gives at most width x height, as
// its decoding picks it.
tjscalingfactor ScaleWithin(int full_width, int full_height, int width, int height) {
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; i < count; ++i) {
    if (TJSCALED(full_width, factors[i]) <= width && TJSCALED(full_height, factors[i]) <= height) {
      return factors[i];
    }
  }
  return tjscalingfactor{1, 1};
}

// libjpeg's calls, where it may jump back: only plain values live here.
// Rows of row_bytes, rows of them.
bool DecodeRows(jpeg_decompress_struct* info, Stop* stop, J_COLOR_SPACE colour,
                tjscalingfactor scale, std::uint8_t* pixels, std::size_t row_bytes,
                JDIMENSION rows) {
  if (setjmp(stop->jump) != 0) return false;
  jpeg_read_header(info, TRUE);
  info->out_color_space = colour;
  info->scale_num = static_cast<unsigned>(scale.num);
  info->scale_denom = static_cast<unsigned>(scale.denom);
  jpeg_start_decompress(info);
  // A file changed since its header was read may now declare other sides.
  if (static_cast<std::size_t>(info->output_width) * info->output_components != row_bytes ||
      info->output_height != rows) {
    std::snprintf(stop->message, sizeof stop->message, "%s", "a JPEG file changed while read");
    return false;
  }
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info->output_scanline) * row_bytes;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

// TurboJPEG's decoding of a file from the file, through libjpeg's own
// interface with the same settings and stops: pixels of width x height in
// format's layout, or libjpeg's message.
bool DecodeFromFile(const ByteSource& bytes, int full_width, int full_height, int width, int height,
                    int format, std::uint8_t* pixels, std::string* message) {
  ByteCursor cursor(bytes);
  auto input = std::make_unique<FileInput>();
  input->cursor = &cursor;
  input->manager.init_source = StartInput;
  input->manager.fill_input_buffer = FillInput;
  input->manager.skip_input_data = SkipInput;
  input->manager.resync_to_restart = jpeg_resync_to_restart;
  input->manager.term_source = EndInput;
  input->manager.next_input_byte = nullptr;
  input->manager.bytes_in_buffer = 0;
  Stop stop{};
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&stop.manager);
  stop.emit = stop.manager.emit_message;
  stop.manager.error_exit = StopAtError;
  stop.manager.output_message = KeepMessage;
  stop.manager.emit_message = StopAtWarning;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = LimitScans;
  if (setjmp(stop.jump) != 0) {
    *message = stop.message;
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  info.src = &input->manager;
  const bool decoded =
      DecodeRows(&info, &stop, format == TJPF_CMYK ? JCS_CMYK : JCS_EXT_BGR,
                 ScaleWithin(full_width, full_height, width, height), pixels,
                 static_cast<std::size_t>(width) * static_cast<std::size_t>(tjPixelSize[format]),
                 static_cast<JDIMENSION>(height));
  jpeg_destroy_decompress(&info);
  if (!decoded) *message = stop.message;
  return decoded;
}

// A file's bytes held whole, decoded by TurboJPEG. Any warning (stray
// bytes, a damaged stretch, a scan out of sequence) stops the decoding, and
// so do more than 500 scans: a small file could otherwise have its scans
// decoded over and over.
bool DecodeHeld(void* handle, const std::vector<std::uint8_t>& bytes, int w, int h, int format,
                std::uint8_t* pixels, std::string* message) {
  if (tjDecompress2(handle, const_cast<unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), pixels, w, 0, h, format,
                    TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0) {
    return true;
  }
  *message = tjGetErrorStr2(handle);
  return false;
}

}  // namespace

bool DecodeJpeg(const ByteSource& source, int min_side, int* width, int* height,
                std::vector<std::uint8_t>* bgr, std::string* error) {
  std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
  if (!handle) return Fail("not enough memory", error);
  int full_width = 0, full_height = 0, colour_space = 0;
  if (!ReadHeader(handle.get(), source, &full_width, &full_height, &colour_space)) {
    return Fail("a broken JPEG header", error);
  }
  const std::string refusal = JpegScanRefusal(CountJpegScans(source));
  if (!refusal.empty()) return Fail(refusal, error);
  const tjscalingfactor scale = ScaleFor(full_width, full_height, min_side);
  const int w = TJSCALED(full_width, scale);
  const int h = TJSCALED(full_height, scale);
  const bool inks = colour_space == TJCS_CMYK || colour_space == TJCS_YCCK;
  const int format = inks ? TJPF_CMYK : TJPF_BGR;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * tjPixelSize[format]);
  std::string message;
  const bool decoded =
      source.held() == nullptr
          ? DecodeFromFile(source, full_width, full_height, w, h, format, pixels.data(), &message)
          : DecodeHeld(handle.get(), *source.held(), w, h, format, pixels.data(), &message);
  if (!decoded) {
    if (message.find("Premature end") != std::string::npos) return Fail("truncated", error);
    return Fail(message, error);
  }
  if (inks) CmykToBgr(&pixels);
  *bgr = std::move(pixels);
  *width = w;
  *height = h;
  return true;
}

std::uint64_t JpegBytesHeldWhole(const ByteSource& bytes, int min_side) {
  std::uint64_t held = 0;
  const JpegScanWork work = CountJpegScans(bytes);
  // The coefficients of every block, 2 bytes each, of a file of several
  // scans.
  if (work.scans > 1) held += work.frame_blocks * 64 * 2;
  std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
  int full_width = 0, full_height = 0, colour_space = 0;
  if (!handle || !ReadHeader(handle.get(), bytes, &full_width, &full_height, &colour_space)) {
    return held;
  }
  const tjscalingfactor scale = ScaleFor(full_width, full_height, min_side);
  const bool inks = colour_space == TJCS_CMYK || colour_space == TJCS_YCCK;
  return held + std::uint64_t{static_cast<unsigned>(TJSCALED(full_width, scale))} *
                    static_cast<unsigned>(TJSCALED(full_height, scale)) * (inks ? 4 : 3);
}
