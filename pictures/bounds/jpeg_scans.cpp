#include "pictures/bounds/jpeg_scans.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

struct Component {
  int id = 0;
  int across = 1;  // sampling factors
  int down = 1;
};

struct Frame {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::vector<Component> components;
  int most_across = 1;
  int most_down = 1;
};

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

// The blocks of one component: its share of the sides, in blocks.
std::uint64_t ComponentBlocks(const Frame& frame, const Component& c) {
  const std::uint64_t width =
      CeilDiv(frame.width * static_cast<std::uint64_t>(c.across), frame.most_across);
  const std::uint64_t height =
      CeilDiv(frame.height * static_cast<std::uint64_t>(c.down), frame.most_down);
  return CeilDiv(width, 8) * CeilDiv(height, 8);
}

bool IsFrameHeader(std::uint8_t marker) {
  // SOF0...SOF15 but DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint16_t Big16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A stream in memory.
class HeldBytes {
 public:
  HeldBytes(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint64_t size() const { return size_; }
  // The count bytes at offset, which lie within the size.
  const std::uint8_t* At(std::uint64_t offset, std::size_t) { return bytes_ + offset; }
  // The offset of the first 0xFF from offset on; the size when there is none.
  std::uint64_t NextFF(std::uint64_t offset) {
    const void* next = std::memchr(bytes_ + offset, 0xFF, size_ - offset);
    return next == nullptr
               ? size_
               : static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(next) - bytes_);
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

// A stream read from a file through a window of its bytes; where a file
// that shrank has none, zeros.
class WindowBytes {
 public:
  explicit WindowBytes(const ByteSource& source) : source_(source) {}
  std::uint64_t size() const { return source_.size(); }
  const std::uint8_t* At(std::uint64_t offset, std::size_t count) {
    if (offset < start_ || offset - start_ + count > window_.size()) Fill(offset, count);
    return window_.data() + (offset - start_);
  }
  // Searched in the window from offset on, then in the windows after it.
  std::uint64_t NextFF(std::uint64_t offset) {
    while (offset < size()) {
      if (offset < start_ || offset - start_ >= window_.size()) Fill(offset, 1);
      const std::uint8_t* at = window_.data() + (offset - start_);
      const std::size_t count =
          static_cast<std::size_t>(std::min(start_ + window_.size(), size()) - offset);
      const void* next = std::memchr(at, 0xFF, count);
      if (next != nullptr) {
        return offset + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(next) - at);
      }
      offset += count;
    }
    return size();
  }

 private:
  static constexpr std::size_t kWindowBytes = std::size_t{1} << 20;
  void Fill(std::uint64_t offset, std::size_t count) {
    window_.assign(std::max(count, kWindowBytes), 0);
    source_.Read(offset, window_.size(), window_.data());
    start_ = offset;
  }
  const ByteSource& source_;
  std::vector<std::uint8_t> window_;
  std::uint64_t start_ = 0;
};

template <typename Bytes>
JpegScanWork Count(Bytes& bytes) {
  const std::uint64_t size = bytes.size();
  JpegScanWork work;
  Frame frame;
  bool have_frame = false;
  std::uint64_t at = 2;  // past the start-of-image marker
  while (at + 1 < size) {
    if (*bytes.At(at, 1) != 0xFF) {
      // Entropy-coded data, or bytes between markers that decoders pass
      // over: on to the next 0xFF.
      at = bytes.NextFF(at);
      continue;
    }
    const std::uint8_t marker = bytes.At(at, 2)[1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xD9) break;  // end of image
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > size) break;
    const std::size_t length = Big16(bytes.At(at, 2));
    if (length < 2 || at + length > size) break;
    const std::uint8_t* segment = bytes.At(at, length) + 2;
    const std::size_t segment_size = length - 2;
    at += length;
    if (IsFrameHeader(marker) && !have_frame && segment_size >= 6) {
      have_frame = true;
      frame.height = Big16(segment + 1);
      frame.width = Big16(segment + 3);
      const std::size_t count = std::min<std::size_t>(segment[5], (segment_size - 6) / 3);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* c = segment + 6 + 3 * i;
        // A sampling factor outside 1...4 is the decoder's to refuse.
        const Component component{c[0], std::clamp(c[1] >> 4, 1, 4), std::clamp(c[1] & 15, 1, 4)};
        frame.components.push_back(component);
        frame.most_across = std::max(frame.most_across, component.across);
        frame.most_down = std::max(frame.most_down, component.down);
      }
      for (const Component& c : frame.components) work.frame_blocks += ComponentBlocks(frame, c);
    } else if (marker == 0xDA && segment_size >= 1) {
      ++work.scans;
      // One component: its own blocks; several: whole units of each.
      const std::size_t count = std::min<std::size_t>(segment[0], (segment_size - 1) / 2);
      std::uint64_t blocks = 0;
      if (count == 1) {
        for (const Component& c : frame.components) {
          if (c.id == segment[1]) blocks = ComponentBlocks(frame, c);
        }
      } else {
        const std::uint64_t units = CeilDiv(frame.width, 8 * frame.most_across) *
                                    CeilDiv(frame.height, 8 * frame.most_down);
        for (std::size_t i = 0; i < count; ++i) {
          for (const Component& c : frame.components) {
            if (c.id == segment[1 + 2 * i]) {
              blocks += units * static_cast<std::uint64_t>(c.across * c.down);
            }
          }
        }
      }
      work.scan_blocks += blocks;
    }
  }
  if (!have_frame) work.frame_blocks = 0;
  return work;
}

}  // namespace

JpegScanWork CountJpegScans(const std::vector<std::uint8_t>& bytes) {
  return CountJpegScans(bytes.data(), bytes.size());
}

JpegScanWork CountJpegScans(const std::uint8_t* bytes, std::size_t size) {
  HeldBytes held(bytes, size);
  return Count(held);
}

JpegScanWork CountJpegScans(const ByteSource& bytes) {
  if (bytes.held() != nullptr) return CountJpegScans(*bytes.held());
  WindowBytes window(bytes);
  return Count(window);
}

std::string JpegScanRefusal(const JpegScanWork& work) {
  if (work.scan_blocks <= kMaxJpegScanPasses * work.frame_blocks) return "";
  const std::uint64_t passes = (work.scan_blocks + work.frame_blocks - 1) / work.frame_blocks;
  return "a JPEG file whose " + std::to_string(work.scans) + " scans go over its pixels " +
         std::to_string(passes) + " times";
}
