#include "tools/encoders/encoders.h"

namespace {

void PutBig(std::string& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string ExifOrientationBlock(int orientation) {
  // "MM" 42, the directory at 8: one entry, Orientation (274) as one SHORT,
  // then no next directory.
  std::string block = "MM";
  PutBig(block, 42, 2);
  PutBig(block, 8, 4);
  PutBig(block, 1, 2);
  PutBig(block, 274, 2);
  PutBig(block, 3, 2);
  PutBig(block, 1, 4);
  PutBig(block, static_cast<std::uint32_t>(orientation), 2);
  PutBig(block, 0, 2);
  PutBig(block, 0, 4);
  return block;
}
