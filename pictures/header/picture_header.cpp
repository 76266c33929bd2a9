/*
 * Tells a picture's kind from its first bytes, then looks up its sides where that kind keeps them.
 * ReadPictureHeader tries the signatures in turn and hands one ByteReader to the code for the kind
 * that matches. A number past the end reads as 0, so a cut-off header can leave the sides 0 while
 * the kind is still set. JPEG and TIFF need a walk through segments or directory entries; the
 * other kinds have their sides at fixed offsets.
 */
#include "pictures/header/picture_header.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pictures/orientation/exif_orientation.h"

namespace {

// The bytes of a source by offset: a file's through a window of its bytes,
// refilled where a read falls outside it.
class ByteReader {
 public:
  // Keeps a reference, so the source must outlive the reader.
  explicit ByteReader(const ByteSource& source) : source_(source) {}

  // Subtracts rather than adds, since offset + count could wrap round: in 100 bytes, offset 98
  // with count 4 fails because 4 > 2.
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= Size() && count <= Size() - offset;
  }
  bool Matches(std::size_t offset, const std::string& text) const {
    const std::uint8_t* at = Span(offset, text.size());
    return at != nullptr && std::memcmp(at, text.data(), text.size()) == 0;
  }
  // Unsigned integers of 1 to 4 bytes; 0 beyond the end (callers check Has).
  std::uint32_t Big(std::size_t offset, int count) const {
    const std::uint8_t* at = Span(offset, static_cast<std::size_t>(count));
    if (at == nullptr) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | at[i];
    return value;
  }
  std::uint32_t Little(std::size_t offset, int count) const {
    const std::uint8_t* at = Span(offset, static_cast<std::size_t>(count));
    if (at == nullptr) return 0;
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
  }
  std::size_t Size() const { return static_cast<std::size_t>(source_.size()); }
  // The count bytes at offset, together; null beyond the end (or where a
  // file that shrank no longer has them).
  const std::uint8_t* Span(std::size_t offset, std::size_t count) const {
    if (!Has(offset, count)) return nullptr;
    if (source_.held() != nullptr) return source_.held()->data() + offset;
    // The window serves a read only if it holds all of it: with 16384 bytes from 0, offset 16380
    // with count 4 is served, while count 5 refills from 16380. A refill ends the life of pointers
    // returned earlier.
    if (offset < window_start_ || count > window_.size() ||
        offset - window_start_ > window_.size() - count) {
      window_.resize(std::max(count, kWindowBytes));
      // Cut to the bytes the read gave, so that later range checks do not count stale ones.
      window_.resize(source_.Read(offset, window_.size(), window_.data()));
      window_start_ = offset;
      if (window_.size() < count) return nullptr;
    }
    return window_.data() + (offset - window_start_);
  }

 private:
  static constexpr std::size_t kWindowBytes = std::size_t{16} << 10;
  const ByteSource& source_;
  mutable std::vector<std::uint8_t> window_;
  mutable std::size_t window_start_ = 0;
};

void SetSides(PictureHeader* header, std::uint32_t width, std::uint32_t height) {
  header->width = width;
  header->height = height;
}

// The 8-byte signature is followed by the first chunk's length at 8 and its type at 12, so its
// data, width then height, starts at 16.
void ReadPngSides(const ByteReader& in, PictureHeader* header) {
  if (in.Matches(12, "IHDR")) SetSides(header, in.Big(16, 4), in.Big(20, 4));
}

// Walks the marker segments up to the first start-of-frame, which holds the
// sides, noting the orientation of an Exif block met on the way; a scan
// before any frame header means there is none to be had.
void ReadJpegSides(const ByteReader& in, PictureHeader* header) {
  std::size_t offset = 2;
  while (in.Has(offset, 4)) {
    if (in.Big(offset, 1) != 0xFF) return;
    const std::uint32_t marker = in.Big(offset + 1, 1);
    if (marker == 0xFF) {  // fill byte
      ++offset;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      offset += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    const std::uint32_t length = in.Big(offset + 2, 2);
    if (length < 2) return;
    // C4, C8 and CC lie in the same range but are not frame headers: Huffman tables, a reserved
    // code and arithmetic coding conditions.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After the length comes one byte of sample precision, then the height before the width.
      if (in.Has(offset + 4, 5)) SetSides(header, in.Big(offset + 7, 2), in.Big(offset + 5, 2));
      return;
    }
    // The text ends in two zero bytes, hence its explicit length. The 8 taken off are the length
    // field's 2 bytes and these 6: a length of 34 leaves a 26-byte block. Of several such blocks
    // before the frame, the last decides.
    if (marker == 0xE1 && in.Matches(offset + 4, std::string("Exif\0\0", 6)) && length >= 8 &&
        in.Has(offset + 2, length)) {
      const std::uint8_t* exif = in.Span(offset + 10, length - 8);
      if (exif != nullptr) header->orientation = ExifOrientation(exif, length - 8);
    }
    offset += 2 + length;
  }
}

void ReadBmpSides(const ByteReader& in, PictureHeader* header) {
  const std::uint32_t info_size = in.Little(14, 4);
  if (info_size == 12) {
    if (in.Has(18, 4)) SetSides(header, in.Little(18, 2), in.Little(20, 2));
    return;
  }
  if (!in.Has(18, 8)) return;
  // Signed only to find the sign; the negation is done unsigned, as a signed one would overflow
  // for -2147483648. A stored FFFFFE20 is -480 and gives 480 rows.
  const std::int32_t height = static_cast<std::int32_t>(in.Little(22, 4));
  // Top-down files give a negative height; its size is what counts here.
  const std::uint32_t rows =
      height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
  SetSides(header, in.Little(18, 4), rows);
}

void ReadWebpSides(const ByteReader& in, PictureHeader* header) {
  if (in.Matches(12, "VP8 ") && in.Has(26, 4)) {
    SetSides(header, in.Little(26, 2) & 0x3FFF, in.Little(28, 2) & 0x3FFF);
  } else if (in.Matches(12, "VP8L") && in.Has(21, 4)) {
    const std::uint32_t bits = in.Little(21, 4);
    // The sides are stored less one, 14 bits for each: 0x77C27F holds 639 and 479, so 640 x 480.
    SetSides(header, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  } else if (in.Matches(12, "VP8X") && in.Has(24, 6)) {
    SetSides(header, in.Little(24, 3) + 1, in.Little(27, 3) + 1);
  }
}

// The first directory's ImageWidth (256) and ImageLength (257) entries.
void ReadTiffSides(const ByteReader& in, PictureHeader* header) {
  const bool little = in.Matches(0, "II");
  auto number = [&](std::size_t offset, int count) {
    return little ? in.Little(offset, count) : in.Big(offset, count);
  };
  const std::size_t directory = number(4, 4);
  if (!in.Has(directory, 2)) return;
  const std::uint32_t entries = number(directory, 2);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * static_cast<std::size_t>(i);
    if (!in.Has(entry, 12)) break;
    const std::uint32_t tag = number(entry, 2);
    const std::uint32_t type = number(entry + 2, 2);
    if (tag != 256 && tag != 257) continue;
    // Type 3 is a 16-bit number in the first half of the 4-byte field. Read as 4 bytes, a
    // big-endian 640 (02 80 00 00) would become 41943040.
    const std::uint32_t value = type == 3 ? number(entry + 8, 2) : number(entry + 8, 4);
    (tag == 256 ? width : height) = value;
  }
  SetSides(header, width, height);
}

}  // namespace

PictureHeader ReadPictureHeader(const ByteSource& bytes) {
  const ByteReader in(bytes);
  PictureHeader header;
  if (in.Matches(0, "\x89PNG\r\n\x1a\n")) {
    header.kind = PictureKind::kPng;
    ReadPngSides(in, &header);
  } else if (in.Has(0, 3) && in.Big(0, 3) == 0xFFD8FF) {
    header.kind = PictureKind::kJpeg;
    ReadJpegSides(in, &header);
  } else if (in.Matches(0, "GIF87a") || in.Matches(0, "GIF89a")) {
    header.kind = PictureKind::kGif;
    if (in.Has(6, 4)) SetSides(&header, in.Little(6, 2), in.Little(8, 2));
  } else if (in.Matches(0, "BM")) {
    header.kind = PictureKind::kBmp;
    ReadBmpSides(in, &header);
  } else if (in.Matches(0, "RIFF") && in.Matches(8, "WEBP")) {
    header.kind = PictureKind::kWebp;
    ReadWebpSides(in, &header);
  } else if (in.Matches(0, "II") || in.Matches(0, "MM")) {
    // "II" 42 little-endian or "MM" 42 big-endian; BigTIFF (43) is not read.
    const bool little = in.Matches(0, "II");
    const std::uint32_t magic = little ? in.Little(2, 2) : in.Big(2, 2);
    if (magic == 42) {
      header.kind = PictureKind::kTiff;
      ReadTiffSides(in, &header);
    }
  }
  return header;
}
