// The exported vectors are the ones classify trains on: LIBLINEAR trained on
// the exported file, with classify's settings, saves the very model file that
// classify --train writes.

#include <gtest/gtest.h>
#include <linear.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kFeatureCount = 7616;

// The rows of a LIBLINEAR text file, values read as floats (what they are)
// and widened, as classify widens its vectors.
struct ReadProblem {
  std::vector<double> labels;
  std::vector<std::vector<feature_node>> rows;
};

ReadProblem ReadLibLinearFile(const std::string& text) {
  ReadProblem read;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream entries(line);
    double label = 0;
    entries >> label;
    read.labels.push_back(label);
    std::vector<feature_node> row;
    for (std::string entry; entries >> entry;) {
      const std::size_t colon = entry.find(':');
      row.push_back({std::stoi(entry.substr(0, colon)),
                     static_cast<double>(std::strtof(entry.c_str() + colon + 1, nullptr))});
    }
    row.push_back({-1, 0.0});
    read.rows.push_back(std::move(row));
  }
  return read;
}

struct ModelRelease {
  void operator()(model* trained) const { free_and_destroy_model(&trained); }
};

void Quiet(const char*) {}

TEST(FeaturesTrainLoop, LiblinearOnTheExportSavesClassifysModelFile) {
  TempDir dir;
  const workflows_test::ImageSet set = workflows_test::WriteStripes(dir, "data", {3, 1, 2}, 4);
  dir.Write("data/train.txt", workflows_test::ListText(set));
  ASSERT_EQ(RunProgram(CLASSIFY_PROGRAM, {"-d", "data/train.txt", "-m", "classify_model.txt", "-t"},
                       dir.path())
                .status,
            0);
  ProgramRun exported =
      RunProgram(FEATURES_PROGRAM, {"-d", "data/train.txt", "-o", "train.svm"}, dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;

  ReadProblem read = ReadLibLinearFile(ReadFile(dir / "train.svm"));
  ASSERT_EQ(read.rows.size(), set.names.size());
  std::vector<feature_node*> rows;
  for (auto& row : read.rows) rows.push_back(row.data());
  problem prob{};
  prob.l = static_cast<int>(rows.size());
  prob.n = kFeatureCount;  // not the largest index seen: trailing zeros count too
  prob.y = read.labels.data();
  prob.x = rows.data();
  prob.bias = -1;
  parameter param{};
  param.solver_type = L2R_L2LOSS_SVC_DUAL;
  param.C = 0.01;
  param.eps = 1e-4;
  ASSERT_EQ(check_parameter(&prob, &param), nullptr);

  set_print_string_function(Quiet);
  // The dual solver shuffles with rand(); classify runs it from the start
  // state, which srand(1) restores.
  std::srand(1);
  std::unique_ptr<model, ModelRelease> trained(train(&prob, &param));
  ASSERT_NE(trained, nullptr);
  ASSERT_EQ(save_model((dir / "loop_model.txt").c_str(), trained.get()), 0);
  EXPECT_EQ(ReadFile(dir / "loop_model.txt"), ReadFile(dir / "classify_model.txt"));
}

}  // namespace
