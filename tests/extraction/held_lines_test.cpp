// The extraction's held lines come out as they went in, in order, while the
// lines of pictures that print what a blank picture of their sides prints
// are held as those sides only.

#include "extraction/stream/held_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "bmp/bmp.h"
#include "messages/cout_into.h"

namespace {

// Stands in for the extraction: a blank picture of w x h prints w * h + 1
// lines naming its sides; one 7 pixels wide cannot be rendered.
std::optional<std::string> FakeLines(int width, int height) {
  if (width == 7) return std::nullopt;
  std::string lines;
  for (int n = 0; n <= width * height; ++n) {
    lines += "clamped in " + std::to_string(width) + " x " + std::to_string(height) + "\n";
  }
  return lines;
}

TEST(HeldLines, PrintsWhatWasAddedInOrderHoldingOnlyOddTextAsText) {
  // A few bytes in memory: the text spills to the file, and is taken back
  // from it piece by piece between the rendered runs.
  HeldLines held(FakeLines, 16);
  std::string expected;
  std::size_t odd_bytes = 0;
  const auto add = [&](const std::string& text, int width, int height, bool odd) {
    held.Add(text, width, height);
    expected += text;
    if (odd) odd_bytes += text.size();
  };
  for (int n = 0; n < 1000; ++n) add(*FakeLines(1, 1), 1, 1, false);
  held.AddText("Error. The first picture\n");
  expected += "Error. The first picture\n";
  odd_bytes += 25;
  for (int n = 0; n < 3; ++n) add(*FakeLines(5, 3), 5, 3, false);
  add("a line that is no blank picture's\n", 1, 1, true);
  add(*FakeLines(1, 1), 1, 1, false);
  add("a picture that cannot be rendered\n", 7, 7, true);
  add("", 2, 2, false);
  add(*FakeLines(5, 3), 5, 3, false);
  EXPECT_EQ(held.text_bytes(), odd_bytes);
  std::ostringstream printed;
  held.PrintTo(printed);
  EXPECT_EQ(printed.str(), expected);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.text_bytes(), 0u);
}

// What the held sides stand on: the lines a picture smaller than the working
// size gives depend on its sides alone, not on its pixels.
TEST(HeldLines, ABlankPictureOfTheSidesGivesThePicturesLines) {
  BMP frame;
  ASSERT_TRUE(frame.SetSize(24, 20));
  std::optional<ImageFeatures> extraction;
  const HeldLines::Render render = BlankPictureLines(&extraction);
  EXPECT_EQ(render(1, 1), std::nullopt) << "no working size yet";
  extraction.emplace(frame, ExtractionPath::kFastest);
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{30, 2}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    BMP picture;
    ASSERT_TRUE(picture.SetSize(width, height));
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        picture.SetPixel(
            x, y,
            RGBApixel{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(70 * y), 9, 0});
      }
    }
    std::stringbuf lines;
    {
      const CoutInto capture(&lines);
      extraction->Compute(picture);
    }
    ASSERT_NE(lines.str(), "");
    EXPECT_EQ(render(width, height), lines.str());
  }
}

}  // namespace
