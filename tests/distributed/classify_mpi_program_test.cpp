// classify-mpi run under mpirun with 1, 2 and 3 processes talking over TCP:
// its models against classify's (by the objective, computed here, and by the
// predictions), its standard output and predictions against classify's, its
// failures, and a process killed in the middle of a run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cmdline/classify/classify_command_line.h"
#include "tests/classify/image_set.h"
#include "tests/distributed/model_objective.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::PredictionsText;
using workflows_test::WriteStripes;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

ProgramRun Classify(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram(CLASSIFY_PROGRAM, args, dir);
}

// classify-mpi with its arguments, under mpirun with the given processes;
// 0 processes: started alone, without mpirun.
ProgramRun ClassifyMpi(int processes, const std::vector<std::string>& args,
                       const std::string& dir) {
  if (processes == 0) return RunProgram(CLASSIFY_MPI_PROGRAM, args, dir);
  std::vector<std::string> all = {
      "--allow-run-as-root",     "--oversubscribe",   "--mca", "btl", "tcp,self", "-np",
      std::to_string(processes), CLASSIFY_MPI_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(MPIRUN_PROGRAM, all, dir);
}

// classify-mpi under mpirun with one process for each context, in rank
// order: the words that start its process, options of mpirun's for that
// process (its own working folder, its own environment) or a command that
// runs the program, which follows them.
ProgramRun ClassifyMpiContexts(const std::vector<std::vector<std::string>>& contexts,
                               const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> all = {"--allow-run-as-root", "--oversubscribe", "--mca", "btl",
                                  "tcp,self"};
  for (std::size_t rank = 0; rank < contexts.size(); ++rank) {
    if (rank > 0) all.push_back(":");
    all.push_back("-np");
    all.push_back("1");
    all.insert(all.end(), contexts[rank].begin(), contexts[rank].end());
    all.push_back(CLASSIFY_MPI_PROGRAM);
    all.insert(all.end(), args.begin(), args.end());
  }
  return RunProgram(MPIRUN_PROGRAM, all, dir);
}

// One process in each of folders, as processes on machines that each have
// their own copy of the files.
ProgramRun ClassifyMpiIn(const std::vector<std::string>& folders,
                         const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::vector<std::string>> contexts;
  for (const std::string& folder : folders) contexts.push_back({"--wdir", folder});
  return ClassifyMpiContexts(contexts, args, dir);
}

// Three classes of striped pictures, 8 each, in list order class by class:
// with 3 processes each process gets one class.
class ClassifyMpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ = WriteStripes(dir_, "set", {4, -2, 9}, 8);
    dir_.Write("set/train.txt", ListText(set_));
    ASSERT_EQ(Classify({"-t", "-d", "set/train.txt", "-m", "reference.model"}, dir_.path()).status,
              0);
  }

  std::string Path(const std::string& name) const { return dir_ / name; }

  TempDir dir_;
  ImageSet set_;
};

TEST_F(ClassifyMpiTest, TrainsClassifysModelForEveryProcessCount) {
  const double reference =
      objective_test::ModelObjective(Path("set/train.txt"), Path("reference.model"));
  ASSERT_GT(reference, 0);
  ASSERT_EQ(Classify({"-p", "-d", "set/train.txt", "-m", "reference.model", "-l", "reference.txt"},
                     dir_.path())
                .status,
            0);
  for (int processes : {0, 1, 2, 3}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const std::string model = "mpi" + std::to_string(processes) + ".model";
    const ProgramRun run =
        ClassifyMpi(processes, {"-t", "-d", "set/train.txt", "-m", model}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Trained 3 classifiers"), std::string::npos) << run.out;
    const double objective = objective_test::ModelObjective(Path("set/train.txt"), Path(model));
    EXPECT_GT(objective, 0);
    EXPECT_LE(objective, 1.0005 * reference) << "classify's model: " << reference;
    // classify loads the model, and it predicts as classify's own.
    const std::string predictions = "mpi" + std::to_string(processes) + ".txt";
    ASSERT_EQ(
        Classify({"-p", "-d", "set/train.txt", "-m", model, "-l", predictions}, dir_.path()).status,
        0);
    EXPECT_EQ(ReadFile(Path(predictions)), ReadFile(Path("reference.txt")));
  }
  // The same process count gives the same bytes; another count the same model
  // up to rounding, so the same predictions (above).
  const ProgramRun again =
      ClassifyMpi(3, {"-t", "-d", "set/train.txt", "-m", "again.model"}, dir_.path());
  const ProgramRun first =
      ClassifyMpi(3, {"-t", "-d", "set/train.txt", "-m", "mpi3.model"}, dir_.path());
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(ReadFile(Path("again.model")), ReadFile(Path("mpi3.model")));
}

// The extended set: the objective of classify's model on that set's rows (its
// bias feature included), a model file that tells the set, and predictions
// of classify-mpi, which takes the set from the model, as classify's.
TEST_F(ClassifyMpiTest, TrainsAndPredictsTheExtendedSetAsClassify) {
  const std::vector<std::string> train = {"-t",       "-d", "set/train.txt", "--feature_set",
                                          "extended", "-m"};
  std::vector<std::string> arguments = train;
  arguments.push_back("extended.model");
  ASSERT_EQ(Classify(arguments, dir_.path()).status, 0);
  const double reference =
      objective_test::ModelObjective(Path("set/train.txt"), Path("extended.model"));
  ASSERT_GT(reference, 0);
  ASSERT_EQ(Classify({"-p", "-d", "set/train.txt", "-m", "extended.model", "-l", "reference.txt"},
                     dir_.path())
                .status,
            0);
  for (int processes : {1, 2}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const std::string model = "extended" + std::to_string(processes) + ".model";
    arguments = train;
    arguments.push_back(model);
    const ProgramRun run = ClassifyMpi(processes, arguments, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(Path(model)).find("\nnr_feature 7872\nbias 8\n"), std::string::npos);
    const double objective = objective_test::ModelObjective(Path("set/train.txt"), Path(model));
    EXPECT_GT(objective, 0);
    EXPECT_LE(objective, 1.0005 * reference) << "classify's model: " << reference;
    const ProgramRun predict =
        ClassifyMpi(processes, {"-p", "-d", "set/train.txt", "-m", model, "-l", "predictions.txt"},
                    dir_.path());
    ASSERT_EQ(predict.status, 0) << predict.err;
    EXPECT_EQ(ReadFile(Path("predictions.txt")), ReadFile(Path("reference.txt")));
  }
}

TEST_F(ClassifyMpiTest, TrainsAtTheCostGivenWithTheClassesWeightedAsClassify) {
  // Class 4 three times over: 24 + 8 + 8 pictures.
  std::string unbalanced = ListText(set_);
  for (std::size_t i = 0; i < set_.names.size(); ++i) {
    if (set_.labels[i] == 4) unbalanced += set_.names[i] + " 4\n" + set_.names[i] + " 4\n";
  }
  dir_.Write("set/unbalanced.txt", unbalanced);
  const std::string list = Path("set/unbalanced.txt");
  // 40 pictures, 3 classes: 40 / (3 * count).
  const std::map<long, double> weights = {{4, 40.0 / 72}, {-2, 40.0 / 24}, {9, 40.0 / 24}};
  const std::vector<std::string> options = {"-c", "0.5", "--balance_classes"};
  std::vector<std::string> arguments = {"-t", "-d", "set/unbalanced.txt", "-m", "classify.model"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ASSERT_EQ(Classify(arguments, dir_.path()).status, 0);
  const double reference =
      objective_test::ModelObjective(list, Path("classify.model"), 0.5, weights);
  ASSERT_GT(reference, 0);
  for (int processes : {1, 2}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const std::string model = "mpi" + std::to_string(processes) + ".model";
    arguments[4] = model;
    const ProgramRun run = ClassifyMpi(processes, arguments, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const double objective = objective_test::ModelObjective(list, Path(model), 0.5, weights);
    EXPECT_LE(objective, 1.0005 * reference);
    // The minimum of another objective would not reach this one's.
    const ProgramRun plain = ClassifyMpi(
        processes, {"-t", "-d", "set/unbalanced.txt", "-m", "plain.model"}, dir_.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_GT(objective_test::ModelObjective(list, Path("plain.model"), 0.5, weights),
              1.001 * reference);
  }
}

TEST_F(ClassifyMpiTest, RefusesCrossValidationBeforeReadingAnything) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--folds", "3"}, {"--search_cost"}, {"--threads", "2"}}) {
    std::vector<std::string> arguments = {"-t", "-d", "missing.txt", "-m", "model.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = ClassifyMpi(2, arguments, dir_.path());
    EXPECT_EQ(run.status, 1);
    // (mpirun adds its own lines after it.)
    const std::string refusal = "Error! Option " + options[0] +
                                " is classify's: classify-mpi does not cross-validate (it takes "
                                "--cost and --balance_classes).\n";
    EXPECT_EQ(run.err.rfind(refusal, 0), 0u) << run.err;
    EXPECT_FALSE(Exists(Path("model.txt")));
  }
  const ProgramRun bad =
      ClassifyMpi(2, {"-t", "-d", "missing.txt", "-m", "m", "-c", "1e100"}, dir_.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("Error! Option --cost takes a cost C from 1e-10 to 1e10", 0), 0u)
      << bad.err;
}

// Pictures that cannot be read, or only in part, in the middle of the list:
// with 3 processes they fall to process 1; the standard output and the
// predictions are classify's, in list order.
TEST_F(ClassifyMpiTest, PrintsAndPredictsAsClassifyWhateverProcessReadsWhat) {
  std::string list = ListText(set_);
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.insert(lines.begin() + 10, "img/missing.bmp 4");
  lines.insert(lines.begin() + 12, "train.txt -2");  // not a BMP file
  ASSERT_TRUE(Write24BitBmp(Path("set/small.bmp"), 5, 3, [](int x, int y) {
    return RGBApixel{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y), 0, 0};
  }));
  lines.insert(lines.begin() + 13, "small.bmp 9");
  std::string mixed;
  for (const std::string& line : lines) mixed += line + "\n";
  dir_.Write("set/mixed.txt", mixed);

  const ProgramRun expected = Classify(
      {"-p", "-d", "set/mixed.txt", "-m", "reference.model", "-l", "expected.txt"}, dir_.path());
  ASSERT_EQ(expected.status, 0);
  ASSERT_NE(expected.out.find("Cannot open file set/img/missing.bmp"), std::string::npos);
  ASSERT_NE(expected.out.find("non-existent pixel"), std::string::npos);
  ASSERT_NE(expected.err.find("2 of 27 images could not be read"), std::string::npos);
  for (int processes : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const ProgramRun run = ClassifyMpi(
        processes, {"-p", "-d", "set/mixed.txt", "-m", "reference.model", "-l", "mpi.txt"},
        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);  // the unreadable pictures of the whole list, once
    EXPECT_EQ(ReadFile(Path("mpi.txt")), ReadFile(Path("expected.txt")));
    // Training reads and describes the same way before its own lines.
    const ProgramRun training =
        ClassifyMpi(processes, {"-t", "-d", "set/mixed.txt", "-m", "mixed.model"}, dir_.path());
    ASSERT_EQ(training.status, 0) << training.err;
    EXPECT_EQ(training.out.substr(0, expected.out.size()), expected.out);
  }
}

// classify's warnings about a list that hardly fits its use, once, from the
// whole list: a model that knows none of its labels, a class per picture.
TEST_F(ClassifyMpiTest, WarnsAsClassifyOfAListThatHardlyFits) {
  ImageSet relabelled = set_;
  ImageSet numbered = set_;
  for (std::size_t i = 0; i < set_.labels.size(); ++i) {
    relabelled.labels[i] = 100 + set_.labels[i];
    numbered.labels[i] = static_cast<std::int32_t>(i);
  }
  dir_.Write("set/relabelled.txt", ListText(relabelled));
  dir_.Write("set/numbered.txt", ListText(numbered));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-p", "-d", "set/relabelled.txt", "-m", "reference.model", "-l", "p.txt"},
       "the model seems made for other data."},
      {{"-t", "-d", "set/numbered.txt", "-m", "numbered.model"},
       "has 24 different labels for 24 images; so many classes are unlikely to be meant."},
  };
  for (const auto& [args, warning] : cases) {
    SCOPED_TRACE(args[2]);
    const ProgramRun expected = Classify(args, dir_.path());
    ASSERT_EQ(expected.status, 0);
    ASSERT_NE(expected.err.find(warning), std::string::npos) << expected.err;
    for (int processes : {0, 2, 3}) {
      SCOPED_TRACE(std::to_string(processes) + " processes");
      const ProgramRun run = ClassifyMpi(processes, args, dir_.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, expected.err);
    }
  }
}

TEST_F(ClassifyMpiTest, RefusesWhatClassifyRefusesOnEveryProcess) {
  ASSERT_TRUE(Write24BitBmp(Path("set/large.bmp"), 40, 40, [](int x, int y) {
    return RGBApixel{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 6), 0, 0};
  }));
  dir_.Write("set/large_first.txt", "large.bmp 1\n" + ListText(set_));
  dir_.Write("set/empty.txt", "");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string error;        // in standard error
    std::string not_written;  // a file that must not appear
  };
  const std::vector<Case> cases = {
      {"model in a missing folder",
       {"-t", "-d", "set/train.txt", "-m", "none/m.model"},
       "Error! Cannot write the model file \"none/m.model\"",
       "none/m.model"},
      {"predictions in a missing folder",
       {"-p", "-d", "set/train.txt", "-m", "reference.model", "-l", "none/p.txt"},
       "Error! Cannot write the predictions file \"none/p.txt\"",
       "none/p.txt"},
      {"model that would replace the list",
       {"-t", "-d", "set/train.txt", "-m", "set/train.txt"},
       "Error! Cannot write the model file \"set/train.txt\": it is also the data set list "
       "\"set/train.txt\", which this run reads",
       ""},
      {"empty list",
       {"-t", "-d", "set/empty.txt", "-m", "empty.model"},
       "Error! Cannot train: the data set list \"set/empty.txt\" is missing, unreadable or holds "
       "no entries",
       "empty.model"},
      {"missing list",
       {"-p", "-d", "set/none.txt", "-m", "reference.model", "-l", "p.txt"},
       "Error! Cannot predict: the data set list \"set/none.txt\"",
       "p.txt"},
      {"first picture too large",
       {"-t", "-d", "set/large_first.txt", "-m", "large.model"},
       "is 40 x 40 pixels",
       "large.model"},
      {"model that is a picture of the last share",
       {"-t", "-d", "set/train.txt", "-m", "set/" + set_.names.back()},
       "Error! Cannot write the model file \"set/" + set_.names.back() +
           "\": it is also the picture",
       ""},
      {"predictions that are a picture of the middle share",
       {"-p", "-d", "set/train.txt", "-m", "reference.model", "-l", "set/" + set_.names[8]},
       "Error! Cannot write the predictions file \"set/" + set_.names[8] +
           "\": it is also the picture",
       ""},
      {"model that cannot be loaded",
       {"-p", "-d", "set/train.txt", "-m", "set/train.txt", "-l", "p.txt"},
       "Error! Cannot predict: the model file \"set/train.txt\" is missing or not a model file",
       "p.txt"},
      {"predict without a predictions path",
       {"-p", "-d", "set/train.txt", "-m", "reference.model"},
       "Error! Option --predicted_labels not found!",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun expected = Classify(c.args, dir_.path());
    ASSERT_EQ(expected.status, 1);
    ASSERT_NE(expected.err.find(c.error), std::string::npos) << expected.err;
    // Alone, the same bytes as classify; under mpirun once, from process 0,
    // while every process ends with status 1.
    const ProgramRun alone = ClassifyMpi(0, c.args, dir_.path());
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.out, expected.out);
    EXPECT_EQ(alone.err, expected.err);
    const ProgramRun run = ClassifyMpi(3, c.args, dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected.out);
    const std::size_t at = run.err.find(c.error);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(c.error, at + 1), std::string::npos) << "told twice: " << run.err;
    if (!c.not_written.empty()) {
      EXPECT_FALSE(Exists(Path(c.not_written)));
    }
    EXPECT_EQ(ReadFile(Path("set/train.txt")), ListText(set_)) << "the list was replaced";
  }
}

// Every process reads the list and the model itself. Where one process
// finds other files than the rest (its own copies on its machine, a file
// replaced while the job starts), the job stops on every process with one
// message naming the file, whichever side process 0 is on, and writes nothing.
TEST_F(ClassifyMpiTest, StopsWhenTheProcessesReadDifferentFiles) {
  ImageSet relabelled = set_;
  for (std::int32_t& label : relabelled.labels) label += 100;
  dir_.Write("set/relabelled.txt", ListText(relabelled));
  ASSERT_EQ(Classify({"-t", "-d", "set/relabelled.txt", "-m", "other.model"}, dir_.path()).status,
            0);
  ImageSet changed = set_;
  changed.labels[5] = 9;
  const auto prefixed = [](const ImageSet& set) {
    ImageSet in_folder = set;
    for (std::string& name : in_folder.names) name = "set/" + name;
    return ListText(in_folder);
  };
  struct Case {
    std::string name;
    std::string file;     // what one process finds differently, in its folder
    std::string content;  // empty: no such file there
    std::vector<std::string> args;
    std::string error;  // empty: no difference, the run succeeds
  };
  const std::string model_differs =
      "Error! Cannot predict: the model file \"m.model\" does not read the same on every "
      "process: ";
  const std::vector<std::string> predict = {"-p", "-d", "list.txt", "-m", "m.model", "-l", "p.txt"};
  const std::vector<Case> cases = {
      {"the same files", "m.model", ReadFile(Path("reference.model")), predict, ""},
      {"another model", "m.model", ReadFile(Path("other.model")), predict, model_differs},
      {"no model", "m.model", "", predict, model_differs},
      {"a file that is no model", "m.model", prefixed(set_), predict, model_differs},
      {"another list", "list.txt", prefixed(changed), predict,
       "Error! Cannot predict: the data set list \"list.txt\" does not read the same on every "
       "process"},
      {"another list to train on",
       "list.txt",
       prefixed(changed),
       {"-t", "-d", "list.txt", "-m", "t.model"},
       "Error! Cannot train: the data set list \"list.txt\" does not read the same on every "
       "process"},
  };
  const std::string expected_predictions = PredictionsText("set", set_, set_.labels);
  for (const Case& c : cases) {
    for (int processes : {2, 3}) {
      for (int odd : {0, processes - 1}) {
        SCOPED_TRACE(c.name + ", " + std::to_string(processes) + " processes, process " +
                     std::to_string(odd) + " differs");
        std::vector<std::string> folders;
        for (int rank = 0; rank < processes; ++rank) {
          const std::string folder = "p" + std::to_string(rank);
          std::filesystem::remove_all(Path(folder));
          dir_.Write(folder + "/list.txt", prefixed(set_));
          dir_.Write(folder + "/m.model", ReadFile(Path("reference.model")));
          std::filesystem::create_directory_symlink(Path("set"), Path(folder + "/set"));
          if (rank == odd) {
            std::filesystem::remove(Path(folder + "/" + c.file));
            if (!c.content.empty()) dir_.Write(folder + "/" + c.file, c.content);
          }
          folders.push_back(Path(folder));
        }
        const ProgramRun run = ClassifyMpiIn(folders, c.args, dir_.path());
        const std::string written = c.args[0] == "-t" ? "p0/t.model" : "p0/p.txt";
        if (c.error.empty()) {
          EXPECT_EQ(run.status, 0) << run.err;
          EXPECT_EQ(ReadFile(Path(written)), expected_predictions);
          continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::size_t at = run.err.find(c.error);
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Error!", at + 1), std::string::npos) << "told twice: " << run.err;
        EXPECT_FALSE(Exists(Path(written)));
      }
    }
  }
}

// Each process compares the outputs with the pictures it reads: a model
// that would take the place of one of the last process's pictures is refused
// by that process, though process 0 finds another file under that name.
TEST_F(ClassifyMpiTest, RefusesAnOutputThatIsAPictureOfAnyShare) {
  for (int processes : {2, 3}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    std::vector<std::string> folders;
    for (int rank = 0; rank < processes; ++rank) {
      const std::string folder = "p" + std::to_string(rank);
      std::filesystem::remove_all(Path(folder));
      dir_.Write(folder + "/m.model", "a model of an earlier run\n");
      std::filesystem::create_directory_symlink(Path("set"), Path(folder + "/set"));
      folders.push_back(Path(folder));
    }
    const std::string picture = Path("set/" + set_.names.back());
    const std::string before = ReadFile(picture);
    std::filesystem::remove(folders.back() + "/m.model");
    std::filesystem::create_symlink(picture, folders.back() + "/m.model");
    const ProgramRun run =
        ClassifyMpiIn(folders, {"-t", "-d", "set/train.txt", "-m", "m.model"}, dir_.path());
    EXPECT_EQ(run.status, 1);
    const std::string error =
        "Error! Cannot write the model file \"m.model\": it is also the "
        "picture \"set/" +
        set_.names.back() + "\", which this run reads";
    const std::size_t at = run.err.find(error);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Error!", at + 1), std::string::npos) << "told twice: " << run.err;
    EXPECT_EQ(ReadFile(Path("p0/m.model")), "a model of an earlier run\n");
    EXPECT_EQ(ReadFile(picture), before);
  }
}

// The lines each process holds back until process 0 prints them in list
// order go to a file in the temporary folder. Where a process cannot make
// that file, or the file does not take every line (a full file system, here
// a file size limit), every process stops with one message, and nothing is
// written: no line is lost without a word.
TEST_F(ClassifyMpiTest, StopsWhenAProcessCannotHoldItsLines) {
  // Missing pictures in every process's share: the lines that tell why
  // each could not be read come to some 2 KB a share.
  std::string list;
  for (std::size_t i = 0; i < set_.names.size(); ++i) {
    for (int n = 0; i % 8 == 3 && n < 30; ++n) {
      list += "img/missing" + std::to_string(i) + "_" + std::to_string(n) + ".bmp 4\n";
    }
    list += set_.names[i] + " " + std::to_string(set_.labels[i]) + "\n";
  }
  dir_.Write("set/missing.txt", list);
  const std::vector<std::string> unlimited = {};
  const std::vector<std::string> limited = {"sh", "-c",
                                            "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""};
  const std::vector<std::string> no_folder = {"-x", "TMPDIR=/proc"};
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> contexts;
    std::string error;
  };
  const std::string cannot_hold = "Error! Cannot hold back the lines to print in order: a file ";
  const std::vector<Case> cases = {
      {"one process, a size limit", {limited}, cannot_hold},
      {"process 0 of two, a size limit", {limited, unlimited}, cannot_hold},
      {"process 1 of two, a size limit", {unlimited, limited}, cannot_hold},
      {"process 2 of three, a size limit", {unlimited, unlimited, limited}, cannot_hold},
      {"process 1 of three, no temporary folder",
       {unlimited, no_folder, unlimited},
       cannot_hold + "in the temporary folder \"/proc\" cannot be made"},
      {"process 0 of two, no temporary folder",
       {no_folder, unlimited},
       cannot_hold + "in the temporary folder \"/proc\" cannot be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-t", "-d", "set/missing.txt", "-m", "out.model"},
          std::vector<std::string>{"-p", "-d", "set/missing.txt", "-m", "reference.model", "-l",
                                   "out.txt"}}) {
      const ProgramRun run = ClassifyMpiContexts(c.contexts, args, dir_.path());
      EXPECT_EQ(run.status, 1);
      const std::size_t at = run.err.find(c.error);
      ASSERT_NE(at, std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("Error!", at + 1), std::string::npos) << "told twice: " << run.err;
      EXPECT_EQ(run.out.find("missing"), std::string::npos) << "printed in part: " << run.out;
      EXPECT_FALSE(Exists(Path("out.model")));
      EXPECT_FALSE(Exists(Path("out.txt")));
    }
  }
}

// Alone, with standard output closed, classify-mpi trains as classify does:
// the same model as with standard output open, and status 0.
TEST_F(ClassifyMpiTest, TrainsWithStandardOutputClosed) {
  const std::vector<std::string> args = {"-t", "-d", "set/train.txt", "-m", "open.model"};
  ASSERT_EQ(ClassifyMpi(0, args, dir_.path()).status, 0);
  const ProgramRun closed =
      RunProgram(CLASSIFY_MPI_PROGRAM, {"-t", "-d", "set/train.txt", "-m", "closed.model"},
                 dir_.path(), [] { return close(STDOUT_FILENO) == 0; });
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.err, "");
  EXPECT_EQ(ReadFile(Path("closed.model")), ReadFile(Path("open.model")));
}

// As classify answers, with its own help text: what it does, and the
// options of the training it takes.
TEST_F(ClassifyMpiTest, AnswersTheCommandLineAsClassify) {
  CommandLineProcessing::ArgvParser classify_help;
  DefineClassifyOptions(classify_help);
  CommandLineProcessing::ArgvParser own_help;
  DefineClassifyMpiHelp(own_help);
  ASSERT_NE(own_help.usageDescription(), classify_help.usageDescription());
  const std::vector<std::vector<std::string>> command_lines = {
      {"--help"}, {}, {"-d", "set/train.txt"}, {"-d", "a", "-m", "b"}, {"--bogus"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    ProgramRun expected = Classify(args, dir_.path());
    const std::size_t help = expected.out.find(classify_help.usageDescription());
    if (help != std::string::npos) {
      expected.out.replace(help, classify_help.usageDescription().size(),
                           own_help.usageDescription());
    }
    const ProgramRun run = ClassifyMpi(2, args, dir_.path());
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.status, expected.status);
  }
}

// The process of rank 1 of an MPI job that this test started, or 0.
pid_t RankOneProcess() {
  std::error_code ignored;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = process.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ_file(process.path() / "environ");
    std::string variable;
    bool rank_one = false;
    bool ours = false;
    while (std::getline(environ_file, variable, '\0')) {
      rank_one = rank_one || variable == "OMPI_COMM_WORLD_RANK=1";
      ours = ours || variable == "CLASSIFY_MPI_TEST_JOB=" + std::to_string(getpid());
    }
    if (rank_one && ours) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// A process that dies ends the whole job, and nothing is written. The list
// names the set's pictures thousands of times, so that the job runs for
// seconds; rank 1 is killed a moment after it starts.
TEST_F(ClassifyMpiTest, AProcessThatDiesEndsTheJobWithNothingWritten) {
  std::string long_list;
  for (int i = 0; i < 2500; ++i) long_list += ListText(set_);
  dir_.Write("set/long.txt", long_list);
  ASSERT_EQ(setenv("CLASSIFY_MPI_TEST_JOB", std::to_string(getpid()).c_str(), 1), 0);
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    for (int tries = 0; tries < 6000 && !killed; ++tries) {
      const pid_t rank_one = RankOneProcess();
      if (rank_one > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        killed = kill(rank_one, SIGKILL) == 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const ProgramRun run =
      ClassifyMpi(3, {"-t", "-d", "set/long.txt", "-m", "killed.model"}, dir_.path());
  killer.join();
  unsetenv("CLASSIFY_MPI_TEST_JOB");
  ASSERT_TRUE(killed);
  EXPECT_NE(run.status, 0);
  EXPECT_FALSE(Exists(Path("killed.model")));
  EXPECT_EQ(run.out.find("Trained"), std::string::npos) << run.out;
}

}  // namespace
