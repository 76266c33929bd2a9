#include "classifier/model/model_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linear.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "classifier/model/model.h"
#include "classifier/model/model_file_size.h"
#include "tests/support/child_process.h"
#include "tests/support/same_model.h"
#include "tests/support/temp_dir.h"

namespace {

struct ModelRelease {
  void operator()(model* held) const { free_and_destroy_model(&held); }
};
using HeldModel = std::unique_ptr<model, ModelRelease>;

HeldModel ReadThroughDescriptor(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  HeldModel read(ReadModelFile(fd));
  close(fd);
  return read;
}

// Whatever the reader takes, LIBLINEAR's loader takes too and makes the same
// record of; returns whether the reader took it.
bool ReadsAsTheLibraryLoads(const std::string& path) {
  const HeldModel ours = ReadThroughDescriptor(path);
  if (!ours) return false;
  const HeldModel theirs(load_model(path.c_str()));
  EXPECT_NE(theirs, nullptr) << path;
  if (theirs) {
    EXPECT_EQ(ModelDifference(*ours, *theirs), "") << path;
  }
  return true;
}

// A model made field by field, as train would hand it over, of every
// solver in LIBLINEAR's enum.
HeldModel MadeModel(int solver_type, int nr_class, int nr_feature, double bias,
                    const std::vector<double>& weights) {
  HeldModel made(static_cast<model*>(std::calloc(1, sizeof(model))));
  made->param.solver_type = solver_type;
  made->nr_class = nr_class;
  made->nr_feature = nr_feature;
  made->bias = bias;
  made->label = static_cast<int*>(std::malloc(sizeof(int) * static_cast<std::size_t>(nr_class)));
  for (int i = 0; i < nr_class; ++i) made->label[i] = i % 2 ? -7 * i : 3 * i;
  const std::size_t count = ModelWeightCount(ShapeOf(*made));
  made->w = static_cast<double*>(std::malloc(sizeof(double) * (count + 1)));
  for (std::size_t i = 0; i < count; ++i) made->w[i] = weights[i % weights.size()];
  return made;
}

const int kEverySolver[] = {L2R_LR,
                            L2R_L2LOSS_SVC_DUAL,
                            L2R_L2LOSS_SVC,
                            L2R_L1LOSS_SVC_DUAL,
                            MCSVM_CS,
                            L1R_L2LOSS_SVC,
                            L1R_LR,
                            L2R_LR_DUAL,
                            L2R_L2LOSS_SVR,
                            L2R_L2LOSS_SVR_DUAL,
                            L2R_L1LOSS_SVR_DUAL};

// The fuzzer's corpus, saved in its folders.
TEST(ModelFileReader, MakesWhatTheLibraryLoadsOfTheFuzzCorpus) {
  int read = 0;
  for (const char* folder : {"/fuzz/seeds/model_file_fuzzer", "/fuzz/found/model_file_fuzzer"}) {
    const std::string path = std::string(TEST_SOURCE_DIR) + folder;
    if (!std::filesystem::is_directory(path)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      SCOPED_TRACE(entry.path().string());
      if (ReadsAsTheLibraryLoads(entry.path().string())) ++read;
    }
  }
  EXPECT_GE(read, 5);  // the seeds that are sound model files
}

// Every solver name LIBLINEAR writes, with and without a bias row, two
// classes (one weight a row but for the solver that keeps both) and three.
TEST(ModelFileReader, ReadsEverySolverAsTheLibraryWritesIt) {
  TempDir dir;
  const std::vector<double> weights = {
      0.5,      -1.0 / 3, 1e-300, -0.0, 4.9e-324, 1.7976931348623157e308, -2.2250738585072014e-308,
      12345.678};
  for (const int solver : kEverySolver) {
    for (const int classes : {2, 3}) {
      for (const double bias : {-1.0, 1.0, 0.0}) {
        const HeldModel made = MadeModel(solver, classes, 5, bias, weights);
        const std::string path = dir / "model.txt";
        ASSERT_EQ(save_model(path.c_str(), made.get()), 0);
        SCOPED_TRACE(ReadFile(path));
        EXPECT_TRUE(ReadsAsTheLibraryLoads(path));
        const HeldModel ours = ReadThroughDescriptor(path);
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ModelDifference(*ours, *made), "");
      }
    }
  }
}

// Files written by hand: numbers in every form the C library reads whole,
// other white space, and the header in another order load_model accepts.
TEST(ModelFileReader, ReadsHandWrittenFilesAsTheLibraryLoadsThem) {
  const char* const texts[] = {
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 4\nbias -1\nw\n"
      "0x1p-3\n+1\n.5\n5.\n",
      "solver_type L2R_LR\r\nnr_class 3\r\nlabel -1 +2 0003\r\nnr_feature 1\r\nbias 1e0\r\nw\r\n"
      "1E5 -0 1e-320\r\n00012.5e+0\t-7 8\r\n",
      "nr_feature 1\n  bias -1\tsolver_type MCSVM_CS nr_class 2 label 9 8 w 1 2",
      "nr_class 1\nlabel 5\nbias -0.5\nnr_feature 3\nsolver_type L1R_LR\nw\n1\n2\n3\n",
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 0\nbias -1\nw\n",
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\nw\n"
      "1e-400\n2.4703282292062328e-324\n",
  };
  TempDir dir;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ReadsAsTheLibraryLoads(dir.Write("model.txt", text)));
  }
}

// The largest model file of given counts: every label and weight at its
// longest. It is saved and read back whole; one byte more than the bound
// (a blank, which load_model would skip) is refused.
TEST(ModelFileReader, OneSizeBoundForWritingAndReading) {
  TempDir dir;
  TModel holder;
  holder = MadeModel(MCSVM_CS, 40, 30, 1.0000000000000002, {-2.2250738585072014e-308}).release();
  for (int i = 0; i < holder.get()->nr_class; ++i) holder.get()->label[i] = INT_MIN;
  const std::string path = dir / "model.txt";
  holder.Save(path);
  const std::uintmax_t limit = ModelFileSizeLimit(ShapeOf(*holder.get()));
  std::string text = ReadFile(path);
  ASSERT_LE(text.size(), limit);
  // Line ends of two bytes, as another system's editor may leave them.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_LE(crlf.size(), limit);
  crlf.resize(limit, ' ');
  EXPECT_TRUE(ReadsAsTheLibraryLoads(dir.Write("model.txt", crlf)));
  crlf += ' ';
  EXPECT_FALSE(ReadsAsTheLibraryLoads(dir.Write("model.txt", crlf)));
}

// The file is taken in blocks, and a block's text in parts on several
// threads: a token cut by a block's end reads whole, or as broken when
// load_model would not read it in one piece; a long file of numbers of
// every length reads as load_model reads it.
TEST(ModelFileReader, ReadsTokensAcrossBlockEndsAsTheLibraryLoadsThem) {
  const std::string header =
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 20000\nbias -1\nw\n";
  const std::string longest = "0." + std::string(77, '0') + "1";  // 80 characters
  struct Case {
    std::size_t before_end;  // where the token begins: this many bytes before a block ends
    std::string token;
    bool read;
  };
  const Case cases[] = {
      {1, "-0.0019661350909675039", true},
      {2, "-6.4366210976677153e-08", true},
      {11, "1.5", true},
      {0, "1.5", true},
      {40, longest, true},
      {1, longest, true},
      {40, longest + "2", false},
      {3, std::string("1.5\0", 4), false},
      {2, std::string("1\0", 2), false},
      {1, "1x", false},
  };
  TempDir dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.token + " at " + std::to_string(test.before_end));
    std::string text = header;
    text.resize(kModelTextBlock - test.before_end, ' ');
    text += test.token;
    for (int i = 1; i < 20000; ++i) text += i % 3 ? " 1" : "\n-2.5e-3";
    text += '\n';
    EXPECT_EQ(ReadsAsTheLibraryLoads(dir.Write("model.txt", text)), test.read);
  }
  std::string numbers = header;
  for (int i = 0; i < 20000; ++i) {
    numbers += std::to_string(i) + "." + std::string(static_cast<std::size_t>(i % 17), '3') +
               (i % 5 ? "e-" + std::to_string(i % 300) : "") + (i % 7 ? " " : "\n");
  }
  ASSERT_GT(numbers.size(), kModelTextBlock);
  EXPECT_TRUE(ReadsAsTheLibraryLoads(dir.Write("model.txt", numbers)));
  EXPECT_FALSE(ReadsAsTheLibraryLoads(dir.Write("model.txt", numbers + "7\n")));
  numbers.resize(numbers.size() - 3);  // the last weight cut short
  numbers.resize(numbers.rfind(' '));
  EXPECT_FALSE(ReadsAsTheLibraryLoads(dir.Write("model.txt", numbers)));
}

}  // namespace
