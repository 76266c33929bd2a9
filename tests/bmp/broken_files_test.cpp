// Broken and unsupported files: each is refused with its own reason, on one
// "EasyBMP Error: " line, and leaves the valid 1 x 1 image.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "bmp/decoder/bmp_decoder.h"
#include "tests/support/bmp_file_builder.h"
#include "tests/support/bmp_window.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

using bmp_test::BmpFile;
using bmp_test::Patch;

// One case: name becomes part of the test's name, file holds the raw bytes, and reason is the
// decoder's exact text, without the prefix, the path and the final period that a file read adds.
struct Broken {
  std::string name;
  std::string file;
  std::string reason;
};

// GoogleTest finds this by the parameter's namespace and uses it to print a case. Without it a
// failure would show the raw bytes of the struct instead of the name.
void PrintTo(const Broken& broken, std::ostream* out) {
  *out << broken.name;
}

// Offsets of header fields in a file with a 40-byte or larger info header.
constexpr std::size_t kDataOffset = 10;
// The info header begins here with its own size, so its field at offset n lies at 14 + n in the
// file. The 12-byte core header differs: its width also starts at 18 but takes two bytes, its
// height lies at 20 and its bit count at 24, which is why the cases built on Core8 use those bare
// numbers.
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kPlanes = 26;
constexpr std::size_t kBits = 28;
constexpr std::size_t kCompression = 30;

// 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12; 54 + 24 = 78 bytes.
std::string Rgb24() {
  // The last row may lack its padding, so 12 + 9 = 21 bytes of pixel data are needed, not 24. A
  // cut to 74 bytes leaves 74 - 54 = 20 and is refused for one missing byte.
  BmpFile f;
  f.width = 3;
  f.height = 2;
  f.bits = 24;
  f.pixel_data =
      bmp_test::PackRows(3, 2, 24, [](int x, int row) { return bmp_test::Noise(x, row, 1); });
  return bmp_test::Build(f);
}

// 4 x 2 pixels of 8 bits with 4 palette entries: data at 70, 78 bytes.
std::string Indexed8() {
  // The data starts at 14 + 40 + 4 * 4 = 70. Rows of 4 bytes need no padding, so here all 8 bytes
  // count: a cut to 77 leaves 7 of them, and a cut to 60 ends inside the palette.
  BmpFile f;
  f.width = 4;
  f.height = 2;
  f.bits = 8;
  f.palette = bmp_test::TestPalette(4);
  f.pixel_data = bmp_test::PackRows(4, 2, 8, [](int x, int row) { return (x + row) % 4; });
  return bmp_test::Build(f);
}

// File header and core header end at 14 + 12 = 26, so a cut to 20 falls inside the info header.
std::string Core8() {
  BmpFile f;
  f.header_size = 12;
  f.width = 2;
  f.height = 2;
  f.bits = 8;
  f.palette = bmp_test::TestPalette(2);
  f.pixel_data = bmp_test::PackRows(2, 2, 8, [](int x, int) { return x; });
  return bmp_test::Build(f);
}

// The 64-byte header is what makes the decoder take compression 3 as Huffman and 4 as RLE24; in
// the files of Embedded, 4 means a JPEG. The cases also patch fields at 14 + 44 and 14 + 56, which
// lie beyond the first 40 bytes of the header.
std::string Os2v2() {
  BmpFile f;
  f.header_size = 64;
  f.width = 2;
  f.height = 2;
  f.bits = 24;
  f.pixel_data = bmp_test::PackRows(2, 2, 24, [](int x, int) { return x; });
  return bmp_test::Build(f);
}

// With a 40-byte header three masks follow it, at bytes 54 to 66. Cuts to 60 and 62 therefore end
// inside the masks, and a data offset of 60 points into them. The 52-byte header has room for
// three masks of its own, and the 108-byte one for an alpha mask as well.
std::string Bitfields(std::uint32_t bits, std::uint32_t header_size,
                      std::vector<std::uint32_t> masks) {
  BmpFile f;
  f.header_size = header_size;
  f.width = 2;
  f.height = 2;
  f.bits = bits;
  f.compression = 3;
  f.masks = std::move(masks);
  f.pixel_data = bmp_test::PackRows(2, 2, static_cast<int>(bits), [](int x, int) { return x; });
  return bmp_test::Build(f);
}

// A run-length file of the given size holding `stream` as its pixel data.
std::string RunLength(std::uint32_t bits, int width, int height, const std::string& stream) {
  BmpFile f;
  f.width = width;
  f.height = height;
  f.bits = bits;
  // 1 is RLE8 and 2 is RLE4. A bit count other than 8 is written as RLE4, so callers pass 8 or 4.
  f.compression = bits == 8 ? 1 : 2;
  f.palette = bmp_test::TestPalette(4);
  // The stream is stored as given, faults included. In a picture of 2 x 1, the bytes 2 1 fill the
  // row, 0 0 end it, and the next run 1 1 has no row left. With 0 2 0 3 the position moves three
  // rows down in a picture of two. The RLE4 bytes 0 5 announce five pixels, which take three
  // bytes, but only two follow.
  f.pixel_data = stream;
  return bmp_test::Build(f);
}

std::string Embedded(std::uint32_t compression, const std::string& payload) {
  BmpFile f;
  f.width = 2;
  f.height = 2;
  // The embedded picture carries its own depth, so the bit count is 0 here. In an uncompressed
  // file the same 0 is refused as an unsupported bit count.
  f.bits = 0;
  f.compression = compression;
  f.pixel_data = payload;
  return bmp_test::Build(f);
}

// Takes the file by value, so the shared good file stays as it was and calls can be nested to
// change two fields. The last argument is the width of the field, 2 or 4 bytes; negative sizes are
// passed as their 32-bit pattern.
std::string With(std::string file, std::size_t offset, std::uint64_t value, int bytes) {
  Patch(file, offset, value, bytes);
  return file;
}

// The header still describes the full file, and that mismatch is what the cut cases are about.
std::string Cut(const std::string& file, std::size_t length) {
  return file.substr(0, length);
}

// Takes ints so that values such as 0xFF can be listed as they are. Zero bytes are kept too, where
// a string built from a literal would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The reasons are compared as whole strings, so a change of wording or of a number in the decoder
// has to be repeated here. Where a file has more than one fault, the expected reason also fixes
// which check comes first: a width and height of 65535 in a 78-byte file must be refused for the
// pixel count, not for the missing data.
std::vector<Broken> AllBroken() {
  // The good files most cases start from, built once; With and Cut return changed copies.
  const std::string rgb = Rgb24();
  const std::string indexed = Indexed8();
  // The largest picture is 8192 x 8192 = 67108864 pixels. One more column makes 67117056 and is
  // refused, while the exact limit passes that check and fails later, for 8192 * 3 * 8192 =
  // 201326592 needed bytes with 78 - 54 = 24 present. A data offset of 60 leaves 78 - 60 = 18 of
  // the 21 bytes needed. Among the masks, 0x9000 has bits 15 and 12 set with a gap between them,
  // and 0x107E0 has bit 16 set, one beyond a 16-bit pixel.
  return {
      // Truncated at several points.
      {"empty", "", "file is empty"},
      {"one_byte", "B", "not a BMP file (no \"BM\" signature)"},
      {"other_signature", "XM" + rgb.substr(2), "not a BMP file (no \"BM\" signature)"},
      {"cut_in_file_header", Cut(rgb, 10), "file is cut short inside its file header"},
      {"cut_before_header_size", Cut(rgb, 16), "file is cut short inside its file header"},
      {"cut_in_info_header", Cut(rgb, 30), "file is cut short inside its info header"},
      {"cut_in_core_header", Cut(Core8(), 20), "file is cut short inside its info header"},
      {"cut_in_palette", Cut(indexed, 60),
       "file is cut short before its pixel data (which should start at byte 70)"},
      {"cut_in_first_row", Cut(indexed, 72),
       "file is cut short inside its pixel data (8 bytes needed, 2 present)"},
      {"cut_in_last_row", Cut(indexed, 77),
       "file is cut short inside its pixel data (8 bytes needed, 7 present)"},
      {"cut_in_24_bit_row", Cut(rgb, 74),
       "file is cut short inside its pixel data (21 bytes needed, 20 present)"},
      {"no_pixel_data", Cut(rgb, 54),
       "file is cut short inside its pixel data (21 bytes needed, 0 present)"},
      // Header sizes.
      {"header_size_0", With(rgb, kHeaderSize, 0, 4), "unsupported info header size 0"},
      {"header_size_39", With(rgb, kHeaderSize, 39, 4), "unsupported info header size 39"},
      {"header_size_huge", With(rgb, kHeaderSize, 0xFFFFFFFF, 4),
       "unsupported info header size 4294967295"},
      {"header_longer_than_file", With(rgb, kHeaderSize, 124, 4),
       "file is cut short inside its info header"},
      // Zero, negative and huge sizes.
      {"width_0", With(rgb, kWidth, 0, 4), "width 0 is outside 1 to 65535"},
      {"width_negative", With(rgb, kWidth, static_cast<std::uint32_t>(-3), 4),
       "width -3 is outside 1 to 65535"},
      {"width_65536", With(rgb, kWidth, 65536, 4), "width 65536 is outside 1 to 65535"},
      {"width_most_negative", With(rgb, kWidth, 0x80000000u, 4),
       "width -2147483648 is outside 1 to 65535"},
      {"core_width_0", With(Core8(), kWidth, 0, 2), "width 0 is outside 1 to 65535"},
      {"height_0", With(rgb, kHeight, 0, 4), "height is 0"},
      {"core_height_0", With(Core8(), 20, 0, 2), "height is 0"},
      {"height_65536", With(rgb, kHeight, 65536, 4), "height 65536 is outside -65535 to 65535"},
      {"height_most_negative", With(rgb, kHeight, 0x80000000u, 4),
       "height -2147483648 is outside -65535 to 65535"},
      {"too_many_pixels", With(With(rgb, kWidth, 65535, 4), kHeight, 65535, 4),
       "picture of 65535 x 65535 pixels is larger than 67108864 pixels"},
      {"one_pixel_too_many",
       With(With(rgb, kWidth, 8193, 4), kHeight, static_cast<std::uint32_t>(-8192), 4),
       "picture of 8193 x 8192 pixels is larger than 67108864 pixels"},
      // The largest picture allowed, in a file far too small for it.
      {"huge_picture_small_file", With(With(rgb, kWidth, 8192, 4), kHeight, 8192, 4),
       "file is cut short inside its pixel data (201326592 bytes needed, 24 present)"},
      // Planes, bit counts, compression.
      {"planes_0", With(rgb, kPlanes, 0, 2), "plane count 0 is not 1"},
      {"planes_3", With(rgb, kPlanes, 3, 2), "plane count 3 is not 1"},
      {"bits_3", With(rgb, kBits, 3, 2), "unsupported bit count 3"},
      {"bits_64", With(rgb, kBits, 64, 2), "unsupported bit count 64"},
      {"bits_0_uncompressed", With(rgb, kBits, 0, 2), "unsupported bit count 0"},
      {"core_bits_0", With(Core8(), 24, 0, 2), "unsupported bit count 0"},
      {"core_bits_7", With(Core8(), 24, 7, 2), "unsupported bit count 7"},
      {"compression_7", With(rgb, kCompression, 7, 4), "unsupported compression 7"},
      {"compression_huge", With(rgb, kCompression, 0xFFFFFFFF, 4),
       "unsupported compression 4294967295"},
      {"rle8_with_4_bits", With(With(indexed, kBits, 4, 2), kCompression, 1, 4),
       "compression RLE8 does not go with 4 bits per pixel"},
      {"rle4_with_8_bits", With(indexed, kCompression, 2, 4),
       "compression RLE4 does not go with 8 bits per pixel"},
      {"alphabitfields_with_24_bits", With(rgb, kCompression, 6, 4),
       "compression ALPHABITFIELDS does not go with 24 bits per pixel"},
      {"alphabitfields_with_8_bits", With(indexed, kCompression, 6, 4),
       "compression ALPHABITFIELDS does not go with 8 bits per pixel"},
      {"embedded_jpeg",
       Embedded(4, Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0})),
       "file holds an embedded JPEG picture, which is not supported"},
      {"embedded_png", Embedded(5, Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})),
       "file holds an embedded PNG picture, which is not supported"},
      // OS/2 2.x headers beyond the plain kind.
      {"os2_huffman", With(With(Os2v2(), kBits, 1, 2), kCompression, 3, 4),
       "OS/2 Huffman compression is not supported"},
      {"os2_rle24", With(Os2v2(), kCompression, 4, 4), "OS/2 RLE24 compression is not supported"},
      {"os2_recording_order", With(Os2v2(), 14 + 44, 1, 2), "unsupported OS/2 recording order 1"},
      {"os2_colour_encoding", With(Os2v2(), 14 + 56, 2, 4), "unsupported OS/2 colour encoding 2"},
      // Masks.
      {"cut_in_masks", Cut(Bitfields(16, 40, {0xF800, 0x07E0, 0x001F}), 60),
       "file is cut short inside its colour masks"},
      {"red_mask_with_a_gap", Bitfields(16, 40, {0xF0F0, 0x0F00, 0x000F}),
       "red mask 0x0000F0F0 is not one run of bits"},
      {"green_mask_too_wide", Bitfields(16, 40, {0xF800, 0x107E0, 0x001F}),
       "green mask 0x000107E0 does not fit in 16 bits per pixel"},
      {"blue_mask_with_a_gap", Bitfields(16, 52, {0xF800, 0x07E0, 0x0015}),
       "blue mask 0x00000015 is not one run of bits"},
      {"alpha_mask_with_a_gap", Bitfields(16, 108, {0x0F00, 0x00F0, 0x000F, 0x9000}),
       "alpha mask 0x00009000 is not one run of bits"},
      {"bitfields24_red_and_blue_swapped", Bitfields(24, 40, {0xFF, 0xFF00, 0xFF0000}),
       "24-bit colour masks red 0x000000FF, green 0x0000FF00, blue 0x00FF0000 are not the "
       "standard red 0x00FF0000, green 0x0000FF00, blue 0x000000FF"},
      {"bitfields24_565", Bitfields(24, 52, {0xF800, 0x07E0, 0x001F}),
       "24-bit colour masks red 0x0000F800, green 0x000007E0, blue 0x0000001F are not the "
       "standard red 0x00FF0000, green 0x0000FF00, blue 0x000000FF"},
      {"bitfields24_with_alpha", Bitfields(24, 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
       "24-bit colour masks red 0x00FF0000, green 0x0000FF00, blue 0x000000FF, alpha 0xFF000000 "
       "are not the standard red 0x00FF0000, green 0x0000FF00, blue 0x000000FF"},
      {"cut_in_24_bit_masks", Cut(Bitfields(24, 40, {0xFF0000, 0xFF00, 0xFF}), 62),
       "file is cut short inside its colour masks"},
      // Offsets.
      {"offset_0", With(rgb, kDataOffset, 0, 4), "pixel data offset 0 lies inside the headers"},
      {"offset_in_header", With(rgb, kDataOffset, 20, 4),
       "pixel data offset 20 lies inside the headers"},
      {"offset_before_masks_end",
       With(Bitfields(16, 40, {0xF800, 0x07E0, 0x001F}), kDataOffset, 60, 4),
       "pixel data offset 60 lies inside the headers"},
      {"offset_past_end", With(rgb, kDataOffset, 1000000, 4),
       "file is cut short before its pixel data (which should start at byte 1000000)"},
      {"offset_huge", With(rgb, kDataOffset, 0xFFFFFFFF, 4),
       "file is cut short before its pixel data (which should start at byte 4294967295)"},
      {"offset_too_late_for_data", With(rgb, kDataOffset, 60, 4),
       "file is cut short inside its pixel data (21 bytes needed, 18 present)"},
      // Run-length streams that overrun the picture or stop short.
      {"rle8_run_past_last_row", RunLength(8, 2, 1, Bytes({2, 1, 0, 0, 1, 1, 0, 1})),
       "RLE run lies past the last row"},
      {"rle8_line_end_past_last_row", RunLength(8, 2, 1, Bytes({0, 0, 0, 0, 0, 1})),
       "RLE data runs past the last row"},
      {"rle8_delta_past_last_row", RunLength(8, 2, 2, Bytes({0, 2, 0, 3, 0, 1})),
       "RLE delta moves past the last row"},
      {"rle8_absolute_past_last_row", RunLength(8, 2, 1, Bytes({0, 0, 0, 3, 1, 2, 3, 0, 0, 1})),
       "RLE absolute run lies past the last row"},
      {"rle4_run_past_last_row", RunLength(4, 2, 1, Bytes({0, 2, 0, 1, 2, 0x11, 0, 1})),
       "RLE run lies past the last row"},
      {"rle8_no_end_code", RunLength(8, 2, 2, Bytes({1, 1})),
       "RLE data ends before its end-of-bitmap code"},
      {"rle8_empty_stream", RunLength(8, 2, 2, ""), "RLE data ends before its end-of-bitmap code"},
      {"rle8_cut_in_code", RunLength(8, 2, 2, Bytes({1, 1, 0})),
       "RLE data is cut short inside a code"},
      {"rle8_cut_in_delta", RunLength(8, 2, 2, Bytes({0, 2, 1})),
       "RLE data is cut short inside a delta code"},
      {"rle8_cut_in_absolute_run", RunLength(8, 8, 2, Bytes({0, 5, 1, 2})),
       "RLE data is cut short inside an absolute run"},
      {"rle4_cut_in_absolute_run", RunLength(4, 8, 1, Bytes({0, 5, 0x12, 0x34})),
       "RLE data is cut short inside an absolute run"},
  };
}

// Each TEST_P on this fixture runs once for every entry of AllBroken, so a new entry there is
// checked by both tests below.
class BrokenFiles : public ::testing::TestWithParam<Broken> {};

// The decoder's reason, then the same reason on the one line of a file read,
// which drops the picture read before.
TEST_P(BrokenFiles, RefusedWithItsReasonOnOneLineLeavingOnePixel) {
  const Broken& broken = GetParam();
  const DecodedBmp decoded =
      DecodeBmp(reinterpret_cast<const std::uint8_t*>(broken.file.data()), broken.file.size());
  EXPECT_EQ(decoded.error, broken.reason);
  // A refusal must not hand back rows decoded before the fault was met, as in a file cut in its
  // last row.
  EXPECT_TRUE(decoded.pixels.empty());

  TempDir dir;
  const std::string good = dir.Write("good.bmp", Rgb24());
  const std::string path = dir.Write("broken.bmp", broken.file);
  BMP image;
  // The good picture is read first, so the size of 1 x 1 found below must come from the failed
  // read and not from a fresh object.
  ASSERT_TRUE(image.ReadFromFile(good));
  ASSERT_EQ(image.TellWidth(), 3);
  // Starts as true, so the false expected below can only come from the call.
  bool read = true;
  const std::string out = StandardOutputOf([&] { read = image.ReadFromFile(path); });
  EXPECT_FALSE(read);
  EXPECT_EQ(out, "EasyBMP Error: " + path + ": " + broken.reason + ".\n");
  EXPECT_EQ(image.TellWidth(), 1);
  EXPECT_EQ(image.TellHeight(), 1);
  const RGBApixel p = image.GetPixel(0, 0);
  EXPECT_EQ(p.Red + p.Green + p.Blue + p.Alpha, 0);

  // Keeping only a part of the picture refuses the same way.
  EXPECT_EQ(DecodeBmpTopLeft(reinterpret_cast<const std::uint8_t*>(broken.file.data()),
                             broken.file.size(), 1, 1)
                .error,
            broken.reason);
  BMP part;
  // The same preparation for the partial read: its 2 x 2 part has to give way to 1 x 1.
  ASSERT_TRUE(part.ReadTopLeft(good, 2, 2));
  bool read_part = true;
  // The path is the same as above, so the printed line must match that of the full read to the
  // letter.
  EXPECT_EQ(StandardOutputOf([&] { read_part = part.ReadTopLeft(path, 1, 1); }), out);
  EXPECT_FALSE(read_part);
  EXPECT_EQ(part.TellWidth(), 1);
  EXPECT_EQ(part.TellHeight(), 1);
}

// Read a row at a time from the file, with only its head held, or from the
// bytes held: the same reason.
TEST_P(BrokenFiles, RefusedAlikeWhenReadARowAtATime) {
  const Broken& broken = GetParam();
  // A window of one pixel must not hide a fault elsewhere in the file, such as a last row cut
  // short.
  EXPECT_EQ(DecodeBmpWindow(broken.file, {0, 0, 1, 1}, true).error, broken.reason);
  // 1 << 16 is 65536, one more than the largest side accepted, so this window reaches past the
  // edges of whatever picture the file describes.
  EXPECT_EQ(DecodeBmpWindow(broken.file, {0, 0, 1 << 16, 1 << 16}, false).error, broken.reason);
}

// A file that shrinks after its head was read is refused, not read past its
// end.
TEST(BmpRows, FileCutShortWhileItsRowsAreReadIsRefused) {
  const std::string file = Rgb24();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  // Taken while the file is whole: the decoder below gets this head and the old size, and has to
  // find out for itself that the file has changed.
  const std::size_t head = static_cast<std::size_t>(BmpHeadBytes(bytes, 14, file.size()));
  TempDir dir;
  const std::string path = dir.Write("picture.bmp", file);
  // Opened before the cut, and the descriptor stays on the same file, so later reads through it
  // meet the new end.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Of 78 bytes 73 remain, which is 19 bytes of pixel data where 21 are needed. Taking off up to 3
  // bytes would have removed nothing but the padding of the last row.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(file.size() - 5)), 0);
  BmpRows rows;
  rows.start = [](int width, int height) { return BmpWindow{0, 0, width, height}; };
  // The pixels do not matter here; the callbacks are there so that the rows are really read.
  rows.row = [](int, const RGBApixel*) {};
  // The size passed is still the old 78, so the checks against the header find nothing missing and
  // the shortage shows up when the rows are read.
  EXPECT_EQ(DecodeBmpRows({bytes, head, file.size(), fd}, kMaxBmpPixels, rows),
            "file could not be read to the end of its pixel data");
  close(fd);
}

// The largest picture allowed in a few bytes of run-length data: a part of
// it costs only that part.
TEST(BmpTopLeft, HugeRunLengthPictureKeepsOnlyItsPart) {
  BmpFile f;
  f.width = 8192;
  f.height = -8192;  // top-down, so the first run lands in the top row
  f.bits = 8;
  f.compression = 1;
  f.palette = bmp_test::TestPalette(2);
  // One run of three pixels with index 1, then the end of the bitmap. The stream sets nothing
  // else, and the loop below expects index 0 for the pixels after the run.
  f.pixel_data = Bytes({3, 1, 0, 1});
  const std::string file = bmp_test::Build(f);
  const DecodedBmp decoded =
      DecodeBmpTopLeft(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), 32, 32);
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.width, 8192);
  // The height comes back positive although the header holds -8192; the sign tells only the order
  // of the rows.
  EXPECT_EQ(decoded.height, 8192);
  // Checks the capacity, not the size, because a buffer reserved for the whole picture and then
  // shrunk would pass a size check. 32 * 32 is 1024 pixels, against 67108864 for the whole.
  EXPECT_EQ(decoded.pixels.capacity(), 32u * 32u);
  // Five pixels reach across the end of the run: 0 to 2 have palette entry 1, 3 and 4 have entry
  // 0.
  for (int x = 0; x < 5; ++x) {
    const RGBApixel want = f.palette[x < 3 ? 1 : 0];
    EXPECT_EQ(decoded.pixels[static_cast<std::size_t>(x)].Red, want.Red) << x;
    EXPECT_EQ(decoded.pixels[static_cast<std::size_t>(x)].Blue, want.Blue) << x;
  }
}

// The bound is inclusive: 3 x 2 = 6 pixels pass with a bound of 6 and are refused with 5. The
// message names the bound that was passed, not the default one.
TEST(BmpPixelBound, SmallerBoundRefusesLargerPictures) {
  const std::string rgb = Rgb24();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgb.data());
  EXPECT_EQ(DecodeBmp(bytes, rgb.size(), 6).error, "");
  EXPECT_EQ(DecodeBmp(bytes, rgb.size(), 5).error,
            "picture of 3 x 2 pixels is larger than 5 pixels");
}

// AllBroken is called when the tests are registered, before the first of them runs.
INSTANTIATE_TEST_SUITE_P(Bmp, BrokenFiles, ::testing::ValuesIn(AllBroken()),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // wants each name once, so a new entry in AllBroken has to keep to
                           // that. A single case can then be picked by its name, such as width_0.
                           return info.param.name;
                         });

}  // namespace
