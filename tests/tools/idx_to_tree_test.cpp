/*
 * Writes a three-picture split as a tree of class folders, once as PNG and once as JPEG, and reads
 * the files back through the picture header reader and the square decoder. Both rounds share one
 * folder under different tree names, and the PNG tree then serves to show that an existing tree is
 * refused.
 */
#include "tools/idx_to_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pictures/header/picture_header.h"
#include "pictures/square/square_picture.h"
#include "tests/support/temp_dir.h"

namespace {

// Three 2 x 2 pictures of one grey each (10, 20, 30), labels 0, 9 and 0.
IdxSplit SmallSplit() {
  IdxSplit split;
  split.images.in_file = 3;
  split.images.rows = 2;
  split.images.columns = 2;
  // Four samples fill one 2 x 2 picture.
  for (std::uint8_t grey : {10, 20, 30})
    split.images.pixels.insert(split.images.pixels.end(), 4, grey);
  split.labels.in_file = 3;
  split.labels.values = {0, 9, 0};
  return split;
}

TEST(WriteClassTree, WritesEachPictureInItsClassFolderAtTheSide) {
  TempDir dir;
  std::string error;
  for (const char* extension : {".png", ".jpg"}) {
    const std::string name = std::string("train") + extension;
    ASSERT_TRUE(WriteClassTree(dir.path(), name, SmallSplit(), 8, extension,
                               FashionMnistClassNames(), &error))
        << error;
    const std::string base = dir / name;
    // Numbers follow the place in the split, not in the class: the third picture has label 0 again
    // and becomes 00002 beside 00000.
    const std::pair<std::string, int> files[] = {
        {"T-shirt top/00000", 10}, {"Ankle boot/00001", 20}, {"T-shirt top/00002", 30}};
    for (const auto& [file, grey] : files) {
      std::ifstream in(base + "/" + file + extension, std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      const PictureHeader header = ReadPictureHeader(bytes);
      EXPECT_EQ(header.kind,
                extension == std::string(".png") ? PictureKind::kPng : PictureKind::kJpeg);
      EXPECT_EQ(header.width, 8u) << file << extension;
      EXPECT_EQ(header.height, 8u) << file << extension;
      // Decoded at its own side: the pixels as written.
      const SquarePicture picture = MakeSquarePicture(bytes, 8);
      ASSERT_EQ(picture.failure, PictureFailure::kNone)
          << file << extension << " " << picture.reason;
      for (int channel = 0; channel < 3; ++channel) {
        // Row 4, column 4 of the 8 x 8 picture, three samples a pixel: index 108 for channel 0.
        // The tolerance of 2 leaves room for JPEG's loss.
        EXPECT_NEAR(picture.pixels[(4 * 8 + 4) * 3 + channel], grey, 2) << file << extension;
      }
    }
    // The staging folder must be gone once the tree stands under its own name.
    EXPECT_FALSE(std::filesystem::exists(dir / ("." + name + ".staging")));
  }
  // An existing tree is not written over.
  EXPECT_FALSE(WriteClassTree(dir.path(), "train.png", SmallSplit(), 8, ".png",
                              FashionMnistClassNames(), &error));
  EXPECT_NE(error.find("exists already"), std::string::npos);
}

}  // namespace
