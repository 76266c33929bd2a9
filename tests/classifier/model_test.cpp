/*
 * Checks how TModel saves, loads and hands over LIBLINEAR models, and that TClassifier predicts
 * with what was loaded. The tests on the fixture start from a freshly trained model, while the
 * others mostly write model text by hand into a temporary folder and load it. The two directions
 * report failure differently: Save throws std::runtime_error, but Load returns normally and leaves
 * the holder empty, so the tests look at get() after loading. Tests that lower resource limits,
 * set an alarm or change mounts do so through InChild, which keeps those process-wide settings out
 * of the other tests. There the returned number is the verdict: 0 is success and the other values
 * tell which step failed.
 */
#include "classifier/model/model.h"

#include <gtest/gtest.h>
#include <linear.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "classifier/liblinear/classifier.h"
#include "tests/classifier/samples.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using classifier_test::SeparableSamples;

// Gives its tests a model trained anew for each of them, so a test may empty or reassign trained_
// without affecting the next.
class ModelFile : public testing::Test {
 protected:
  // Training happens here rather than in a constructor because a fatal ASSERT in SetUp makes
  // GoogleTest skip the test body, so no test runs on an empty holder.
  void SetUp() override {
    TClassifierParams params;
    params.C = 1.0;
    classifier_.reset(new TClassifier(params));
    classifier_->Train(samples_, &trained_);
    ASSERT_NE(trained_.get(), nullptr);
  }

  // Returns bare file names in the order directory_iterator gives them, which is unspecified. The
  // callers compare against a single name; an expectation of several names would have to sort
  // first.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
  TFeatures samples_ = SeparableSamples({-3, 0, 12}, 3);
  std::unique_ptr<TClassifier> classifier_;
  TModel trained_;
};

TEST_F(ModelFile, RoundTripsThroughSaveAndLoad) {
  const std::string path = dir_ / "model.txt";
  trained_.Save(path);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"model.txt"});  // no temporary left

  TModel loaded;
  loaded.Load(path);
  ASSERT_NE(loaded.get(), nullptr);
  EXPECT_EQ(get_nr_feature(loaded.get()), 24);

  // The trained holder and the loaded one predict the same samples, so a label order or weight
  // layout changed by the file would show up here.
  std::vector<std::int32_t> from_trained, from_loaded;
  classifier_->Predict(samples_, trained_, &from_trained);
  classifier_->Predict(samples_, loaded, &from_loaded);
  EXPECT_EQ(from_loaded, from_trained);

  // Equal labels could hide slightly changed weights. Saving the loaded model and comparing bytes
  // shows that another pass through the text form changes nothing.
  loaded.Save(dir_ / "again.txt");
  EXPECT_EQ(ReadFile(dir_ / "again.txt"), ReadFile(path));
}

TEST_F(ModelFile, SaveReplacesAnOlderFileWithTheFoldersPermissions) {
  const std::string path = dir_.Write("model.txt", "old");
  // The umask belongs to the whole process, so it is fixed for the one call and put back before
  // the assertions, where a failing ASSERT would leave the function early. With 022, a file made
  // with mode 0666 ends as 0666 & ~022 = 0644.
  const mode_t mask = umask(022);
  trained_.Save(path);
  umask(mask);
  EXPECT_NE(ReadFile(path), "old");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask 0777 drops the file type bits of st_mode. A file left with the 0600 that mkstemp
  // gives would fail here.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ModelFile, SaveThroughALinkReplacesItsTarget) {
  const std::string target = dir_.Write("target.txt", "old");
  std::filesystem::create_symlink(target, dir_ / "link.txt");
  trained_.Save(dir_ / "link.txt");
  // Renaming a new file over the link would turn link.txt into a regular file and leave the target
  // old. The two checks together rule that out.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.txt"));
  EXPECT_NE(ReadFile(target), "old");
}

// Covers two ways a path cannot be written: its parent folder does not exist, or the path is
// itself a folder. The message must contain the path as the caller gave it.
TEST_F(ModelFile, SaveFailureNamesThePathAndLeavesNothing) {
  std::filesystem::create_directory(dir_ / "folder");
  for (const std::string& path : {dir_ / "missing/model.txt", dir_ / "folder"}) {
    SCOPED_TRACE(path);
    try {
      trained_.Save(path);
      // Reached only when Save returns without throwing. ADD_FAILURE records the failure and goes
      // on, so the second path is still tried.
      ADD_FAILURE() << "no failure reported";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  // The one entry is the folder made above: neither a temporary file nor the missing parent folder
  // may appear.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"folder"});
}

// On Linux /dev/full opens normally and fails writes with ENOSPC. With buffered output that error
// may appear only at the flush or close, so a Save that checked just the open would miss it.
TEST_F(ModelFile, SaveReportsAFailedWriteToADevice) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    trained_.Save("/dev/full");
    ADD_FAILURE() << "no failure reported";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
  }
}

TEST(Model, SavingAnEmptyHolderIsRefused) {
  TempDir dir;
  TModel empty;
  EXPECT_THROW(empty.Save(dir / "model.txt"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "model.txt"));
}

// The holder has a model from SetUp, so a failed Load must drop the former model, not keep it.
// Predict then refuses the empty holder by throwing and leaves the label vector untouched.
TEST_F(ModelFile, LoadOfAMissingPathEmptiesTheHolder) {
  trained_.Load(dir_ / "nothing.txt");
  EXPECT_EQ(trained_.get(), nullptr);
  std::vector<std::int32_t> labels;
  EXPECT_THROW(classifier_->Predict(samples_, trained_, &labels), std::runtime_error);
  EXPECT_TRUE(labels.empty());
}

// Assigning a raw pointer hands the model to the holder. If the holder freed its old model without
// noticing that it is the same one, it would keep a dangling pointer; comparing pointers cannot
// reveal that, so Predict also reads through it.
TEST_F(ModelFile, AssigningTheHeldModelAgainKeepsIt) {
  const model* held = trained_.get();
  trained_ = const_cast<model*>(held);
  EXPECT_EQ(trained_.get(), held);
  std::vector<std::int32_t> labels;
  classifier_->Predict(samples_, trained_, &labels);  // still alive
  EXPECT_EQ(labels.size(), samples_.size());
}

// Files that the library's loader would read into undefined state, a null
// label array or an unbounded allocation: the holder stays empty.
TEST(Model, LoadRefusesUnsoundFiles) {
  // Two weights, right for two classes, nr_feature 2 and a negative bias: 2 rows of 1 weight. A
  // bias of 0 or more adds a row, giving 3, and MCSVM_CS keeps a weight for both classes, giving 2
  // x 2 = 4. That is why the same tail is too short in the bias row and two-class cases.
  const std::string good_tail = "w\n0.5\n-0.5\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not a model", "hello world\n"},
      {"label before nr_class",
       "solver_type L2R_L2LOSS_SVC_DUAL\nlabel 1 2\nnr_class 2\nnr_feature 2\nbias -1\n" +
           good_tail},
      {"no label line",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nnr_feature 2\nbias -1\n" + good_tail},
      {"no bias",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\n" + good_tail},
      {"nr_class twice",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_class 9\nnr_feature 2\nbias "
       "-1\n" +
           good_tail},
      {"nr_class 0",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 0\nlabel\nnr_feature 2\nbias -1\n" + good_tail},
      {"label out of range",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 99999999999\nnr_feature 2\nbias -1\n" +
           good_tail},
      {"too few labels",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 3\nlabel 1 2\nnr_feature 2\nbias -1\n" +
           good_tail},
      {"weights beyond the file",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 1000000\nbias -1\n" +
           good_tail},
      {"weight count beyond an int",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 3\nlabel 1 2 3\nnr_feature 1000000000\nbias "
       "-1\n" +
           good_tail},
      {"overflowing count",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature "
       "99999999999999999999\nbias -1\n" +
           good_tail},
      {"missing weights",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\nw\n0.5\n"},
      {"unknown solver",
       "solver_type NONE\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\n" + good_tail},
      {"long token", std::string(100, 'x') + "\n"},
      {"NUL inside a weight",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\nw\n0.5\n-0" +
           std::string(3, '\0') + ".5\n"},
      {"NUL for a solver name",  // load_model would take it for an unnamed solver
       "solver_type " + std::string(3, '\0') + "\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\n" +
           good_tail},
      {"NUL inside a count", "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2" + std::string(1, '\0') +
                                 "0\nlabel 1 2\nnr_feature 2\nbias -1\n" + good_tail},
      {"weight not a number",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias "
       "-1\nw\n0.5\n1.5x\n"},
      {"bias row missing",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias 1\n" +
           good_tail},
      {"weights left over",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias "
       "-1\nw\n0.5\n-0.5\n1\n"},
      {"bias not a number",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias nan\n" +
           good_tail},
      {"bias infinite",
       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias "
       "inf\nw\n1\n2\n3\n"},
      {"solver name of another case",
       "solver_type l2r_l2loss_svc_dual\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\n" +
           good_tail},
      {"solver number instead of its name",
       "solver_type 1\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\n" + good_tail},
      {"two classes of the solver that keeps both",
       "solver_type MCSVM_CS\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\n" + good_tail},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TModel model;
    model.Load(dir.Write("model.txt", c.text));
    EXPECT_EQ(model.get(), nullptr);
  }
  TModel model;
  // A read-only open of a folder succeeds on Linux, so a failing open cannot be what refuses it.
  model.Load(dir.path());  // a folder
  EXPECT_EQ(model.get(), nullptr);

  // The same header in sound order loads.
  model.Load(dir.Write("model.txt",
                       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\n"
                       "nr_feature 2\nbias -1\n" +
                           good_tail));
  ASSERT_NE(model.get(), nullptr);
  EXPECT_EQ(get_nr_feature(model.get()), 2);
  // Counterpart of the last refused case, with all its weights: nr_feature 2 plus the bias row
  // makes 3 rows, times 2 classes is 6. It also loads into a holder that already has a model.
  model.Load(dir.Write("model.txt",
                       "solver_type MCSVM_CS\nnr_class 2\nlabel 1 2\n"
                       "nr_feature 2\nbias 1\nw\n1 2\n3 4\n5 6\n"));
  EXPECT_NE(model.get(), nullptr);
}

// Loading writes nothing, so a file size limit below the model's size
// changes nothing: the model loads with the same weights, and a broken one
// still fails.
TEST(Model, LoadsUnderAFileSizeLimitBelowTheModel) {
  std::string text =
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 3000\nbias -1\nw\n";
  // Each line takes 5 bytes, so the text passes 15000 bytes, well above the 4096 limit set below.
  // Weight n is n % 7 plus .25; the last one, 2999, gives 2999 % 7 = 3 and so 3.25, the value
  // checked in the child.
  for (int n = 0; n < 3000; ++n) text += std::to_string(n % 7) + ".25\n";
  TempDir dir;
  const std::string sound = dir.Write("model.txt", text);
  // The 6 bytes cut are the last line, 3.25 with its line end, and the line end before it. What
  // remains is 2999 whole weights for 3000 features, so only the count is wrong.
  const std::string broken = dir.Write("broken.txt", text.substr(0, text.size() - 6));
  const int status = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // as the programs do: a refused write, not a signal
    // Both the soft and the hard limit are lowered, and an unprivileged process cannot raise a
    // hard limit again, so this must stay in the child.
    const rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    TModel model;
    model.Load(sound);
    if (model.get() == nullptr) return 3;
    if (get_nr_feature(model.get()) != 3000 || model.get()->w[2999] != 3.25) return 4;
    model.Load(broken);
    return model.get() == nullptr ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}

// A weight loads when the C library reads the whole token as a finite
// number, in whatever form.
TEST(Model, LoadTakesWeightsAsTheCLibraryReadsThem) {
  // Reading the whole token and being finite are separate conditions. 1e-400 underflows to zero,
  // which is finite, and loads; 1e400 overflows to infinity and is refused, as is inf, although
  // strtod reads it whole.
  const struct {
    const char* weight;
    bool loads;
  } cases[] = {
      {"0.5", true},
      {"-7", true},
      {"+1", true},
      {".5", true},
      {"5.", true},
      {"1e-05", true},
      {"1E+2", true},
      {"-1.5e3", true},
      {"0x1p-3", true},
      {"1e-400", true},
      {"1e", false},
      {"1e+", false},
      {"e5", false},
      {".", false},
      {"-", false},
      {"1.5x", false},
      {"1..5", false},
      {"--1", false},
      {"1e5.5", false},
      // Not finite: every picture would get the same label.
      {"inf", false},
      {"-inf", false},
      {"nan", false},
      {"NAN", false},
      {"infinity", false},
      {"1e400", false},
      {"-1e999", false},
      {"nan(1)", false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    TModel model;
    // The tested token is the second of exactly two weights, after a sound 0.25. Nothing else in
    // the file can cause a refusal.
    model.Load(dir.Write("model.txt",
                         "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\n"
                         "nr_feature 2\nbias -1\nw\n0.25\n" +
                             std::string(c.weight) + "\n"));
    EXPECT_EQ(model.get() != nullptr, c.loads);
  }
}

// Another process may rewrite the model file while it is loaded: whatever
// loads is a model that was checked, and predicts. The file flips in place
// between a sound model and one that load_model reads into a model without
// labels (predict would then read through a null pointer); each write
// replaces the whole file at once.
TEST(Model, LoadSurvivesAFileRewrittenMeanwhile) {
  const std::string sound =
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 4 6\nnr_feature 2\nbias -1\n"
      "w\n0.5\n-0.5\n";
  std::string no_labels =
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nnr_feature 2\nbias -1\nw\n0.5\n-0.5\n";
  // Pads the shorter text with blanks to the length of the other, so a write covers all of the
  // previous content and leaves no tail of it behind. The missing label line accounts for the 10
  // bytes of difference.
  no_labels.resize(sound.size(), ' ');
  TempDir dir;
  const std::string path = dir.Write("model.txt", sound);
  // Opened without O_TRUNC, and written at offset 0 with pwrite, so the file keeps its length and
  // is never briefly empty.
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::size_t n = 0; !done; ++n) {
      const std::string& text = n % 2 ? no_labels : sound;
      if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return;
    }
  });
  // Use only EXPECT while the writer runs: a failing ASSERT would return and destroy a joinable
  // std::thread, which calls std::terminate.
  for (int round = 0; round < 10000; ++round) {
    TModel model;
    model.Load(path);
    if (model.get() == nullptr) continue;  // the check met the other content
    std::vector<std::int32_t> labels;
    TClassifier(TClassifierParams{})
        .Predict({{{1.0f, 0.0f}, 0}, {{0.0f, 1.0f}, 0}}, model, &labels);
    // The weights are 0.5 and -0.5, so the first sample scores 0.5 and gets the first label, 4,
    // and the second scores -0.5 and gets 6.
    EXPECT_EQ(labels, (std::vector<std::int32_t>{4, 6}));
  }
  // The order matters: the flag ends the writer's loop, join waits for its last pwrite, and only
  // then may the descriptor it uses be closed.
  done = true;
  writer.join();
  close(fd);
}

// Refused loads leave no descriptor open: thousands of them in one process
// with a small descriptor table, then a sound model still loads.
TEST(Model, RefusedLoadsLeaveNoDescriptorOpen) {
  const std::string header =
      "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 2\nnr_feature 2\n";
  // These are refused for different reasons: an unknown solver name, a weight that is not finite,
  // one weight too few, one too many, and no bias. A descriptor leaked on just one of these ways
  // out would still be noticed.
  const std::string refused[] = {
      "solver_type NONE\nnr_class 2\nlabel 1 2\nnr_feature 2\nbias -1\nw\n1\n2\n",
      header + "bias -1\nw\n1\nnan\n",
      header + "bias -1\nw\n1\n",
      header + "bias -1\nw\n1\n2\n3\n",
      header + "w\n1\n2\n",
  };
  TempDir dir;
  std::vector<std::string> paths;
  for (const std::string& text : refused) {
    paths.push_back(dir.Write("refused" + std::to_string(paths.size()), text));
  }
  const std::string sound = dir.Write("sound", header + "bias -1\nw\n1\n2\n");
  const int status = InChild([&] {
    const rlimit limit = {64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    const auto open_descriptors = [] {
      int count = 0;
      // F_GETFD fails on a number that is not open. New descriptors stay below the limit of 64, so
      // this range finds whatever a load could leave behind.
      for (int fd = 0; fd < 64; ++fd) count += fcntl(fd, F_GETFD) != -1;
      return count;
    };
    const int before = open_descriptors();
    TModel model;
    for (int round = 0; round < 5000; ++round) {
      model.Load(paths[static_cast<std::size_t>(round) % paths.size()]);
      if (model.get() != nullptr) return 3;
    }
    // The loop alone cannot show a leak: once the table is full, a load fails to open its file and
    // leaves the holder empty, just as expected. The count, and the sound load after it, tell the
    // two apart.
    if (open_descriptors() != before) return 4;
    model.Load(sound);
    return model.get() != nullptr ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}

// Only a regular file is a model file: anything else is refused at once,
// without waiting for a writer or reading a device's endless bytes.
TEST(Model, LoadRefusesWhatIsNotARegularFileAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int status = InChild([&] {
    alarm(20);  // a wait for the FIFO's writer ends here, as a failure
    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.path()}) {
      TModel model;
      model.Load(path);
      if (model.get() != nullptr) return 3;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Loading needs no /proc: in a mount namespace of its own, a child takes
// /proc away and still loads a model. Only where namespaces are not allowed
// (never in CI) is the test skipped.
TEST(Model, LoadsWithoutProc) {
  TempDir dir;
  const std::string path = dir.Write("model.txt",
                                     "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 4 6\n"
                                     "nr_feature 2\nbias -1\nw\n0.5\n-0.5\n");
  const int status = InChild([&] {
    // Marking the mounts private must come before the unmount. Where / is shared, as on many
    // systems, taking /proc away would otherwise spread from the new namespace back to the
    // parent's.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return 2;
    }
    // MNT_DETACH takes /proc away even while it is in use. The access check makes sure it is
    // really gone, since another mount underneath could still provide it and the test would then
    // prove nothing.
    if (umount2("/proc", MNT_DETACH) != 0 || access("/proc/self", F_OK) == 0) return 2;
    TModel model;
    model.Load(path);
    return model.get() != nullptr && model.get()->label[1] == 6 ? 0 : 3;
  });
  const char* ci = std::getenv("CI");
  // Status 2 means the child could not set up its namespace. With CI set to true there is no skip,
  // and the check below fails on that 2.
  if (status == 2 && (ci == nullptr || std::string(ci) != "true")) {
    GTEST_SKIP() << "no mount namespace here";
  }
  EXPECT_EQ(status, 0);
}

// LIBLINEAR's predict leaves the bias feature to its caller.
TEST(Model, PredictionUsesTheBiasOfAModelTrainedWithOne) {
  TempDir dir;
  TModel model;
  model.Load(dir.Write("model.txt",
                       "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 4 6\n"
                       "nr_feature 1\nbias 1\nw\n0.5\n-2\n"));
  ASSERT_NE(model.get(), nullptr);
  std::vector<std::int32_t> labels;
  // Without the bias term the scores would be 0.5 and 3, both positive, and both samples would get
  // label 4. The first sample is the one that tells whether the bias weight of -2 was used.
  TClassifier(TClassifierParams{}).Predict({{{1.0f}, 0}, {{6.0f}, 0}}, model, &labels);
  EXPECT_EQ(labels, (std::vector<std::int32_t>{6, 4}));  // 0.5 - 2 < 0, 3 - 2 > 0
}

}  // namespace
