// classify's train and predict modes end to end, through the built programs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/classify/image_set.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::PredictionsText;
using workflows_test::WriteStripes;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Adds one for each newline, so a last line without one would not be counted.
std::size_t CountLines(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Holds a small set of pictures and its list in a folder of its own. No model is made here: each
// test trains what it needs, and FailedRun below adds one for its cases.
class Workflows : public testing::Test {
 protected:
  void SetUp() override {
    // Nine pictures in three classes. A negative label, zero and one near the 32-bit limit must
    // all come through the model and prediction files unchanged.
    set_ = WriteStripes(dir_, "data", {-3, 0, 2000000000}, 3);
    dir_.Write("data/train.txt", ListText(set_));
  }

  // Runs classify in the test's folder.
  ProgramRun Classify(const std::vector<std::string>& args) const {
    return RunProgram(CLASSIFY_PROGRAM, args, dir_.path());
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  TempDir dir_;
  ImageSet set_;
};

// Follows one model through the three steps: training writes it, predicting reads it and writes
// the labels, and evaluating compares these with the list that was trained on.
TEST_F(Workflows, TrainThenPredictThenEvaluate) {
  const ProgramRun train =
      Classify({"--data_set", "data/train.txt", "--model", "model.txt", "--train"});
  ASSERT_EQ(train.status, 0) << train.out << train.err;
  EXPECT_TRUE(Contains(train.out, "optimization finished")) << train.out;  // LIBLINEAR's own lines
  EXPECT_EQ(train.err, "");
  const std::string model = ReadFile(dir_ / "model.txt");
  // The newline belongs to the text looked for, so a longer number that begins with the same
  // digits would not match.
  EXPECT_TRUE(Contains(model, "nr_feature 7616\n")) << model;
  EXPECT_TRUE(Contains(model, "label -3 0 2000000000\n")) << model;

  const ProgramRun predict = Classify({"--data_set", "data/train.txt", "--model", "model.txt",
                                       "--predict", "--predicted_labels", "out.txt"});
  ASSERT_EQ(predict.status, 0) << predict.out << predict.err;
  // The expected labels are the stored ones, so the model must get all of its own training
  // pictures right. That is also why the evaluation below expects a precision of 1.
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), PredictionsText("data", set_, set_.labels));
  EXPECT_EQ(ReadFile(dir_ / "model.txt"), model);  // predicting leaves the model alone

  const ProgramRun evaluate =
      RunProgram(EVALUATE_PROGRAM, {"-g", "data/train.txt", "-p", "out.txt"}, dir_.path());
  EXPECT_EQ(evaluate.status, 0);
  EXPECT_TRUE(Contains(evaluate.out, "Precision: 1")) << evaluate.out;
}

// The solver draws random numbers, so equal files show that separate runs start from the same
// sequence.
TEST_F(Workflows, TheSameListGivesTheSameModelFileInEveryRun) {
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "a.txt", "-t"}).status, 0);
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "b.txt", "-t"}).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), ReadFile(dir_ / "b.txt"));
}

TEST_F(Workflows, StoredLabelsPlayNoPartInPrediction) {
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "model.txt", "-t"}).status, 0);
  ImageSet relabelled = set_;
  // No picture keeps its true label in the list. The expected text is still made from the original
  // labels of set_, so a prediction that took anything from the list would differ.
  for (auto& label : relabelled.labels) label = 77;
  dir_.Write("data/unknown.txt", ListText(relabelled));
  const ProgramRun run =
      Classify({"-d", "data/unknown.txt", "-m", "model.txt", "-p", "-l", "out.txt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), PredictionsText("data", set_, set_.labels));
}

// The combined run writes model.txt and out.txt, and the separate runs write model2.txt and
// out2.txt, so no run can pass by finding a file of the other.
TEST_F(Workflows, TrainAndPredictInOneRunMatchTwoRuns) {
  const ProgramRun both =
      Classify({"-d", "data/train.txt", "-m", "model.txt", "-t", "-p", "-l", "out.txt"});
  ASSERT_EQ(both.status, 0) << both.out << both.err;
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "model2.txt", "-t"}).status, 0);
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "model2.txt", "-p", "-l", "out2.txt"}).status,
            0);
  EXPECT_EQ(ReadFile(dir_ / "model.txt"), ReadFile(dir_ / "model2.txt"));
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), ReadFile(dir_ / "out2.txt"));
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), PredictionsText("data", set_, set_.labels));
}

TEST_F(Workflows, MissingImageStaysInAsATinyImage) {
  ImageSet with_gap = set_;
  // Names and labels get the new entry at the same index to stay paired. Placed fifth among ten,
  // it has readable pictures before and after it, whose lines would be out of step if the gap were
  // dropped.
  with_gap.names.insert(with_gap.names.begin() + 4, "img/none.bmp");
  with_gap.labels.insert(with_gap.labels.begin() + 4, 0);
  dir_.Write("data/gap.txt", ListText(with_gap));

  const ProgramRun run =
      Classify({"-d", "data/gap.txt", "-m", "model.txt", "-t", "-p", "-l", "out.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // EasyBMP reports the file on standard output, so the line is looked for there and not on
  // standard error.
  EXPECT_TRUE(Contains(run.out, "EasyBMP Error: Cannot open file data/img/none.bmp for input.\n"));
  const std::string predictions = ReadFile(dir_ / "out.txt");
  // Ten lines for ten entries: the unreadable picture gets a prediction like the others.
  EXPECT_EQ(CountLines(predictions), with_gap.names.size());
  // The newline in front and the space behind show that the name begins its own line and a label
  // follows. Which label a blank picture gets is left open.
  EXPECT_TRUE(Contains(predictions, "\ndata/img/none.bmp ")) << predictions;
}

// The missing option stops the run only after training, so the model file is complete although the
// status is 1.
TEST_F(Workflows, TrainAndPredictWithoutPredictionsPathTrainsThenFails) {
  const ProgramRun run = Classify({"-d", "data/train.txt", "-m", "model.txt", "-t", "-p"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error! Option --predicted_labels not found!\n");
  EXPECT_TRUE(Contains(ReadFile(dir_ / "model.txt"), "nr_feature 7616"));
}

// A run that stops leaves every file it was to write as it was: an older file
// byte for byte, and no file where there was none.
struct Failure {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of the last line on standard error
  // In the cases with a missing folder this is the folder's own name, so the test also shows that
  // the folder is not created.
  const char* output;   // the file that must be left as it was
  // Part of each line on standard error before the last, in order.
  std::vector<std::string> notes = {};
};

void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.name;
}

// Adds parameters to the existing fixture through WithParamInterface, which keeps the folder, the
// pictures and the helpers of Workflows.
class FailedRun : public Workflows, public testing::WithParamInterface<Failure> {
 protected:
  void SetUp() override {
    // Must come first, because the training on the next line reads the list that the base class
    // writes.
    Workflows::SetUp();
    // The name differs from the model.txt that the training cases are to write, so that file can
    // be absent or old without touching the model for the predicting cases.
    ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "good_model.txt", "-t"}).status, 0);
    dir_.Write("not_a_model.txt", "hello\n");
    // A complete model in LIBLINEAR's format, but with 3 features and the labels 1 and 2. It can
    // be read and fails only against the pictures' 7616 features, after the warning that none of
    // the list's labels is in it.
    dir_.Write("other_model.txt",
               "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 3\nbias -1\n"
               "w\n0.5\n-0.5\n0.25\n");
    dir_.Write("empty.txt", "");
    // Pictures of 40 pixels a side, too large for the working size that the first image fixes.
    ImageSet big = WriteStripes(dir_, "big", {-3, 0}, 1, 40);
    dir_.Write("big/list.txt", ListText(big));
    dir_.Write("first_missing.txt", "data/img/none.bmp 1\n" + ListText(set_));
  }
};

// Runs each command line twice, without and with an older output file, since leaving no file
// behind and leaving an old one unchanged are separate promises.
TEST_P(FailedRun, EndsWithStatusOneAndWritesNothing) {
  const Failure& failure = GetParam();
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "older file present" : "no older file");
    std::error_code ignored;
    // The overload with an error code does not throw, and the result is ignored because the file
    // is normally absent already.
    std::filesystem::remove(dir_ / failure.output, ignored);
    // For the cases whose output is "no", this makes a plain file of that name. A path such as
    // no/model.txt then still cannot be opened, now because its parent is not a folder.
    if (existing) dir_.Write(failure.output, "older content\n");

    const ProgramRun run = Classify(failure.args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // One line for each note and one for the error, no more. As an ASSERT it also protects the
    // indexing below and the call of back(), which needs at least one line.
    ASSERT_EQ(lines.size(), failure.notes.size() + 1) << run.err;
    for (std::size_t n = 0; n < failure.notes.size(); ++n) {
      EXPECT_TRUE(Contains(lines[n], failure.notes[n])) << run.err;
    }
    EXPECT_TRUE(Contains(lines.back(), failure.message)) << run.err;
    if (existing) {
      EXPECT_EQ(ReadFile(dir_ / failure.output), "older content\n");
    } else {
      EXPECT_FALSE(Exists(failure.output));
    }
  }
}

// The cases stop at different stages: at the list, at the model, at the first picture's size and
// at opening the output. The last two differ from the rest in that their output is a folder that
// does not exist.
INSTANTIATE_TEST_SUITE_P(
    Stops, FailedRun,
    testing::Values(
        Failure{"train_missing_list",
                {"-d", "nothing.txt", "-m", "model.txt", "-t"},
                "nothing.txt",
                "model.txt"},
        Failure{"train_empty_list",
                {"-d", "empty.txt", "-m", "model.txt", "-t"},
                "empty.txt",
                "model.txt"},
        Failure{"predict_missing_list",
                {"-d", "nothing.txt", "-m", "good_model.txt", "-p", "-l", "out.txt"},
                "nothing.txt",
                "out.txt"},
        Failure{"predict_missing_model",
                {"-d", "data/train.txt", "-m", "none.txt", "-p", "-l", "out.txt"},
                "none.txt",
                "out.txt"},
        Failure{"predict_not_a_model",
                {"-d", "data/train.txt", "-m", "not_a_model.txt", "-p", "-l", "out.txt"},
                "not_a_model.txt",
                "out.txt"},
        Failure{"predict_model_for_other_data",
                {"-d", "data/train.txt", "-m", "other_model.txt", "-p", "-l", "out.txt"},
                "3 features",
                "out.txt",
                {"seems made for other data"}},
        Failure{"train_oversized_first_image",
                {"-d", "big/list.txt", "-m", "model.txt", "-t"},
                "Out of bounds",
                "model.txt",
                {"is 40 x 40 pixels"}},
        Failure{"predict_oversized_first_image",
                {"-d", "big/list.txt", "-m", "good_model.txt", "-p", "-l", "out.txt"},
                "Out of bounds",
                "out.txt",
                {"is 40 x 40 pixels"}},
        Failure{"train_and_predict_missing_list",
                {"-d", "nothing.txt", "-m", "model.txt", "-t", "-p", "-l", "out.txt"},
                "nothing.txt",
                "out.txt"},
        Failure{"model_path_in_missing_folder",
                {"-d", "data/train.txt", "-m", "no/model.txt", "-t"},
                "no/model.txt",
                "no"},
        Failure{"predictions_path_in_missing_folder",
                {"-d", "data/train.txt", "-m", "good_model.txt", "-p", "-l", "no/out.txt"},
                "no/out.txt",
                "no"}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// Debian's LIBLINEAR tools, where installed, read our model files and write
// ones that classify reads.
bool HaveLiblinearTools() {
  // Both tools must be present and executable, since either test below would otherwise fail for a
  // reason that has nothing to do with classify.
  return access("/usr/bin/liblinear-train", X_OK) == 0 &&
         access("/usr/bin/liblinear-predict", X_OK) == 0;
}

TEST_F(Workflows, LiblinearPredictReadsOurModel) {
  if (!HaveLiblinearTools()) GTEST_SKIP() << "liblinear-tools not installed";
  ASSERT_EQ(Classify({"-d", "data/train.txt", "-m", "model.txt", "-t"}).status, 0);
  // Two points in LIBLINEAR's sparse form, a label followed by index:value pairs. Indices count
  // from 1, so 7616 is the last feature of our models.
  dir_.Write("points.txt", "0 1:0.5 7616:1\n2000000000 100:0.25\n");
  const ProgramRun run = RunProgram("/usr/bin/liblinear-predict",
                                    {"points.txt", "model.txt", "labels.txt"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string labels = ReadFile(dir_ / "labels.txt");
  EXPECT_EQ(CountLines(labels), 2u);
  // Only the first predicted label is checked, and any of the three that the model knows will do.
  // The newline in each text makes the whole line count, and the first match ends the test as
  // passed.
  for (const std::string known : {"-3\n", "0\n", "2000000000\n"}) {
    if (labels.rfind(known, 0) == 0) return;
  }
  ADD_FAILURE() << labels;
}

TEST_F(Workflows, ClassifyPredictsWithAModelOfLiblinearTrain) {
  if (!HaveLiblinearTools()) GTEST_SKIP() << "liblinear-tools not installed";
  // Two classes that differ in one feature, the last index fixing the count.
  dir_.Write("points.txt", "5 1:1 7616:0\n5 1:0.9 7616:0\n-9 2:1 7616:0.1\n-9 2:0.8 7616:0\n");
  // The highest index in the points sets the model's feature count to 7616. Without it the model
  // would have 2 features and classify would refuse it, as it does the 3-feature model above.
  const ProgramRun train =
      RunProgram("/usr/bin/liblinear-train", {"points.txt", "model.txt"}, dir_.path());
  ASSERT_EQ(train.status, 0) << train.out << train.err;
  const ProgramRun run =
      Classify({"-d", "data/train.txt", "-m", "model.txt", "-p", "-l", "out.txt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string predictions = ReadFile(dir_ / "out.txt");
  EXPECT_EQ(CountLines(predictions), set_.names.size());
  std::size_t start = 0;
  // Takes one line at a time; each must end in a newline, as the next one starts right behind it.
  while (start < predictions.size()) {
    const std::size_t end = predictions.find('\n', start);
    // The label is what stands between the line's last space and its end, so spaces in a path do
    // no harm. For "a.bmp 5\n" end is 7 and the space is at 5, which gives 7 - 5 - 1 = 1 character
    // from position 6, the "5".
    const std::string label =
        predictions.substr(predictions.rfind(' ', end) + 1, end - predictions.rfind(' ', end) - 1);
    // Either label of the foreign model is accepted, since its two classes have nothing to do with
    // the pictures. The test asks only that the model is read and used.
    EXPECT_TRUE(label == "5" || label == "-9") << label;
    start = end + 1;
  }
}

}  // namespace
