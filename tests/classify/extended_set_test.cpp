// The extended feature set from outside: classify trains LIBLINEAR's own model
// on its vectors (a bias term included), the model file tells predict mode
// (and LIBLINEAR's predict, on the features program's export) which vectors
// it takes, the cross-validation trains on the same rows, and a set of no
// name is refused before anything is read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classifier/liblinear/classifier.h"
#include "classifier/liblinear/training_problem.h"
#include "extraction/sets/feature_set.h"
#include "extraction/stream/feature_stream.h"
#include "labels/data_set/load_file_list.h"
#include "tests/classify/image_set.h"
#include "tests/support/run_program.h"
#include "tests/support/standard_output.h"
#include "tests/support/temp_dir.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::WriteStripes;

class ExtendedSet : public testing::Test {
 protected:
  void SetUp() override {
    set_ = WriteStripes(dir_, "data", {-3, 0, 7}, 6);
    dir_.Write("data/list.txt", ListText(set_));
  }

  ProgramRun Classify(std::vector<std::string> arguments) const {
    return RunProgram(CLASSIFY_PROGRAM, arguments, dir_.path());
  }

  // The model LIBLINEAR's train() gives for the list's extended vectors,
  // each with its bias feature, at cost C.
  std::string LibraryModel(const std::string& list, double C) const {
    TFileList file_list;
    LoadFileList(dir_ / list, &file_list);
    TrainingProblem problem(file_list.size(), kExtendedBias);
    {
      CoutCapture quiet;
      StreamFeatures(
          file_list,
          [&problem](const std::vector<float>& features, std::int32_t label) {
            std::vector<float> row = features;
            row.push_back(static_cast<float>(kExtendedBias));
            problem.Add(row, label);
          },
          StreamWatchers(), FeatureSet::kExtended);
    }
    TClassifierParams params;
    params.C = C;
    TModel model;
    std::srand(1);  // LIBLINEAR's solver draws from rand(), seeded as in a fresh process
    TClassifier(params).Train(problem, &model);
    model.Save(dir_ / "library_model.txt");
    return ReadFile(dir_ / "library_model.txt");
  }

  TempDir dir_;
  ImageSet set_;
};

std::vector<std::string> LabelsOf(const std::string& predictions) {
  std::vector<std::string> labels;
  std::size_t start = 0;
  while (start < predictions.size()) {
    const std::size_t end = predictions.find('\n', start);
    const std::size_t blank = predictions.rfind(' ', end);
    labels.push_back(predictions.substr(blank + 1, end - blank - 1));
    start = end + 1;
  }
  return labels;
}

TEST_F(ExtendedSet, ModelIsLiblinearsAndTellsPredictItsSet) {
  for (const char* cost : {"0.01", "0.5"}) {
    SCOPED_TRACE(cost);
    const ProgramRun train = Classify(
        {"-t", "-d", "data/list.txt", "-m", "model.txt", "--feature_set", "extended", "-c", cost});
    ASSERT_EQ(train.status, 0) << train.err;
    const std::string model = ReadFile(dir_ / "model.txt");
    EXPECT_EQ(model, LibraryModel("data/list.txt", std::atof(cost)));
    EXPECT_NE(model.find("\nnr_feature 7872\nbias 8\n"), std::string::npos) << model.substr(0, 200);
  }

  // Predict mode takes the set from the model, and a classic model still
  // predicts as it did: the two give their own predictions, each right.
  ASSERT_EQ(Classify({"-t", "-d", "data/list.txt", "-m", "classic.txt"}).status, 0);
  for (const char* model : {"model.txt", "classic.txt"}) {
    SCOPED_TRACE(model);
    const ProgramRun predict =
        Classify({"-p", "-d", "data/list.txt", "-m", model, "-l", "predictions.txt"});
    ASSERT_EQ(predict.status, 0) << predict.err;
    const std::vector<std::string> labels = LabelsOf(ReadFile(dir_ / "predictions.txt"));
    ASSERT_EQ(labels.size(), set_.labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i], std::to_string(set_.labels[i])) << set_.names[i];
    }
  }
}

TEST_F(ExtendedSet, LiblinearPredictOnTheExportGivesClassifysLabels) {
  if (access("/usr/bin/liblinear-predict", X_OK) != 0) GTEST_SKIP() << "liblinear-tools missing";
  // A model that does not tell every picture right, so that agreeing means
  // something: another list's pictures, at a low cost.
  const ImageSet other = WriteStripes(dir_, "other", {-3, 0, 7}, 3, 20);
  dir_.Write("other/list.txt", ListText(other));
  ASSERT_EQ(Classify({"-t", "-d", "other/list.txt", "-m", "model.txt", "--feature_set=extended",
                      "-c", "0.0001"})
                .status,
            0);
  ASSERT_EQ(
      Classify({"-p", "-d", "data/list.txt", "-m", "model.txt", "-l", "predictions.txt"}).status,
      0);
  const ProgramRun exported = RunProgram(
      FEATURES_PROGRAM, {"-d", "data/list.txt", "--feature_set", "extended", "-o", "points.txt"},
      dir_.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  const ProgramRun predict = RunProgram("/usr/bin/liblinear-predict",
                                        {"points.txt", "model.txt", "labels.txt"}, dir_.path());
  ASSERT_EQ(predict.status, 0) << predict.out << predict.err;
  std::string theirs;
  for (const std::string& label : LabelsOf(ReadFile(dir_ / "predictions.txt"))) {
    theirs += label + "\n";
  }
  EXPECT_EQ(ReadFile(dir_ / "labels.txt"), theirs);
}

TEST_F(ExtendedSet, CrossValidationTrainsOnTheSameRows) {
  const ProgramRun run = Classify({"-t", "-d", "data/list.txt", "-m", "model.txt", "--feature_set",
                                   "extended", "--folds", "3", "--balance_classes"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Cross-validation in 3 folds"), std::string::npos) << run.out;
  // The stripes are told apart in every fold: the features reached the folds
  // whole.
  EXPECT_NE(run.out.find("mean precision 1.0000"), std::string::npos) << run.out;
  EXPECT_NE(ReadFile(dir_ / "model.txt").find("\nnr_feature 7872\nbias 8\n"), std::string::npos);

  const ProgramRun search = Classify({"-t", "-d", "data/list.txt", "-m", "searched.txt",
                                      "--feature_set", "extended", "--search_cost"});
  ASSERT_EQ(search.status, 0) << search.err;
  EXPECT_NE(search.out.find("Chosen: C = "), std::string::npos) << search.out;
  EXPECT_NE(ReadFile(dir_ / "searched.txt").find("\nnr_feature 7872\nbias 8\n"), std::string::npos);
}

TEST_F(ExtendedSet, ANameOfNoSetIsRefusedBeforeTheListIsRead) {
  const std::string refusal =
      "Error! Option --feature_set takes the name of a feature set, classic or extended, not "
      "\"fancy\".\n";
  const ProgramRun classify =
      Classify({"-t", "-d", "missing.txt", "-m", "model.txt", "--feature_set", "fancy"});
  EXPECT_EQ(classify.status, 1);
  EXPECT_EQ(classify.out, "");
  EXPECT_EQ(classify.err, refusal);
  const ProgramRun features =
      RunProgram(FEATURES_PROGRAM,
                 {"-d", "missing.txt", "--feature_set", "fancy", "-o", "points.txt"}, dir_.path());
  EXPECT_EQ(features.status, 1);
  EXPECT_EQ(features.out, "");
  EXPECT_EQ(features.err, refusal);
  EXPECT_NE(access((dir_ / "model.txt").c_str(), F_OK), 0);
  EXPECT_NE(access((dir_ / "points.txt").c_str(), F_OK), 0);
}

}  // namespace
