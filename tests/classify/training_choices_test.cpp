// classify's training options from outside: the cost and the class weights
// give LIBLINEAR's own model, cross-validation prints its folds or its search
// and then trains as the cost it names would, the same for any threads, and
// a bad value is refused before anything is read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classifier/weights/class_weights.h"
#include "classifier/liblinear/classifier.h"
#include "extraction/extract_features.h"
#include "extraction/load_images.h"
#include "labels/data_set/load_file_list.h"
#include "tests/classify/image_set.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::WriteStripes;

// Gives each test two lists over the same pictures, one with equal classes and one without, and a
// way to train in this process what the program should have trained.
class TrainingChoices : public testing::Test {
 protected:
  void SetUp() override {
    // Three classes of six pictures, 18 in all.
    const ImageSet set = WriteStripes(dir_, "data", {-3, 0, 7}, 6);
    std::string text = ListText(set);
    dir_.Write("data/list.txt", text);
    // The first class twice over: an unbalanced list.
    for (std::size_t i = 0; i < set.names.size(); ++i) {
      // Naming the six pictures of label -3 a second time gives that class 12 entries and the list
      // 24.
      if (set.labels[i] == -3) text += set.names[i] + " -3\n";
    }
    dir_.Write("data/unbalanced.txt", text);
  }

  ProgramRun Classify(std::vector<std::string> arguments) const {
    return RunProgram(CLASSIFY_PROGRAM, arguments, dir_.path());
  }

  // The model LIBLINEAR's own training gives for the list's features.
  std::string LibraryModel(const std::string& list, double C, bool balance) const {
    // Goes through list, pictures, features and training with the library's own functions, then
    // saves the model and reads its text back. The result can be compared byte for byte with the
    // file a run of classify wrote.
    TFileList file_list;
    LoadFileList(dir_ / list, &file_list);
    TDataSet data_set;
    LoadImages(file_list, &data_set);
    TFeatures features;
    ExtractFeatures(data_set, &features);
    // The features are complete by now, and nothing after this line uses the pictures.
    ClearDataset(&data_set);
    std::vector<std::int32_t> labels;
    // Labels are taken in list order, repeats included, because the balancing weights depend on
    // how often each label occurs.
    for (const auto& entry : file_list) labels.push_back(entry.second);
    ClassWeights weights = balance ? BalancingWeights(labels) : ClassWeights();
    TClassifierParams params;
    params.C = C;
    params.nr_weight = static_cast<std::int32_t>(weights.labels.size());
    // The parameters hold plain pointers into the weights' vectors, so weights must stay alive and
    // unchanged until Train returns. Without balancing the vectors are empty and nr_weight is 0.
    params.weight_label = weights.labels.data();
    params.weight = weights.weights.data();
    TModel model;
    // This function runs several times in one process. Without a new seed, a later call would go
    // on in the middle of the random sequence and could give another model.
    std::srand(1);  // LIBLINEAR's solver draws from rand(), seeded as in a fresh process
    // The features are moved into the training and must not be used afterwards.
    TClassifier(params).Train(std::move(features), &model);
    model.Save(dir_ / "library_model.txt");
    return ReadFile(dir_ / "library_model.txt");
  }

  TempDir dir_;
};

TEST_F(TrainingChoices, CostAndBalancedClassesGiveLiblinearsModel) {
  struct Case {
    std::vector<std::string> options;
    std::string list;
    double C;
    bool balance;
  };
  // The first row gives no option and so fixes 0.01 as the default cost. The others cover the
  // short and long spellings, a value after "=" and after a space, and balancing with and without
  // a cost.
  const Case cases[] = {
      {{}, "data/list.txt", 0.01, false},
      {{"-c", "0.5"}, "data/list.txt", 0.5, false},
      {{"--cost=2e-3"}, "data/unbalanced.txt", 2e-3, false},
      {{"--balance_classes"}, "data/unbalanced.txt", 0.01, true},
      {{"--balance_classes", "--cost", "3"}, "data/unbalanced.txt", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"-d", c.list, "-m", "model.txt", "-t"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = Classify(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "model.txt"), LibraryModel(c.list, c.C, c.balance));
  }
  // Weights change the model of an unbalanced list.
  EXPECT_NE(LibraryModel("data/unbalanced.txt", 0.01, true),
            LibraryModel("data/unbalanced.txt", 0.01, false));
}

// The rows hold a zero, a value that is no number, one beyond the range of a double (1e400), one
// that is positive but too small (1e-20) and an empty one. The fold counts 1 and 101 are refused
// too, as are a cost given along with the search for one and zero threads.
TEST_F(TrainingChoices, BadValuesAreRefusedBeforeTheListIsRead) {
  // The list does not exist: a refusal that names it came too late.
  const std::vector<std::vector<std::string>> cases = {
      {"--cost", "0"},
      {"--cost=nan"},
      {"-c", "1e400"},
      {"-c", "1e-20"},
      {"--cost", ""},
      {"--folds", "1"},
      {"--folds", "101"},
      {"--search_cost", "-c", "1"},
      {"--folds", "3", "--threads", "0"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> arguments = {"-d", "missing.txt", "-m", "model.txt", "-t"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = Classify(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Finding the text at position 0 means that the output starts with it, so the message has to
    // be about an option.
    EXPECT_EQ(run.err.rfind("Error! Option", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("missing.txt"), std::string::npos) << run.err;
    EXPECT_NE(access((dir_ / "model.txt").c_str(), F_OK), 0);
  }
}

// The second picture does not exist, and trying to open it would print an EasyBMP line on standard
// output. The empty output therefore shows that the refusal came from counting the list's 2
// entries against 3 folds.
TEST_F(TrainingChoices, AListOfFewerPicturesThanFoldsIsRefusedBeforeItsPicturesAreRead) {
  dir_.Write("data/short.txt", "img/c0_0.bmp -3\nimg/none.bmp 0\n");
  const ProgramRun run =
      Classify({"-d", "data/short.txt", "-m", "model.txt", "-t", "--folds", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Error! Cannot cross-validate: the data set list \"data/short.txt\" has 2 images, "
            "fewer than the 3 folds\n");
  EXPECT_NE(access((dir_ / "model.txt").c_str(), F_OK), 0);
}

TEST_F(TrainingChoices, FoldsPrintTheirPrecisionsThenTrainAsUsual) {
  // The run without folds supplies the output and the model that the run with folds must end with.
  const ProgramRun plain = Classify({"-d", "data/list.txt", "-m", "plain.txt", "-t"});
  const ProgramRun run = Classify({"-d", "data/list.txt", "-m", "model.txt", "-t", "--folds", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string heading = "Cross-validation in 3 folds at C = 0.01:\n  fold 1: precision ";
  EXPECT_EQ(run.out.rfind(heading, 0), 0u) << run.out;
  // The mean closes the report on the folds. What follows the newline of that line is compared
  // with the plain run's whole output.
  const std::size_t mean = run.out.find("  mean precision ");
  ASSERT_NE(mean, std::string::npos) << run.out;
  // Then LIBLINEAR's lines of the usual training, and its model.
  EXPECT_EQ(run.out.substr(run.out.find('\n', mean) + 1), plain.out);
  // LIBLINEAR draws from rand(), so equal files also show that training the folds first does not
  // change the draws of the final training.
  EXPECT_EQ(ReadFile(dir_ / "model.txt"), ReadFile(dir_ / "plain.txt"));
  EXPECT_EQ(run.err, "");
}

TEST_F(TrainingChoices, SmallClassesAreNamedInAWarning) {
  // The added line gives label 9 a single image, below the 4 folds. The other classes have six
  // each, so the warning must name this one class only.
  dir_.Write("data/small.txt", ReadFile(dir_ / "data/list.txt") + "img/c0_0.bmp 9\n");
  const ProgramRun run =
      Classify({"-d", "data/small.txt", "-m", "model.txt", "-t", "--folds", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "Warning: in the list file \"data/small.txt\", 1 class has fewer images than the 4 "
            "folds (label 9: 1 image); their precision is measured on few images.\n");
}

TEST_F(TrainingChoices, SearchPrintsTheSameForAnyThreadsAndTrainsWithItsChoice) {
  std::string first;
  // Each thread count writes its own model file, which keeps model1.txt for the comparisons in
  // later rounds and after the loop.
  for (const std::string threads : {"1", "2", "8"}) {
    SCOPED_TRACE(threads + " threads");
    const ProgramRun run =
        Classify({"-d", "data/unbalanced.txt", "-m", "model" + threads + ".txt", "-t",
                  "--search_cost", "--folds", "3", "--balance_classes", "--threads", threads});
    ASSERT_EQ(run.status, 0) << run.err;
    // The first round, with one thread, sets the output that the rounds with 2 and 8 threads must
    // repeat.
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first);
    EXPECT_EQ(ReadFile(dir_ / ("model" + threads + ".txt")), ReadFile(dir_ / "model1.txt"));
  }
  EXPECT_EQ(first.rfind("Choosing C by cross-validation in 3 folds of 24 images:\n", 0), 0u)
      << first;
  const std::string chosen = "Chosen: C = ";
  const std::size_t at = first.find(chosen);
  ASSERT_NE(at, std::string::npos) << first;
  // Cuts out the number between "Chosen: C = " and the next space. The label has 12 characters, so
  // with at = 100 and a space at 115 the text starts at 112 and has 115 - 100 - 12 = 3 characters,
  // such as "0.5".
  const std::string cost =
      first.substr(at + chosen.size(), first.find(' ', at + chosen.size()) - at - chosen.size());
  // Training directly with the printed cost must give the model of the search. The printed number
  // thus has to carry enough digits to lead to the same bytes when it is read back.
  const ProgramRun direct = Classify(
      {"-d", "data/unbalanced.txt", "-m", "direct.txt", "-t", "--balance_classes", "-c", cost});
  ASSERT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(ReadFile(dir_ / "direct.txt"), ReadFile(dir_ / "model1.txt")) << "C = " << cost;
}

}  // namespace
