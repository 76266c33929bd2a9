/*
 * Trains a TClassifier on small labelled samples, hands the filled TModel to Predict and checks
 * the labels that come back. Refused calls must throw std::runtime_error and leave the held model,
 * the samples and the output list as they were. The long training test builds the same problem
 * directly for LIBLINEAR and compares the saved model files byte for byte, reseeding the C
 * generator before each training because the solver draws from it. Training must come before
 * prediction, since an empty TModel is refused.
 */
#include "classifier/liblinear/classifier.h"

#include <gtest/gtest.h>
#include <linear.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/classifier/samples.h"
#include "tests/support/temp_dir.h"

namespace {

using classifier_test::SeparableSamples;

// Only the cost is set here, and the other fields keep their defaults. Tests that expect a model
// to give back the labels it was trained on use this record.
TClassifierParams CostOne() {
  TClassifierParams params;
  params.C = 1.0;
  return params;
}

// Keeps the order of the samples, so the result can be compared element by element with what
// Predict appends for the same list.
std::vector<std::int32_t> LabelsOf(const TFeatures& samples) {
  std::vector<std::int32_t> labels;
  for (const auto& sample : samples) labels.push_back(sample.second);
  return labels;
}

// The parameter is the list of class labels to train with.
class LabelPassThrough : public testing::TestWithParam<std::vector<std::int32_t>> {};

TEST_P(LabelPassThrough, TrainedLabelsArePredictedUnchanged) {
  const TFeatures samples = SeparableSamples(GetParam(), 4);
  TClassifier classifier(CostOne());
  TModel model;
  classifier.Train(samples, &model);
  ASSERT_NE(model.get(), nullptr);

  std::vector<std::int32_t> predicted;
  classifier.Predict(samples, model, &predicted);
  EXPECT_EQ(predicted, LabelsOf(samples));
}

// The lists cover negative labels, zero, both ends of the 32-bit range and an order that is not
// sorted. LIBLINEAR holds targets as double, which represents INT_MIN and INT_MAX exactly. With 5,
// 3, 9, 4, a prediction that returned a class index or a sorted position in place of the label
// would fail.
INSTANTIATE_TEST_SUITE_P(Labels, LabelPassThrough,
                         testing::Values(std::vector<std::int32_t>{-7, 0, 1000000},
                                         std::vector<std::int32_t>{0, 1},
                                         std::vector<std::int32_t>{INT_MIN, -1, INT_MAX},
                                         std::vector<std::int32_t>{5, 3, 9, 4}));

TEST(Predict, GivesOnlyTrainedLabelsForAnyInput) {
  TClassifier classifier(TClassifierParams{});
  TModel model;
  classifier.Train(SeparableSamples({1, 2, 3}, 5), &model);

  TFeatures unseen;
  std::srand(7);  // only the test draws
  for (int i = 0; i < 50; ++i) {
    std::vector<float> features(24);
    // rand() % 200 - 100 runs from -100 to 99, so the values lie between -2.0 and 1.98, negative
    // ones included.
    for (float& value : features) value = static_cast<float>(std::rand() % 200 - 100) / 50.0f;
    // No class was trained with 99, so a label copied from the sample instead of predicted fails
    // the range check below.
    unseen.emplace_back(features, 99);
  }
  // The zero vector favours no class through its features, yet it must still get one of the
  // trained labels.
  unseen.emplace_back(std::vector<float>(24, 0.0f), 99);
  std::vector<std::int32_t> predicted;
  classifier.Predict(unseen, model, &predicted);
  ASSERT_EQ(predicted.size(), unseen.size());
  for (std::int32_t label : predicted) EXPECT_TRUE(label >= 1 && label <= 3) << label;
}

TEST(Predict, AppendsAfterWhatTheListHolds) {
  const TFeatures samples = SeparableSamples({10, 20, 30}, 1);
  TClassifier classifier(CostOne());
  TModel model;
  classifier.Train(samples, &model);

  // Neither value is a trained label. Both must stay in front, followed by one prediction per
  // sample in sample order.
  std::vector<std::int32_t> labels = {-1, -2};
  classifier.Predict(samples, model, &labels);
  EXPECT_EQ(labels, (std::vector<std::int32_t>{-1, -2, 10, 20, 30}));
}

TEST(Predict, ReadsNoStoredLabel) {
  TFeatures samples = SeparableSamples({4, 8}, 3);
  TClassifier classifier(CostOne());
  TModel model;
  classifier.Train(samples, &model);
  // Taken before the loop overwrites the stored labels with 0, which is neither 4 nor 8. A Predict
  // that looked at them would differ from this list.
  const std::vector<std::int32_t> expected = LabelsOf(samples);
  for (auto& sample : samples) sample.second = 0;

  std::vector<std::int32_t> predicted;
  classifier.Predict(samples, model, &predicted);
  EXPECT_EQ(predicted, expected);
}

// What a refused call must report and leave as it was.
struct Refusal {
  const char* name;
  TFeatures samples;
  // A piece of text that the exception's message must contain; the message may say more around it.
  const char* condition;
};

// The first vector sets the expected length. In the second case the lengths 0 and 1 also differ,
// but the message must name the empty first vector, so that check has to come before the
// comparison of lengths.
std::vector<Refusal> EmptyInputs() {
  return {
      {"no samples", {}, "number_of_samples > 0"},
      {"empty first vector",
       {{std::vector<float>{}, 1}, {std::vector<float>{1.0f}, 2}},
       "number_of_features > 0"},
      {"vectors of two lengths",
       {{std::vector<float>{1.0f, 0.0f}, 1}, {std::vector<float>{1.0f}, 2}},
       "every feature vector has number_of_features elements"},
  };
}

TEST(Train, RefusesEmptyInputAndKeepsTheHeldModel) {
  TClassifier classifier(TClassifierParams{});
  for (Refusal& refusal : EmptyInputs()) {
    SCOPED_TRACE(refusal.name);
    TModel model;
    classifier.Train(SeparableSamples({1, 2}, 2), &model);
    // The address is compared afterwards, so even an equal model trained anew in its place would
    // count as a change.
    const struct model* before = model.get();

    TFeatures consumed = refusal.samples;
    // The first round passes the samples as an lvalue, the second as an rvalue, so both ways of
    // calling Train are held to the same refusal.
    for (int consuming = 0; consuming < 2; ++consuming) {
      try {
        if (consuming) {
          classifier.Train(std::move(consumed), &model);
        } else {
          classifier.Train(refusal.samples, &model);
        }
        // Reached only when Train did not throw. It records the failure without leaving the loop,
        // so the remaining cases still run.
        ADD_FAILURE() << "not refused";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(refusal.condition), std::string::npos)
            << error.what();
      }
      EXPECT_EQ(model.get(), before);
    }
    EXPECT_EQ(consumed.size(), refusal.samples.size());  // a refused call consumes nothing
  }
}

TEST(Train, RefusesAProblemWithoutRows) {
  // The 4 is the number of rows expected, not a number of rows present: no Add follows, so the
  // problem is still empty when it is trained.
  TrainingProblem problem(4);
  TModel model;
  try {
    TClassifier(TClassifierParams{}).Train(problem, &model);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("number_of_samples > 0"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(model.get(), nullptr);
}

TEST(Predict, RefusesEmptyInputAndAppendsNothing) {
  TClassifier classifier(TClassifierParams{});
  TModel model;
  // Trained on vectors of length 2, the length of the first vector in the case of two lengths.
  // That case is therefore refused for its shorter second vector and not for a mismatch with the
  // model.
  classifier.Train(SeparableSamples({1, 2}, 2, 2), &model);
  for (const Refusal& refusal : EmptyInputs()) {
    SCOPED_TRACE(refusal.name);
    // Starts with one element, so both an append and a clearing of the list would show.
    std::vector<std::int32_t> labels = {5};
    try {
      classifier.Predict(refusal.samples, model, &labels);
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(refusal.condition), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(labels, std::vector<std::int32_t>{5});
  }
}

TEST(Predict, RefusesAnEmptyHolder) {
  TClassifier classifier(TClassifierParams{});
  TModel empty;
  std::vector<std::int32_t> labels;
  try {
    classifier.Predict(SeparableSamples({1}, 1), empty, &labels);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("model holder is empty"), std::string::npos);
  }
  EXPECT_TRUE(labels.empty());
}

TEST(Predict, RefusesAModelMadeForAnotherLengthNamingBothCounts) {
  TClassifier classifier(TClassifierParams{});
  TModel model;
  classifier.Train(SeparableSamples({1, 2}, 2, 24), &model);
  // One length below the model's 24 and one above it, so a check in a single direction is not
  // enough.
  for (int length : {16, 32}) {
    std::vector<std::int32_t> labels;
    try {
      classifier.Predict(SeparableSamples({1, 2}, 1, length), model, &labels);
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("24"), std::string::npos) << message;
      EXPECT_NE(message.find(std::to_string(length)), std::string::npos) << message;
    }
    EXPECT_TRUE(labels.empty());
  }
}

TEST(Train, ReplacesTheHeldModel) {
  TClassifier classifier(CostOne());
  TModel model;
  classifier.Train(SeparableSamples({1, 2}, 2), &model);
  classifier.Train(SeparableSamples({7, 8, 9}, 2), &model);
  // The first training had two classes, so a count of 3 can only come from the second model.
  EXPECT_EQ(get_nr_class(model.get()), 3);
}

TEST(Train, ConsumingTheSamplesEmptiesThem) {
  TClassifier classifier(CostOne());
  TFeatures samples = SeparableSamples({1, 2, 3}, 3);
  // A copy made before the move, because samples is empty afterwards and prediction still needs
  // the vectors and their labels.
  const TFeatures kept = samples;
  TModel model;
  classifier.Train(std::move(samples), &model);
  EXPECT_TRUE(samples.empty());
  std::vector<std::int32_t> predicted;
  classifier.Predict(kept, model, &predicted);
  EXPECT_EQ(predicted, LabelsOf(kept));
}

// destroy_param frees the weight arrays after each training; the record's
// own arrays must survive for the next one.
TEST(Train, ClassWeightsSurviveRepeatedTraining) {
  // These arrays live on the stack, while destroy_param calls free on the pointers it is given.
  // Training must therefore hand LIBLINEAR copies of its own.
  std::int32_t weight_label[] = {1, 2};
  double weight[] = {2.0, 0.5};
  TClassifierParams params;
  params.nr_weight = 2;
  params.weight_label = weight_label;
  params.weight = weight;
  TClassifier classifier(params);
  TModel model;
  for (int round = 0; round < 3; ++round) classifier.Train(SeparableSamples({1, 2}, 3), &model);
  EXPECT_EQ(weight_label[1], 2);
  EXPECT_EQ(weight[0], 2.0);
}

TEST(Train, RefusesSettingsLiblinearRejects) {
  TClassifierParams params;
  // LIBLINEAR's parameter check demands a cost above zero. The refusal must come as an exception,
  // with the holder still empty.
  params.C = 0;
  TClassifier classifier(params);
  TModel model;
  EXPECT_THROW(classifier.Train(SeparableSamples({1, 2}, 2), &model), std::runtime_error);
  EXPECT_EQ(model.get(), nullptr);
}

// Rows that hold only the non-zero features must give LIBLINEAR's own
// result for dense rows, byte for byte in the model file.
TEST(Train, SparseRowsGiveTheModelFileOfDenseRows) {
  TFeatures samples;
  std::srand(3);
  for (int i = 0; i < 60; ++i) {
    std::vector<float> features(40, 0.0f);
    const int label = i % 3;
    // Skips i = 5, 22, 39 and 56, which leaves four vectors without any non-zero feature.
    if (i % 17 != 5) {  // a few all-zero vectors
      for (int j = 0; j < 40; ++j) {
        if (std::rand() % 4 == 0) features[j] = static_cast<float>(std::rand() % 1000) / 997.0f;
      }
      // Raises feature 0, 5 or 10 according to the class, which gives the solver something to
      // separate; the stored labels are -5, 5 and 15.
      features[label * 5] += 1.0f;
    }
    samples.emplace_back(features, label * 10 - 5);
  }
  TClassifierParams params;
  params.C = 0.01;

  // Dense rows straight through LIBLINEAR.
  const int l = static_cast<int>(samples.size());
  const int n = 40;
  // One block for all rows, 60 * 41 nodes, sized once so that the row pointers taken below stay
  // valid. The extra node in each row holds the end marker.
  std::vector<feature_node> nodes(static_cast<std::size_t>(l) * (n + 1));
  std::vector<feature_node*> rows;
  std::vector<double> y;
  for (int i = 0; i < l; ++i) {
    feature_node* row = &nodes[static_cast<std::size_t>(i) * (n + 1)];
    // LIBLINEAR counts features from 1, and an index of -1 ends a row. Zeros are stored too, which
    // is what makes these rows dense.
    for (int j = 0; j < n; ++j) row[j] = {j + 1, samples[i].first[j]};
    row[n] = {-1, 0.0};
    rows.push_back(row);
    y.push_back(samples[i].second);
  }
  problem dense{};
  dense.l = l;
  dense.n = n;
  dense.y = y.data();
  dense.x = rows.data();
  dense.bias = -1;
  parameter param{};
  // Solver and eps must equal the defaults of TClassifierParams, since params above sets only the
  // cost; otherwise the two model files could differ.
  param.solver_type = L2R_L2LOSS_SVC_DUAL;
  param.eps = 0.0001;
  param.C = 0.01;
  TempDir dir;
  // The dual solver visits rows in an order drawn from rand(), so each training compared here
  // starts from the same seed.
  std::srand(1);
  model* reference = train(&dense, &param);
  ASSERT_EQ(save_model((dir / "dense").c_str(), reference), 0);
  free_and_destroy_model(&reference);

  TClassifier classifier(params);
  TModel model;
  std::srand(1);
  classifier.Train(samples, &model);
  model.Save(dir / "sparse");
  std::srand(1);
  TFeatures consumed = samples;
  classifier.Train(std::move(consumed), &model);
  model.Save(dir / "consumed");

  // Rows added one at a time, in one block or (far more rows than
  // expected) in many.
  for (std::size_t expected_rows : {samples.size(), std::size_t{1}}) {
    // The argument is only an expectation: with 1, the other 59 rows must still be taken in and
    // give the same file.
    TrainingProblem problem(expected_rows);
    for (const auto& sample : samples) problem.Add(sample.first, sample.second);
    std::srand(1);
    classifier.Train(problem, &model);
    model.Save(dir / ("added_" + std::to_string(expected_rows)));
  }

  const std::string expected = ReadFile(dir / "dense");
  // Without this check, files that were all empty would pass as equal.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile(dir / "sparse"), expected);
  EXPECT_EQ(ReadFile(dir / "consumed"), expected);
  EXPECT_EQ(ReadFile(dir / ("added_" + std::to_string(samples.size()))), expected);
  EXPECT_EQ(ReadFile(dir / "added_1"), expected);

  // Prediction through sparse rows agrees with LIBLINEAR on dense ones.
  reference = load_model((dir / "dense").c_str());
  std::vector<std::int32_t> predicted;
  classifier.Predict(samples, model, &predicted);
  for (int i = 0; i < l; ++i) {
    EXPECT_EQ(predicted[i], static_cast<std::int32_t>(predict(reference, rows[i]))) << i;
  }
  free_and_destroy_model(&reference);
}

}  // namespace
