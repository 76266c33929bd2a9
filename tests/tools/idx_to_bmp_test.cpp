// The IDX reader and the split writer behind fashion_mnist_to_bmp, on tiny
// gzip-compressed IDX files made here.

#include "tools/idx_to_bmp.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "tests/support/temp_dir.h"

namespace {

// Both sides the tests pass to ReadIdxSplit and expect back from it.
constexpr int kSide = 28;
// One byte per grey pixel: 28 * 28 = 784 bytes a picture.
constexpr std::size_t kImageBytes = kSide * kSide;

// Compresses raw in one deflate call. The output is first sized by deflateBound, which is enough
// for Z_FINISH to reach Z_STREAM_END at once, and is then cut to total_out, since spare zero bytes
// would count as data after the stream. Adding 16 to the window bits makes zlib write a gzip
// header and trailer instead of its own wrapper.
std::string Gzip(const std::string& raw) {
  z_stream stream{};
  EXPECT_EQ(
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  std::string out(deflateBound(&stream, raw.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Highest byte first, as IDX headers store numbers: 0x803 becomes 00 00 08 03. The cast keeps the
// low byte of each shifted value.
void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The magic number, then one 32-bit size per dimension. Nothing ties the sizes to the data that
// follows, which lets the broken cases announce counts the data does not hold.
std::string Header(std::uint32_t magic, const std::vector<std::uint32_t>& dims) {
  std::string out;
  PutBigEndian(out, magic);
  for (std::uint32_t dim : dims) PutBigEndian(out, dim);
  return out;
}

// Every pixel of every picture differs from its neighbours and from the same
// pixel of the other pictures, so a swapped axis or picture shows.
std::uint8_t PixelValue(std::size_t image, int x, int y) {
  // In picture 0, x=2, y=3 gives 3 * 28 + 2 = 86, while the swapped x=3, y=2 gives 59. The same
  // pixel of picture 1 is 86 + 97 = 183. Sums from 256 up wrap around.
  return static_cast<std::uint8_t>(
      (image * 97 + static_cast<std::size_t>(y) * 28 + static_cast<std::size_t>(x)) % 256);
}

// Picture by picture, row by row from the top, x running fastest. ExpectPicturesRoundTrip relies
// on this order when it asks PixelValue for the value at x, y.
std::string Pixels(std::size_t images) {
  std::string out;
  for (std::size_t i = 0; i < images; ++i) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) out.push_back(static_cast<char>(PixelValue(i, x, y)));
    }
  }
  return out;
}

// Labels 9, 0 and 3. The length has to be given because the middle byte is zero, where a plain C
// string would end.
const std::string kLabels = std::string("\x09\x00\x03", 3);

std::string GoodImages() {
  return Gzip(Header(0x803, {3, kSide, kSide}) + Pixels(3));
}
std::string GoodLabels() {
  return Gzip(Header(0x801, {3}) + kLabels);
}

std::string ListOf(const std::string& name, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    list += name + "/0000" + std::to_string(i) + ".bmp " +
            std::to_string(static_cast<unsigned char>(kLabels[i])) + "\n";
  }
  return list;
}

// Reads the pictures back through BMP and compares them with PixelValue, the same source the IDX
// data was made from. A grey value must come back in all three colour channels. A failed ASSERT
// leaves just this helper, so the calling test goes on.
void ExpectPicturesRoundTrip(const std::string& folder, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    BMP picture;
    const std::string path = folder + "/0000" + std::to_string(i) + ".bmp";
    ASSERT_TRUE(picture.ReadFromFile(path)) << path;
    ASSERT_EQ(picture.TellWidth(), kSide);
    ASSERT_EQ(picture.TellHeight(), kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const RGBApixel p = picture.GetPixel(x, y);
        const std::uint8_t want = PixelValue(i, x, y);
        ASSERT_EQ(p.Blue, want) << path << " at " << x << "," << y;
        ASSERT_EQ(p.Green, want) << path << " at " << x << "," << y;
        ASSERT_EQ(p.Red, want) << path << " at " << x << "," << y;
      }
    }
  }
}

// Sorted, because directory_iterator gives names in no fixed order and the caller compares the
// whole list.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Takes valid files through ReadIdxSplit and WriteBmpSplit and checks the list and the pictures on
// disk.
TEST(IdxToBmp, PicturesAndLabelsRoundTrip) {
  TempDir dir;
  const std::string images = dir.Write("images.gz", GoodImages());
  const std::string labels = dir.Write("labels.gz", GoodLabels());
  // An empty take keeps all three pictures, the second round keeps two. The larger split must come
  // first: both rounds write to the same folder, so a 00002.bmp left over from the first would
  // show in the final count.
  for (const std::optional<std::uint32_t> take :
       {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(2)}) {
    const std::size_t count = take.value_or(3);
    SCOPED_TRACE(count);
    IdxSplit split;
    std::string error;
    ASSERT_TRUE(ReadIdxSplit(images, labels, kSide, kSide, take, &split, &error)) << error;
    // in_file stays at the 3 pictures the file holds even when take keeps 2.
    EXPECT_EQ(split.images.in_file, 3u);
    EXPECT_EQ(split.images.Kept(), count);
    const std::string out = dir / "set";
    ASSERT_TRUE(WriteBmpSplit(out, "train", split, &error)) << error;

    EXPECT_EQ(ReadFile(out + "/train.txt"), ListOf("train", count));
    ExpectPicturesRoundTrip(out + "/train", count);
    // A second run replaces the first split whole, staging folder included.
    EXPECT_EQ(FolderEntries(out), (std::vector<std::string>{"train", "train.txt"}));
    EXPECT_EQ(FolderEntries(out + "/train").size(), count);
  }
}

// Builds the split by hand, so that the mismatch reaches WriteBmpSplit's own check without passing
// through ReadIdxSplit.
TEST(IdxToBmp, WriteRefusesPicturesWithoutTheirLabels) {
  IdxSplit split;
  split.images.rows = split.images.columns = kSide;
  // 2 * 784 zero bytes make two whole black pictures.
  split.images.pixels.assign(2 * kImageBytes, 0);
  split.labels.values = {1};  // one label short
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteBmpSplit(dir / "set", "test", split, &error));
  EXPECT_NE(error.find("2 images but 1 labels"), std::string::npos) << error;
  // The refusal must come before a list file is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "set/test.txt"));
}

// Intact compressed data in the wrong wrapper: compress writes the zlib format, not gzip. size
// goes in as the room available and comes back as the length used.
std::string ZlibWrapped(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(raw.data()), raw.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// drop must not exceed the length, or the unsigned subtraction wraps. A gzip stream ends in an
// 8-byte trailer, so the drops of 3 and 5 used below leave the compressed data whole and cut just
// the trailer.
std::string Truncated(std::string bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

// from_end counts from 1 for the last byte. The gzip trailer is four CRC bytes and then four
// length bytes, so 6 lands inside the CRC. XOR with a nonzero value is sure to change the byte.
std::string WithByteFlipped(std::string bytes, std::size_t from_end) {
  bytes[bytes.size() - from_end] ^= 0x5A;
  return bytes;
}

// One faulty pair of files, with what ReadIdxSplit should say about it.
struct BrokenCase {
  const char* name;
  std::string images;  // file contents; "missing" leaves the file out
  std::string labels;
  // Empty asks for all pictures, a number for that many from the start.
  std::optional<std::uint32_t> take;
  bool labels_at_fault;  // whose path leads the message
  const char* message;   // part of the message
};

// Runs ReadIdxSplit on one fault at a time. Each message must begin with the path of the file at
// fault and contain the expected text, and the split must stay empty.
TEST(IdxToBmp, BrokenInputIsRefusedWithItsFileNamed) {
  // Uncompressed on purpose: the cases use it bare, in a zlib wrapper and cut short. Cutting 100
  // bytes takes part of the third picture's 784, which leaves 2 whole ones.
  const std::string images_3 = Header(0x803, {3, kSide, kSide}) + Pixels(3);
  // Cases that set take to 1 show that a fault beyond the first picture is still found. Where a
  // count or size in a header is the fault, the gzip layer is intact, so the refusal has to come
  // from the IDX checks.
  const std::vector<BrokenCase> cases = {
      {"missing file", "missing", GoodLabels(), {}, false, "cannot be opened"},
      {"empty file", "", GoodLabels(), {}, false, "truncated"},
      {"gzip trailer cut", Truncated(GoodImages(), 5), GoodLabels(), {}, false, "truncated"},
      {"gzip cut mid-stream", GoodImages().substr(0, 40), GoodLabels(), {}, false, "truncated"},
      {"labels gzip cut", GoodImages(), Truncated(GoodLabels(), 3), {}, true, "truncated"},
      {"cut even when only the first is taken", Truncated(GoodImages(), 5), GoodLabels(), 1, false,
       "truncated"},
      {"not gzip", images_3, GoodLabels(), {}, false, "not intact gzip data"},
      {"zlib wrapper", ZlibWrapped(images_3), GoodLabels(), {}, false, "not intact gzip data"},
      {"crc wrong",
       WithByteFlipped(GoodImages(), 6),
       GoodLabels(),
       {},
       false,
       "not intact gzip data"},
      {"bytes after the gzip stream",
       GoodImages() + "junk",
       GoodLabels(),
       {},
       false,
       "data after the end of its gzip stream"},
      {"images magic",
       Gzip(Header(0x801, {3, kSide, kSide}) + Pixels(3)),
       GoodLabels(),
       {},
       false,
       "magic 0x00000803 expected, 0x00000801 found"},
      {"labels magic",
       GoodImages(),
       Gzip(Header(0x803, {3}) + kLabels),
       {},
       true,
       "magic 0x00000801 expected, 0x00000803 found"},
      {"header cut",
       Gzip(Header(0x803, {3, kSide})),
       GoodLabels(),
       {},
       false,
       "ends inside its IDX header"},
      {"rows",
       Gzip(Header(0x803, {3, 27, kSide}) + Pixels(3)),
       GoodLabels(),
       {},
       false,
       "27 x 28 pixels, not 28 x 28"},
      {"columns",
       Gzip(Header(0x803, {3, kSide, 32}) + Pixels(3)),
       GoodLabels(),
       {},
       false,
       "28 x 32 pixels, not 28 x 28"},
      {"count above data",
       Gzip(Header(0x803, {4, kSide, kSide}) + Pixels(3)),
       GoodLabels(),
       {},
       false,
       "announcing 4 images, but its data ends after 3"},
      {"huge count", Gzip(Header(0x803, {0xFFFFFFFF, kSide, kSide}) + Pixels(3)), GoodLabels(), 1,
       false, "announcing 4294967295 images, but its data ends after 3"},
      {"picture cut",
       Gzip(images_3.substr(0, images_3.size() - 100)),
       GoodLabels(),
       {},
       false,
       "data ends after 2"},
      {"count below data",
       Gzip(Header(0x803, {2, kSide, kSide}) + Pixels(3)),
       GoodLabels(),
       {},
       false,
       "data after the 2 images its header announces"},
      {"label count above data",
       GoodImages(),
       Gzip(Header(0x801, {4}) + kLabels),
       {},
       true,
       "announcing 4 labels, but its data ends after 3"},
      {"fewer labels than images",
       GoodImages(),
       Gzip(Header(0x801, {2}) + kLabels.substr(0, 2)),
       {},
       false,
       "holds 3 images but"},
      {"more asked than there are", GoodImages(), GoodLabels(), 4, false,
       "holds 3 images, fewer than the 4 asked for"},
      {"no images",
       Gzip(Header(0x803, {0, kSide, kSide})),
       Gzip(Header(0x801, {0})),
       {},
       false,
       "holds no images"},
  };
  // A fresh folder for each case, so no file of an earlier one can stand in for a missing one.
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string images = dir / "images.gz";
    // The path is formed even when the file is left out, since the message must still name it.
    if (c.images != "missing") dir.Write("images.gz", c.images);
    const std::string labels = dir.Write("labels.gz", c.labels);
    IdxSplit split;
    std::string error;
    EXPECT_FALSE(ReadIdxSplit(images, labels, kSide, kSide, c.take, &split, &error));
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the path.
    EXPECT_EQ(error.rfind(c.labels_at_fault ? labels : images, 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Holds for label faults too, where the images file alone was good: a failed read hands over
    // neither half.
    EXPECT_TRUE(split.images.pixels.empty());
    EXPECT_TRUE(split.labels.values.empty());
  }
}

}  // namespace
