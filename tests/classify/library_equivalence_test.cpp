// classify against the library's own API on the same lists: LoadImages,
// ExtractFeatures and TClassifier give the model file, the predictions file
// and the standard output that the program gives, error cases included.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "classifier/liblinear/classifier.h"
#include "extraction/extract_features.h"
#include "extraction/load_images.h"
#include "labels/data_set/load_file_list.h"
#include "labels/data_set/save_predictions.h"
#include "tests/classify/image_set.h"
#include "tests/support/run_program.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::WriteStripes;

// Where two long texts part, with a little context.
std::string FirstDifference(const std::string& program, const std::string& library) {
  // If one text is a prefix of the other, this stops at the shorter one's end, so the substr calls
  // below still start within both texts.
  std::size_t at = 0;
  while (at < program.size() && at < library.size() && program[at] == library[at]) ++at;
  // Up to 80 shared characters lead in: texts that part at 100 are shown from 20, with 120
  // characters from the difference on.
  const std::size_t from = at < 80 ? 0 : at - 80;
  return "program: ..." + program.substr(from, 200) + "\nlibrary: ..." + library.substr(from, 200);
}

// The features of a list as the library's stages make them; false when the
// extraction raised its error.
bool LibraryFeatures(const std::string& list_path, TFileList* file_list, TFeatures* features) {
  LoadFileList(list_path, file_list);
  TDataSet data_set;
  LoadImages(*file_list, &data_set);
  bool extracted = true;
  try {
    // ExtractFeatures reports failure by throwing a std::string; catching it here lets the images
    // be cleared on that path too.
    ExtractFeatures(data_set, features);
  } catch (const std::string&) {
    extracted = false;
  }
  ClearDataset(&data_set);
  return extracted;
}

// Trains in this process and saves the model. When the extraction fails it returns without writing
// a file, and the tests take the missing file as the sign of failure.
void LibraryTrain(const std::string& list_path, const std::string& model_path) {
  TFileList file_list;
  TFeatures features;
  if (!LibraryFeatures(list_path, &file_list, &features)) return;
  TClassifierParams params;
  // The program is run without -c, so the models can match only if this equals the cost it uses by
  // default.
  params.C = 0.01;
  TModel model;
  std::srand(1);  // LIBLINEAR's solver draws from rand(), seeded as in a fresh process
  TClassifier(params).Train(features, &model);
  model.Save(model_path);
}

// Predicts in this process. A failed extraction or a model that did not load ends it before any
// predictions file is written.
void LibraryPredict(const std::string& list_path, const std::string& model_path,
                    const std::string& predictions_path) {
  TFileList file_list;
  TFeatures features;
  if (!LibraryFeatures(list_path, &file_list, &features)) return;
  TModel model;
  model.Load(model_path);
  if (model.get() == nullptr) return;
  std::vector<std::int32_t> labels;
  TClassifier(TClassifierParams{}).Predict(features, model, &labels);
  std::string error;
  SavePredictions(file_list, labels, predictions_path, &error);
}

class LibraryEquivalence : public testing::Test {
 protected:
  // Writes the pictures first, then the lists that name them, then a model trained on the plain
  // stripes list for the predict test to use.
  void SetUp() override {
    const ImageSet set = WriteStripes(dir_, "data", {-3, 0, 7}, 3);
    const std::string stripes = ListText(set);
    const auto grey = [](int x, int y) {
      // The level wraps at 256: at x = 7, y = 1 it is 270 % 256 = 14, and the third channel gets
      // 241.
      const auto level = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
      return RGBApixel{level, level, static_cast<std::uint8_t>(255 - level), 0};
    };
    ASSERT_TRUE(Write24BitBmp(dir_ / "data/img/big.bmp", 40, 40, grey));
    ASSERT_TRUE(Write24BitBmp(dir_ / "data/img/small.bmp", 15, 15, grey));
    ASSERT_TRUE(Write24BitBmp(dir_ / "data/img/other.bmp", 30, 18, grey));
    dir_.Write("data/img/text.bmp", "not a picture");
    // Each entry is a name for the trace and the list's text. The stripes are nine pictures of 24
    // x 24; the other entries add missing or undecodable files and other sizes, with the odd-sized
    // picture placed first or last because the position is part of the case.
    lists_ = {
        {"stripes", stripes},
        {"unreadable files", "img/none.bmp 1\n" + stripes + "img/text.bmp 0\nimg/gone.bmp 7\n"},
        {"later images of other sizes", stripes + "img/other.bmp -3\nimg/big.bmp 0\n"},
        {"oversized first image", "img/big.bmp 1\n" + stripes + "img/none.bmp 2\n"},
        {"too small first image", "img/small.bmp 1\n" + stripes},
    };
    for (std::size_t n = 0; n < lists_.size(); ++n) {
      dir_.Write("data/list" + std::to_string(n) + ".txt", lists_[n].second);
    }
    // List 0 must stay the plain stripes, as this model has to exist for every predict case.
    LibraryTrain(ListPath(0), dir_ / "good_model.txt");
    ASSERT_FALSE(ReadFile(dir_ / "good_model.txt").empty());
  }

  // The list files are numbered by their position in lists_, which SetUp fills before writing
  // them.
  std::string ListPath(std::size_t n) const {
    return dir_ / ("data/list" + std::to_string(n) + ".txt");
  }

  TempDir dir_;
  std::vector<std::pair<std::string, std::string>> lists_;
};

// Runs each list through LibraryTrain and through the program, then compares standard output,
// model text, whether a model file exists, and exit status.
TEST_F(LibraryEquivalence, Train) {
  for (std::size_t n = 0; n < lists_.size(); ++n) {
    SCOPED_TRACE(lists_[n].first);
    const std::string library_model = dir_ / "library_model.txt";
    const std::string program_model = dir_ / "program_model.txt";
    // Both files are reused from list to list; a model left by the previous list would pass for
    // the output of a run that wrote none.
    std::remove(library_model.c_str());
    std::remove(program_model.c_str());
    const std::string printed = StandardOutputOf([&] { LibraryTrain(ListPath(n), library_model); });
    const ProgramRun run =
        RunProgram(CLASSIFY_PROGRAM, {"-d", ListPath(n), "-m", program_model, "-t"});
    // Comparing inside EXPECT_TRUE keeps a failure message to the place where the texts part
    // instead of printing both in full.
    EXPECT_TRUE(run.out == printed) << FirstDifference(run.out, printed);
    EXPECT_TRUE(ReadFile(program_model) == ReadFile(library_model));
    // Checked apart from the contents, so that a missing file is not taken for an empty one.
    EXPECT_EQ(access(program_model.c_str(), F_OK) == 0, access(library_model.c_str(), F_OK) == 0);
    // The library's file sets the expected status: 0 when it was written, 1 when training stopped
    // early.
    EXPECT_EQ(run.status, access(library_model.c_str(), F_OK) == 0 ? 0 : 1) << run.err;
  }
}

TEST_F(LibraryEquivalence, PredictWithAModelAndWithout) {
  // Nothing writes no_model.txt, so that round covers a model that cannot be loaded; with five
  // lists this makes ten cases.
  for (const std::string model : {"good_model.txt", "no_model.txt"}) {
    for (std::size_t n = 0; n < lists_.size(); ++n) {
      SCOPED_TRACE(model + ", " + lists_[n].first);
      const std::string library_predictions = dir_ / "library_predictions.txt";
      const std::string program_predictions = dir_ / "program_predictions.txt";
      std::remove(library_predictions.c_str());
      std::remove(program_predictions.c_str());
      const std::string printed =
          StandardOutputOf([&] { LibraryPredict(ListPath(n), dir_ / model, library_predictions); });
      const ProgramRun run = RunProgram(CLASSIFY_PROGRAM, {"-d", ListPath(n), "-m", dir_ / model,
                                                           "-p", "-l", program_predictions});
      EXPECT_TRUE(run.out == printed) << FirstDifference(run.out, printed);
      EXPECT_EQ(ReadFile(program_predictions), ReadFile(library_predictions));
      // Whether the library side got as far as writing predictions decides both the file and the
      // exit status expected of the program.
      const bool written = access(library_predictions.c_str(), F_OK) == 0;
      EXPECT_EQ(access(program_predictions.c_str(), F_OK) == 0, written);
      EXPECT_EQ(run.status, written ? 0 : 1) << run.err;
    }
  }
}

}  // namespace
