// StreamFeatures against LoadImages + ExtractFeatures on the same lists: the
// same vectors and labels in the same order, the same lines in the same
// order, the same error after the same reads.

#include "extraction/stream/feature_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "extraction/extract_features.h"
#include "extraction/load_images.h"
#include "feature_test_support.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

using feature_test::Gray;

struct Outcome {
  TFeatures features;
  std::string printed;
  std::string raised;  // text of a raised std::string, or empty
};

Outcome ThroughTheDataSet(const TFileList& file_list) {
  Outcome outcome;
  TDataSet data_set;
  {
    CoutCapture capture;
    try {
      LoadImages(file_list, &data_set);
      ExtractFeatures(data_set, &outcome.features);
    } catch (const std::string& text) {
      outcome.raised = text;
    }
    outcome.printed = capture.Text();
  }
  ClearDataset(&data_set);
  return outcome;
}

Outcome Streamed(const TFileList& file_list, FeatureSet set = FeatureSet::kClassic) {
  Outcome outcome;
  CoutCapture capture;
  try {
    StreamFeatures(
        file_list,
        [&outcome](const std::vector<float>& features, std::int32_t label) {
          outcome.features.emplace_back(features, label);
        },
        StreamWatchers(), set);
  } catch (const std::string& text) {
    outcome.raised = text;
  }
  outcome.printed = capture.Text();
  return outcome;
}

// Pictures of several sizes, a file that is not a picture, and a name with
// no file behind it.
class FeatureStream : public testing::Test {
 protected:
  void SetUp() override {
    const auto noise = [](int x, int y) {
      const unsigned v =
          (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
      return RGBApixel{static_cast<std::uint8_t>(v >> 3), static_cast<std::uint8_t>(v >> 11),
                       static_cast<std::uint8_t>(v >> 19), 0};
    };
    const auto disc = [](int x, int y) {
      return Gray((x - 12) * (x - 12) + (y - 15) * (y - 15) < 50 ? 230 : 10);
    };
    const struct {
      const char* name;
      int width, height;
      PixelSource pixel;
    } pictures[] = {
        {"noise28", 28, 28, noise}, {"disc28", 28, 28, disc}, {"noise32", 32, 32, noise},
        {"one", 1, 1, disc},        {"wide", 20, 30, noise},  {"big", 40, 40, noise},
        {"small", 15, 15, disc},    {"tall", 12, 40, disc},   {"tower", 40, 300, noise}};
    for (const auto& picture : pictures) {
      ASSERT_TRUE(Write24BitBmp(dir_ / (std::string(picture.name) + ".bmp"), picture.width,
                                picture.height, picture.pixel));
    }
    dir_.Write("text.bmp", "not a picture");
  }

  TFileList List(const std::vector<std::string>& names) const {
    TFileList file_list;
    for (std::size_t n = 0; n < names.size(); ++n) {
      file_list.emplace_back(dir_ / (names[n] + ".bmp"), static_cast<std::int32_t>(n) * 3 - 4);
    }
    return file_list;
  }

  TempDir dir_;
};

TEST_F(FeatureStream, GivesWhatTheDataSetPathGives) {
  const std::map<std::string, std::vector<std::string>> lists = {
      {"plain", {"noise28", "disc28", "noise28"}},
      {"unreadable files", {"noise28", "missing", "text", "disc28", "missing"}},
      {"later images of other sizes",
       {"disc28", "noise32", "one", "wide", "big", "tall", "noise28"}},
      {"non-square first", {"wide", "noise28", "missing", "one"}},
      {"oversized first", {"big", "noise28", "missing", "text", "disc28"}},
      {"oversized first, tall", {"tall", "missing", "noise28"}},
      // More clamped reads than the BMP layer warns about, and its count of the rest.
      {"oversized first, reads beyond the warning limit", {"tower", "noise28", "missing"}},
      {"too small first", {"small", "missing", "noise28"}},
      {"unreadable first", {"missing", "noise28", "text"}},
      // Lines enough to be held outside memory before they are printed.
      {"many warnings",
       {"noise32", "one", "one", "one", "one", "one", "one", "one", "one", "one", "missing"}},
      {"empty", {}},
  };
  for (const auto& [name, names] : lists) {
    SCOPED_TRACE(name);
    const TFileList file_list = List(names);
    const Outcome expected = ThroughTheDataSet(file_list);
    const Outcome streamed = Streamed(file_list);
    EXPECT_EQ(streamed.raised, expected.raised);
    EXPECT_TRUE(streamed.printed == expected.printed)
        << "streamed:\n"
        << streamed.printed.substr(0, 2000) << "\nexpected:\n"
        << expected.printed.substr(0, 2000);
    ASSERT_EQ(streamed.features.size(), expected.features.size());
    for (std::size_t n = 0; n < expected.features.size(); ++n) {
      EXPECT_EQ(streamed.features[n].second, expected.features[n].second);
      EXPECT_EQ(std::memcmp(streamed.features[n].first.data(), expected.features[n].first.data(),
                            expected.features[n].first.size() * sizeof(float)),
                0)
          << "image " << n;
    }
    // The extended set reads and prints exactly as the classic one, and
    // gives a vector of its own length for every vector of the classic set.
    const Outcome extended = Streamed(file_list, FeatureSet::kExtended);
    EXPECT_EQ(extended.raised, expected.raised);
    EXPECT_TRUE(extended.printed == expected.printed) << extended.printed.substr(0, 2000);
    ASSERT_EQ(extended.features.size(), expected.features.size());
    for (const auto& [features, label] : extended.features) {
      EXPECT_EQ(features.size(), static_cast<std::size_t>(kExtendedFeatureCount));
    }
  }
}

// A handler that throws ends the stream at once: the lines held back so far
// are printed, no later picture is read.
TEST_F(FeatureStream, HandlerErrorEndsTheStreamAfterTheHeldLines) {
  const TFileList file_list = List({"noise28", "one", "missing"});
  CoutCapture capture;
  int calls = 0;
  EXPECT_THROW(StreamFeatures(file_list,
                              [&calls](const std::vector<float>&, std::int32_t) {
                                if (++calls == 2) throw std::runtime_error("stop");
                              }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  const std::string printed = capture.Text();
  EXPECT_NE(printed.find("EasyBMP Warning: Attempted to access non-existent pixel;"),
            std::string::npos);
  EXPECT_EQ(printed.find("Cannot open file"), std::string::npos) << printed;
}

// Watchers hear of every read, also after the extraction stopped, and of
// output to come before each time it comes; the output stays the same.
TEST_F(FeatureStream, WatchersHearOfEveryReadAndOfOutputFirst) {
  const struct {
    const char* name;
    std::vector<std::string> names;
    std::vector<bool> readable;
  } lists[] = {
      {"plain", {"noise28", "disc28"}, {true, true}},
      {"unreadable files", {"noise28", "missing", "text", "disc28"}, {true, false, false, true}},
      {"oversized first", {"big", "missing", "noise28"}, {true, false, true}},
      {"unreadable first", {"missing", "noise28"}, {false, true}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    const TFileList file_list = List(list.names);
    const Outcome unwatched = Streamed(file_list);

    std::vector<bool> readable;
    bool announced = false;  // before_printing called since output last grew
    bool unannounced_output = false;
    std::string printed;
    {
      CoutCapture capture;
      std::size_t seen = 0;
      const auto look = [&] {
        const std::size_t now = capture.Text().size();
        if (now == seen) return;
        unannounced_output = unannounced_output || !announced;
        announced = false;
        seen = now;
      };
      StreamWatchers watchers;
      watchers.on_read = [&](std::size_t index, const BMP&, bool ok) {
        look();
        EXPECT_EQ(index, readable.size());
        readable.push_back(ok);
      };
      watchers.before_printing = [&] {
        look();
        announced = true;
      };
      try {
        StreamFeatures(
            file_list, [](const std::vector<float>&, std::int32_t) {}, watchers);
      } catch (const std::string&) {
      }
      look();
      printed = capture.Text();
    }
    EXPECT_EQ(readable, list.readable);
    EXPECT_EQ(printed, unwatched.printed);
    EXPECT_FALSE(unannounced_output);
  }
}

}  // namespace
