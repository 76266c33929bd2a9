// prepare run as a program and as a library, on small trees made on the fly.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "parallel/parallel_tasks.h"
#include "prepare/workflow.h"
#include "tests/prepare/test_pictures.h"
#include "tests/support/child_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Three classes told apart by their stripes: across, down and diagonal, each
// picture shifted and coloured a little differently.
Rgba Striped(int cls, int variant, int x, int y) {
  // Class 0 counts along y, so its stripes lie across; class 1 counts along x, so they stand
  // upright; any other class counts along x + y.
  const int along = cls == 0 ? y : cls == 1 ? x : x + y;
  // Stripes are 3 pixels wide and the variant slides them by that many pixels: with variant 0,
  // positions 0 to 2 are dark and 3 to 5 light; with variant 1, positions 0 and 1 are dark and 2
  // to 4 light.
  const bool dark = ((along + variant) / 3) % 2 == 0;
  // The callers pass variants 0 to 6, so dark runs from 20 to 50 and light from 230 down to 212.
  // The two never meet, and both fit the byte they are cast to.
  const std::uint8_t shade = static_cast<std::uint8_t>(dark ? 20 + 5 * variant : 230 - 3 * variant);
  return Rgba{shade, static_cast<std::uint8_t>(shade / 2 + 60), shade, 255};
}

// The order matters: MakeClassTree indexes it modulo 6, and tests name files by the result, such
// as "0.png" for the first picture of the first class. A kind added here needs that 6 changed too.
const char* const kExtensions[] = {".png", ".jpg", ".gif", ".tif", ".webp", ".bmp"};

// ROOT/<class>/<n><ext>, count pictures per class, the kinds taking turns,
// sizes varying around 48 x 40.
void MakeClassTree(const std::string& root, const std::vector<std::string>& classes, int count) {
  for (std::size_t c = 0; c < classes.size(); ++c) {
    for (int n = 0; n < count; ++n) {
      // Adding c starts each class at another kind: picture 0 is a .png in class 0, a .jpg in
      // class 1 and a .gif in class 2. The file kind alone therefore does not give the class away
      // by its number.
      const std::string extension = kExtensions[(n + c) % 6];
      // Widths go 40, 44, 48, 52, 56 and heights 36, 39, 42, 45. As 5 and 4 share no factor, a
      // size comes back only after 20 pictures, and none is square, so the program has to fit each
      // to its square.
      const int width = 40 + 4 * (n % 5);
      const int height = 36 + 3 * (n % 4);
      // Only three patterns exist, so a fourth class would look like the first.
      const int cls = static_cast<int>(c % 3);
      // A failed assertion leaves this helper only, not the test that called it: the test goes on
      // with a tree cut short and fails later on its counts. The class folders are not made
      // beforehand; the write has to bring them about.
      ASSERT_TRUE(WriteFileBytes(root + "/" + classes[c] + "/" + std::to_string(n) + extension,
                                 PictureBytes(extension, width, height, [cls, n](int x, int y) {
                                   // The variant is kept below 7 for the sake of the shades.
                                   // Pictures 0 and 7 share a variant but differ in width, 40
                                   // against 48.
                                   return Striped(cls, n % 7, x, y);
                                 })));
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A newline at the end of the text gives no empty last line, so the size of the result is the
  // number of entries in a list file.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every file below folder (relative path -> content).
std::map<std::string, std::string> Contents(const std::string& folder) {
  // Keys are relative and the map is sorted, so two trees in different places compare equal
  // whatever order their folders are read in. Folders themselves are not recorded: an empty one
  // makes no difference to a comparison.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      contents[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    }
  }
  return contents;
}

ProgramRun Prepare(const std::vector<std::string>& args) {
  return RunProgram(PREPARE_PROGRAM, args);
}

TEST(PrepareProgram, TheWholePathFromPicturesToAReportPage) {
  TempDir dir;
  MakeClassTree(dir / "photos", {"ankle boot", "cat", "dog"}, 24);
  // The class "ankle boot" has a blank in its name on purpose: it must vanish from the list paths,
  // where a blank separates path and label, yet survive in names.txt, sources.txt and the report
  // page.
  const ProgramRun prepared = Prepare({"-i", dir / "photos", "-o", dir / "set", "-s", "24"});
  ASSERT_EQ(prepared.status, 0) << prepared.err;
  // The summary goes to standard error; standard output stays empty even when the run succeeds.
  EXPECT_EQ(prepared.out, "");
  EXPECT_NE(prepared.err.find("Wrote 72 pictures of 24 x 24"), std::string::npos) << prepared.err;
  EXPECT_NE(prepared.err.find("0 \"ankle boot\": "), std::string::npos) << prepared.err;
  EXPECT_EQ(ReadFile(dir / "set/names.txt"), "0 ankle boot\n1 cat\n2 dog\n");

  // Every list line names a 24 x 24 BMP of the folder without white space.
  for (const char* list : {"train.txt", "test.txt"}) {
    const std::vector<std::string> lines = Lines(ReadFile(dir / "set" + "/" + list));
    EXPECT_GE(lines.size(), 3u) << list;
    for (const std::string& line : lines) {
      // A line is a path, one blank and a label. The first blank is taken as the end of the path,
      // so a path with a blank in it would leave a second one behind and fail the next check.
      const std::size_t blank = line.find(' ');
      ASSERT_NE(blank, std::string::npos);
      EXPECT_EQ(line.find_first_of(" \t", blank + 1), std::string::npos) << line;
      // Paths in a list are relative to the folder that holds the list, hence the "set" put before
      // them. A picture of side 24 has 24 x 24 x 3 = 1728 sample bytes.
      EXPECT_EQ(ReadSquareBmp(dir / "set" + "/" + line.substr(0, blank), 24).size(), 24u * 24 * 3)
          << line;
    }
  }
  const std::vector<std::string> sources = Lines(ReadFile(dir / "set/sources.txt"));
  ASSERT_EQ(sources.size(), 72u);
  // Output path first, then the original with its blank kept. The first picture of the first class
  // is a .png, by the turn of kinds in MakeClassTree, and becomes a .bmp under the safe folder
  // name.
  EXPECT_EQ(sources[0], "pictures/ankle_boot/0.bmp " + (dir / "photos/ankle boot/0.png"));

  // The program runs with the temporary folder as its working directory, which is why the paths
  // given to it, here and in the runs below, are relative to that folder.
  const ProgramRun trained = RunProgram(
      CLASSIFY_PROGRAM, {"--train", "-d", "set/train.txt", "-m", "model.txt"}, dir.path());
  ASSERT_EQ(trained.status, 0) << trained.out << trained.err;
  const ProgramRun predicted = RunProgram(
      CLASSIFY_PROGRAM, {"--predict", "-d", "set/test.txt", "-m", "model.txt", "-l", "pred.txt"},
      dir.path());
  ASSERT_EQ(predicted.status, 0) << predicted.out << predicted.err;
  const ProgramRun evaluated =
      RunProgram(EVALUATE_PROGRAM, {"-g", "set/test.txt", "-p", "pred.txt"}, dir.path());
  // Perfect precision is a fair demand because the classes differ in the direction of their
  // stripes. Anything less points at mislabelled lists or spoilt pictures somewhere along the
  // path.
  EXPECT_EQ(evaluated.out, "Precision: 1\n");
  const ProgramRun reported =
      RunProgram(REPORT_PROGRAM,
                 {"-g", "set/test.txt", "-p", "pred.txt", "-o", "page.html", "-n", "set/names.txt"},
                 dir.path());
  ASSERT_EQ(reported.status, 0) << reported.out << reported.err;
  // The page has to show the name from names.txt, with its blank, and not the folder name
  // "ankle_boot" of the list paths.
  EXPECT_NE(ReadFile(dir / "page.html").find("ankle boot"), std::string::npos);
}

TEST(PrepareProgram, TheOutputDoesNotDependOnTheNumberOfThreads) {
  TempDir dir;
  MakeClassTree(dir / "photos", {"a", "b", "c"}, 20);
  // The result of one thread, which the later rounds are held against; the loop must therefore
  // start with 1.
  std::map<std::string, std::string> first;
  for (unsigned threads : {1u, 2u, 5u}) {
    PrepareSettings settings;
    settings.root = dir / "photos";
    // Each round writes to a folder of its own, set1, set2 and set5, from the same pictures. Equal
    // contents thus also show that no file mentions the folder it was written to.
    settings.out = dir / ("set" + std::to_string(threads));
    settings.threads = threads;
    std::ostringstream summary;
    PrepareCounts counts;
    std::string error;
    ASSERT_TRUE(PrepareDataSet(settings, summary, &counts, &error)) << error;
    EXPECT_EQ(counts.written, 60u);
    const auto contents = Contents(settings.out);
    if (threads == 1) {
      first = contents;
      EXPECT_EQ(first.size(), 60u + 5u);  // pictures, lists, names, sources, marker
    } else {
      // Compared inside EXPECT_TRUE so that a difference does not print the bytes of 65 files.
      EXPECT_TRUE(contents == first) << threads << " threads";
    }
  }
}

TEST(PrepareProgram, ThreadsAsAskedOrOnePerProcessorItMayRunOn) {
  struct Case {
    unsigned asked;
    unsigned threads;
  };
  // A number asked for is taken as it is up to 256 and cut to 256 above that: 257 gives 256.
  for (const Case& c : {Case{1, 1}, Case{5, 5}, Case{256, 256}, Case{257, 256}}) {
    EXPECT_EQ(ConversionThreads(c.asked), c.threads) << c.asked << " asked";
  }
  // None asked: the processors of the affinity, counted as classify counts
  // them, not those of the machine. A child runs on one, then two, of the
  // processors this test may use.
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor, no mask to narrow";
  // Read here, before any child narrows its own mask, so that the second round can still choose
  // from the full set.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  for (int wanted : {1, 2}) {
    // The mask is changed in a child so that the test process keeps its own. The child answers 0
    // when both counts agree, 1 when they do not and 2 when the mask could not be set.
    const int status = InChild([&] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      int count = 0;
      // Processor numbers may have gaps, so the loop takes the first ones that are allowed and
      // stops at the number wanted.
      for (int cpu = 0; cpu < CPU_SETSIZE && count < wanted; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
          CPU_SET(cpu, &mask);
          ++count;
        }
      }
      if (sched_setaffinity(0, sizeof mask, &mask) != 0) return 2;
      // Compared with the processors really put in the mask, not with the number wanted: if fewer
      // are allowed, the check still holds.
      return AvailableProcessors() == count && ConversionThreads(0) == static_cast<unsigned>(count)
                 ? 0
                 : 1;
    });
    EXPECT_EQ(status, 0) << wanted << " processors wanted";
  }
}

TEST(PrepareProgram, LayoutsAndOddFilesGiveTheirLists) {
  TempDir dir;
  const PixelAt grey = [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  };
  // A split tree (train and val), with a class only in train.
  for (const char* path : {"split/train/cat/1.png", "split/train/cat/2.jpg",
                           "split/train/dog/1.png", "split/val/cat/3.png"}) {
    WriteFileBytes(dir / path, PictureBytes(fs::path(path).extension().string(), 30, 30, grey));
  }
  ProgramRun run = Prepare({"-i", dir / "split", "-o", dir / "split_set"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Labels are given over the whole tree in name order, cat 0 and dog 1, so that a label means the
  // same class in both lists. The split folder stays part of the path, which keeps train/cat/1 and
  // val/cat/1 apart.
  EXPECT_EQ(ReadFile(dir / "split_set/train.txt"),
            "pictures/train/cat/1.bmp 0\npictures/train/cat/2.bmp 0\npictures/train/dog/1.bmp 1\n");
  // With no test folder in the tree, the val folder supplies test.txt.
  EXPECT_EQ(ReadFile(dir / "split_set/test.txt"), "pictures/val/cat/3.bmp 0\n");

  // A flat folder: one list, label 0, no class names.
  WriteFileBytes(dir / "flat/x y.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "flat/b.gif", PictureBytes(".gif", 20, 20, grey));
  run = Prepare({"-i", dir / "flat", "-o", dir / "flat_set"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The list is sorted by name, and the blank in "x y.png" becomes an underscore.
  EXPECT_EQ(ReadFile(dir / "flat_set/test.txt"), "pictures/b.bmp 0\npictures/x_y.bmp 0\n");
  EXPECT_FALSE(fs::exists(dir / "flat_set/train.txt"));
  EXPECT_FALSE(fs::exists(dir / "flat_set/names.txt"));

  // Class folders with a single picture, an empty class, hidden files, a
  // text file, a broken picture, a loose file and a link back up the tree.
  WriteFileBytes(dir / "odd/one/only.png", PictureBytes(".png", 20, 20, grey));
  fs::create_directories(dir / "odd/empty");
  WriteFileBytes(dir / "odd/two/a.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "odd/two/b.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "odd/two/.c.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "odd/two/notes.txt", "not a picture");
  // The signature and header chunk of a PNG take 33 bytes, so the first 60 still say what the file
  // is. It must count as a broken picture, unlike notes.txt, which is no picture at all.
  WriteFileBytes(dir / "odd/two/broken.png", PictureBytes(".png", 20, 20, grey).substr(0, 60));
  WriteFileBytes(dir / "odd/loose.png", PictureBytes(".png", 20, 20, grey));
  // The link in odd/two leads to odd itself. A walk that followed it without remembering the
  // folders it had seen would go round without end.
  fs::create_directory_symlink("..", dir / "odd/two/loop");
  fs::create_symlink("nowhere.png", dir / "odd/two/dangling.png");
  // Half of the pictures go to the test list, a share at which the class of one picture and the
  // class of two must be treated differently, as checked below.
  run = Prepare({"-i", dir / "odd", "-o", dir / "odd_set", "--test_share", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The class without pictures keeps its label 0; leaving it out would move the labels of the
  // others.
  EXPECT_EQ(ReadFile(dir / "odd_set/names.txt"), "0 empty\n1 one\n2 two\n");
  // Three pictures remain: one/only, two/a and two/b. Every other file of the tree has to be
  // passed over.
  EXPECT_EQ(Lines(ReadFile(dir / "odd_set/train.txt")).size() +
                Lines(ReadFile(dir / "odd_set/test.txt")).size(),
            3u);
  // A class with a single picture gives it to training even at a share of one half, since a class
  // never trained on could not be recognised.
  EXPECT_NE(ReadFile(dir / "odd_set/train.txt").find("pictures/one/only.bmp 1"), std::string::npos);
  // Class two has two usable pictures, so at one half each list gets one. Which one goes where is
  // left open.
  EXPECT_NE(ReadFile(dir / "odd_set/test.txt").find("pictures/two/"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "odd_set/train.txt").find("pictures/two/"), std::string::npos);
  // Each thing passed over is counted and named under its own reason, with its path relative to
  // the picture folder.
  for (const char* said :
       {"0 \"empty\": 0 train, 0 test", "1 hidden: \"two/.c.png\"",
        "1 not pictures: \"two/notes.txt\"", "1 broken pictures: \"two/broken.png\"",
        "1 outside the class folders: \"loose.png\"", "1 class folders without files: \"empty\"",
        "folders reached again through a link: \"two/loop\"",
        "1 unreadable: \"two/dangling.png\""}) {
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
  }
}

TEST(PrepareProgram, SplitTreesAreKeptInAnyCaseAndOddOnesRefused) {
  struct Case {
    std::vector<std::string> tops;
    // The lists written ("train.txt=Train val.txt=val"): which top folder
    // each takes; empty when the run is refused with said.
    std::map<std::string, std::string> lists;
    // A part of standard error, looked for only when the run is to be refused.
    std::string said;
  };
  // A val folder becomes val.txt when there is a test folder as well, and test.txt when there is
  // none. Split folders are known in any case, but two spellings of one of them, a split folder
  // beside an ordinary one, or a tree without both a training and a testing side are refused.
  const Case cases[] = {
      {{"train", "val", "test"},
       {{"train.txt", "train"}, {"val.txt", "val"}, {"test.txt", "test"}},
       ""},
      {{"TRAIN", "Val", "test"},
       {{"train.txt", "TRAIN"}, {"val.txt", "Val"}, {"test.txt", "test"}},
       ""},
      {{"Train", "Test"}, {{"train.txt", "Train"}, {"test.txt", "Test"}}, ""},
      {{"train", "Val"}, {{"train.txt", "train"}, {"test.txt", "Val"}}, ""},
      {{"train", "cat", "test"},
       {},
       "holds the split folders \"test\", \"train\" beside the class"},
      {{"Test", "dog"}, {}, "holds the split folder \"Test\" beside the class folder \"dog\""},
      {{"test", "val"}, {}, "without a train folder"},
      {{"train", "Train", "test"}, {}, "one split folder under two names"},
      {{"train"}, {}, "holds only the split folder \"train\""},
  };
  const PixelAt grey = [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  };
  const std::string png = PictureBytes(".png", 20, 20, grey);
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& top : c.tops) {
      // Each top folder gets the same two classes below it, so the top names alone decide whether
      // a case is a split tree.
      WriteFileBytes(dir / "photos" + "/" + top + "/cat/1.png", png);
      WriteFileBytes(dir / "photos" + "/" + top + "/dog/2.png", png);
    }
    const ProgramRun run = Prepare({"-i", dir / "photos", "-o", dir / "set"});
    const std::string tops = ::testing::PrintToString(c.tops);
    if (c.lists.empty()) {
      EXPECT_EQ(run.status, 1) << tops;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << tops << run.err;
      // A refusal must come without even an empty output folder.
      EXPECT_FALSE(fs::exists(dir / "set")) << tops;
      continue;
    }
    ASSERT_EQ(run.status, 0) << tops << run.err;
    EXPECT_EQ(ReadFile(dir / "set/names.txt"), "0 cat\n1 dog\n") << tops;
    // The loop covers all three possible lists, not only those expected, so that a list too many
    // is noticed as well.
    for (const char* list : {"train.txt", "val.txt", "test.txt"}) {
      const auto found = c.lists.find(list);
      if (found == c.lists.end()) {
        EXPECT_FALSE(fs::exists(dir / "set" + "/" + list)) << tops << list;
        continue;
      }
      // The top folder keeps its own spelling in the paths: with "TRAIN" the list is train.txt but
      // its lines begin with pictures/TRAIN.
      EXPECT_EQ(ReadFile(dir / "set" + "/" + list), "pictures/" + found->second +
                                                        "/cat/1.bmp 0\npictures/" + found->second +
                                                        "/dog/2.bmp 1\n")
          << tops;
    }
  }
}

TEST(PrepareProgram, ClassFoldersStayApartAndALinkedFolderIsOneClass) {
  TempDir dir;
  const std::string png = PictureBytes(".png", 20, 20, [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  });
  // Three folders with one safe name, each with its own picture.
  for (const char* cls : {"a\tb", "a\nb", "a b"}) {
    // Tab, newline and blank all turn into the same safe character, so without a further
    // distinction the three pictures named 1 would overwrite one another.
    WriteFileBytes(dir / "clash" + "/" + cls + "/1.png", png);
  }
  // A test share of 0 sends every picture to train.txt, so one list is enough to check.
  ProgramRun run = Prepare({"-i", dir / "clash", "-o", dir / "clash_set", "--test_share", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> listed = Lines(ReadFile(dir / "clash_set/train.txt"));
  const std::vector<std::string> names = Lines(ReadFile(dir / "clash_set/names.txt"));
  ASSERT_EQ(listed.size(), 3u);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
  std::set<std::string> folders;
  // The label follows the last slash, so taking the parent path removes file name and label
  // together and leaves the class folder.
  for (const std::string& line : listed) folders.insert(fs::path(line).parent_path().string());
  EXPECT_EQ(folders.size(), 3u) << ReadFile(dir / "clash_set/train.txt");

  // A class folder with links to it sorting before and after it: one class,
  // under the folder's own name; the links are passed over.
  WriteFileBytes(dir / "linked/real/1.png", png);
  WriteFileBytes(dir / "linked/other/2.png", png);
  // "alias" sorts before "real" and "zlink" after it. Taking whichever name comes first would call
  // the class "alias" and, without a check for folders already seen, count its picture three
  // times.
  fs::create_directory_symlink("real", dir / "linked/alias");
  fs::create_directory_symlink("real", dir / "linked/zlink");
  run = Prepare({"-i", dir / "linked", "-o", dir / "linked_set", "--test_share", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "linked_set/names.txt"), "0 other\n1 real\n");
  EXPECT_EQ(ReadFile(dir / "linked_set/train.txt"),
            "pictures/other/2.bmp 0\npictures/real/1.bmp 1\n");
  EXPECT_NE(run.err.find("2 folders reached again through a link: \"alias\", \"zlink\""),
            std::string::npos)
      << run.err;
}

// A name shown escaped ("\\x" and two hex digits) read back.
std::string Unescaped(const std::string& shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The bound makes sure that two characters follow the "\x"; a backslash without them is copied
    // as it stands.
    if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
      text += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      // Three steps here and one from the loop pass over the four characters of an escape. A
      // decoded backslash is not looked at again: "\x5cx0a" gives back the four characters "\x0a",
      // not a newline.
      i += 3;
    } else {
      text += shown[i];
    }
  }
  return text;
}

TEST(PrepareProgram, SourcesMapBackToEveryOriginalAndNamesShowTheSameWay) {
  TempDir dir;
  const std::string png = PictureBytes(".png", 20, 20, [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  });
  // The first name holds a real newline, the third the characters "\x0a" themselves. Unless
  // backslashes are escaped too, both would be shown alike and could not be told apart when read
  // back.
  const std::vector<std::string> originals = {"x\ny.png", "x\\012y.png", "x\\x0ay.png", "x\\y.png",
                                              "q\"uote.png"};
  std::set<std::string> wanted;
  for (const std::string& name : originals) {
    ASSERT_TRUE(WriteFileBytes(dir / "photos/c" + "/" + name, png));
    wanted.insert(dir / "photos/c" + "/" + name);
  }
  WriteFileBytes(dir / "photos/c/x\\nope.txt", "text");
  WriteFileBytes(dir / "photos/c\td/1.png", png);
  const ProgramRun run = Prepare({"-i", dir / "photos", "-o", dir / "set"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> found;
  for (const std::string& line : Lines(ReadFile(dir / "set/sources.txt"))) {
    // The output path has no blank, so the original begins after the first one, whatever blanks it
    // holds itself.
    const std::string source = Unescaped(line.substr(line.find(' ') + 1));
    // Only class c is compared; the folder whose name has a tab in it holds no file of the wanted
    // set.
    if (source.find("/photos/c/") != std::string::npos) found.insert(source);
  }
  // Comparing sets finds an original that is missing as well as one that was shown wrongly.
  EXPECT_EQ(found, wanted);
  // The summary and names.txt show names as sources.txt does.
  EXPECT_NE(run.err.find("\"c/x\\x5cnope.txt\""), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "set/names.txt"), "0 c\n1 c\\x09d\n");
  EXPECT_NE(run.err.find("1 \"c\\x09d\": "), std::string::npos) << run.err;
}

// The run flushes what it wrote, each file and folder of the data set, and
// leaves the rest of the file system (other programs' writing) alone.
TEST(PrepareProgram, FlushesEveryFileAndFolderItWroteAndNothingElse) {
  TempDir dir;
  MakeClassTree(dir / "photos", {"a", "b"}, 6);
  const std::string log = dir / "syncs.txt";
  const ProgramRun run =
      RunProgram(PREPARE_PROGRAM, {"-i", dir / "photos", "-o", dir / "set"}, "", [&log] {
        // A sanitizer's runtime wants to be loaded first; the shim comes first.
        return setenv("LD_PRELOAD", RECORD_SYNCS_LIBRARY, 1) == 0 &&
               setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1) == 0 &&
               setenv("RECORD_SYNCS", log.c_str(), 1) == 0;
      });
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(ReadFile(log));
  const std::set<std::string> flushed(lines.begin(), lines.end());
  // The line "all" stands for a flush of whole file systems, which would hold up other programs'
  // writing.
  EXPECT_EQ(flushed.count("all"), 0u);
  std::vector<std::string> unflushed;
  const auto check = [&flushed, &unflushed](const fs::path& path) {
    struct stat status {};
    // An assertion that can return early needs a function returning void, which this lambda is.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    // Files are matched by device and inode, not by path: these stay the same when a file or its
    // folder is renamed after the flush, as on the way from a staging folder to the final name.
    if (flushed.count("file " + std::to_string(status.st_dev) + " " +
                      std::to_string(status.st_ino)) == 0) {
      unflushed.push_back(path.string());
    }
  };
  // The iterator below yields what the folder holds but not the folder itself, so that is checked
  // first.
  check(dir / "set");
  std::size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "set")) {
    check(entry.path());
    ++entries;
  }
  // Two classes of 6 give 12 pictures; more than 12 entries shows that the lists and folders were
  // looked at too.
  EXPECT_GT(entries, 12u);
  EXPECT_EQ(unflushed, std::vector<std::string>());
}

TEST(PrepareProgram, AListThatCannotBeWrittenIsNamedAsAList) {
  TempDir dir;
  // Lines of about 110 bytes: the training list outgrows a limit that each
  // picture fits.
  const std::string folder = dir / "photos" + "/" + std::string(90, 'c');
  ASSERT_TRUE(WriteFileBytes(folder + "/0.png", PictureBytes(".png", 20, 20, [](int x, int) {
                               return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
                             })));
  // Hard links give 30 pictures from one file, enough for the list: a line is "pictures/", 90
  // letters, a slash, the file name and the label, about 108 bytes, so 30 of them come to over
  // 3200.
  for (int n = 1; n < 30; ++n) {
    fs::create_hard_link(folder + "/0.png", folder + "/" + std::to_string(n) + ".png");
  }
  const int status = InChild(
      [&] {
        // By default this signal ends a process that writes past its limit. Ignored, it lets the
        // write fail with an error that the program can report.
        signal(SIGXFSZ, SIG_IGN);
        // A picture of side 16 has 768 bytes of samples and a small header, well within 2000,
        // while the training list is not. The limit is set in a child because it would hold for
        // the rest of the tests too.
        const rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        PrepareSettings settings;
        settings.root = dir / "photos";
        settings.out = dir / "set";
        settings.side = 16;
        // With no test share all 30 lines land in train.txt, which is what takes it past the
        // limit.
        settings.test_share = 0;
        std::ostringstream summary;
        PrepareCounts counts;
        std::string error;
        // Each number names the check that failed, as the exit status is what the parent sees of
        // the child: 10 for a run that wrongly succeeded, 11 for the wrong kind of error, 12 for
        // the wrong file or cause.
        if (PrepareDataSet(settings, summary, &counts, &error)) return 10;
        if (error.rfind("cannot write the list \"", 0) != 0) return 11;
        if (error.find("/train.txt\": File too large") == std::string::npos) return 12;
        return 0;
      },
      false);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "set"));
  // A failed run has to clear its staging folder too, which lies beside the output under a hidden
  // name.
  EXPECT_FALSE(fs::exists(dir / ".set.staging"));
}

TEST(PrepareProgram, UnreadableFilesAndFoldersArePassedOverWithTheirReason) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to act as a user without rights";
  TempDir dir;
  const PixelAt grey = [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  };
  WriteFileBytes(dir / "photos/a/ok.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "photos/a/locked.png", PictureBytes(".png", 20, 20, grey));
  WriteFileBytes(dir / "photos/b/x.png", PictureBytes(".png", 20, 20, grey));
  // Open to everyone, so that the child, which has given up root, can still make its output and
  // staging folders here.
  chmod(dir.path().c_str(), 0777);
  // Root reads files whatever their mode, so these modes only have an effect in a child without
  // its rights.
  chmod((dir / "photos/a/locked.png").c_str(), 0);
  chmod((dir / "photos/b").c_str(), 0);
  const int status = InChild(
      [&] {
        PrepareSettings settings;
        settings.root = dir / "photos";
        settings.out = dir / "set";
        std::ostringstream summary;
        PrepareCounts counts;
        std::string error;
        if (!PrepareDataSet(settings, summary, &counts, &error)) return 10;
        const std::string text = summary.str();
        if (counts.written != 1) return 11;
        // The folder from the look through the tree, then the file.
        if (text.find("2 unreadable: \"b\", \"a/locked.png\" (Permission denied)") ==
            std::string::npos) {
          return 12;
        }
        // Folder b could not be looked into, which is not the same as empty: it must not be
        // reported a second time as a class without files.
        if (text.find("without files") != std::string::npos) return 14;
        return 0;
      },
      true);
  EXPECT_EQ(status, 0);
}

TEST(PrepareProgram, TheOutputFolderIsReplacedOnlyWhenItIsAnEarlierResult) {
  TempDir dir;
  MakeClassTree(dir / "photos", {"a", "b"}, 4);
  // Someone else's folder stays as it is.
  WriteFileBytes(dir / "theirs/keep.txt", "keep");
  ProgramRun run = Prepare({"-i", dir / "photos", "-o", dir / "theirs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("holds no earlier result"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "theirs/keep.txt"), "keep");
  // Inside the pictures: refused.
  run = Prepare({"-i", dir / "photos", "-o", dir / "photos/a/set"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lies inside the picture folder"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "photos/a/set"));

  // An earlier result is replaced only while it holds nothing but what a run
  // wrote: a user's file beside it or among its pictures stays, the run is
  // refused naming it.
  ASSERT_EQ(Prepare({"-i", dir / "photos", "-o", dir / "set"}).status, 0);
  // Names chosen to come close to a run's own: a picture with a number that was not written, one
  // in a class that does not exist, a list name inside the picture folder. Going by extension or
  // name pattern alone would take some of them for the program's.
  for (const char* theirs : {"model.txt", "pictures/a/report.html", "pictures/a/9.bmp",
                             "pictures/c/0.bmp", "pictures/val.txt"}) {
    WriteFileBytes(dir / "set" + "/" + theirs, "mine");
    // Another side than the default of the first run, so that the size of a picture tells which
    // run made it: still 32 below means that the earlier result was left alone.
    run = Prepare({"-i", dir / "photos", "-o", dir / "set", "-s", "16"});
    EXPECT_EQ(run.status, 1) << theirs;
    EXPECT_NE(run.err.find("holds \"" + (dir / "set") + "/" + theirs + "\", which no earlier run"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(dir / "set" + "/" + theirs), "mine");
    EXPECT_EQ(ReadSquareBmp(dir / "set/pictures/a/0.bmp", 32).size(), 32u * 32 * 3);
    // Taken away before the next round, so that each refusal is due to one file. Only the file
    // goes: the folder pictures/c stays behind empty and does not stop the later run.
    fs::remove(dir / "set" + "/" + theirs);
  }
  // Even a link to the run's own train.txt counts as foreign, since a run writes no links.
  fs::create_symlink("train.txt", dir / "set/link.txt");
  run = Prepare({"-i", dir / "photos", "-o", dir / "set", "-s", "16"});
  EXPECT_NE(run.err.find("link.txt\", which no earlier run"), std::string::npos) << run.err;
  fs::remove(dir / "set/link.txt");
  // With the foreign files gone the same command succeeds, here with a slash at the end of the
  // output path, and the pictures now have side 16.
  ASSERT_EQ(Prepare({"-i", dir / "photos", "-o", dir / "set/", "-s", "16"}).status, 0);
  EXPECT_EQ(ReadSquareBmp(dir / "set/pictures/a/0.bmp", 16).size(), 16u * 16 * 3);

  // A run that makes nothing leaves the earlier result and no staging folder.
  fs::create_directories(dir / "nothing/a");
  // A text file gives no picture, so this run fails only after it has looked through its input;
  // the earlier result must outlast that as well.
  WriteFileBytes(dir / "nothing/a/x.txt", "text");
  const std::string before = ReadFile(dir / "set/train.txt");
  run = Prepare({"-i", dir / "nothing", "-o", dir / "set"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no picture could be made"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "set/train.txt"), before);
  EXPECT_FALSE(fs::exists(dir / ".set.staging"));
}

TEST(PrepareProgram, OutputsAndPictureFoldersAreToldAsTheyAre) {
  struct Case {
    const char* what;
    // Sets up the case in its fresh folder, beside the two pictures that each case gets.
    std::function<void(const TempDir&)> make;
    std::string images, out;
    int status;
    std::string said;                // in standard error
    std::vector<std::string> links;  // still links afterwards
  };
  const std::string png = PictureBytes(".png", 20, 20, [](int x, int) {
    return Rgba{static_cast<std::uint8_t>(x * 4), 90, 90, 255};
  });
  // The temporary folder differs from case to case, so its path cannot be written in the table.
  // The capitals SET and EMPTY mark the place where the loop puts the full path in.
  const Case cases[] = {
      {"a dangling link as the output",
       [](const TempDir& dir) { fs::create_symlink("nowhere", dir / "set"); },
       "photos",
       "set",
       1,
       "the output \"" + std::string() + "SET\" is a link to \"nowhere\", which does not exist",
       {"set"}},
      {"a link to an earlier result",
       [](const TempDir& dir) {
         // The earlier result lies in "real" and is reached through the link. The second run has
         // to replace what the link leads to and leave the link itself in place.
         ASSERT_EQ(Prepare({"-i", dir / "photos", "-o", dir / "real"}).status, 0);
         fs::create_symlink("real", dir / "set");
       },
       "photos",
       "set",
       0,
       "Wrote 2 pictures",
       {"set"}},
      {"an empty picture folder",
       [](const TempDir& dir) { fs::create_directory(dir / "empty"); },
       "empty",
       "set",
       1,
       "the picture folder \"EMPTY\" holds no file to make a picture from",
       {}},
      {"a picture folder of text",
       [](const TempDir& dir) { WriteFileBytes(dir / "text/a/x.txt", "text"); },
       "text",
       "set",
       1,
       "Passed over 1:\n  1 not pictures: \"a/x.txt\"\nError! Cannot prepare the data set: no "
       "picture could be made",
       {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "photos/a/1.png", png);
    WriteFileBytes(dir / "photos/b/2.png", png);
    c.make(dir);
    const ProgramRun run = Prepare({"-i", dir / c.images, "-o", dir / c.out});
    std::string said = c.said;
    for (const auto& [mark, name] : {std::pair<std::string, std::string>{"SET", c.out},
                                     std::pair<std::string, std::string>{"EMPTY", c.images}}) {
      const std::size_t at = said.find(mark);
      // A text without the mark is left as it is, so both marks can be tried on every case.
      if (at != std::string::npos) said.replace(at, mark.size(), dir / name);
    }
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(said), std::string::npos) << c.what << "\n" << run.err;
    // A refused run must not also claim to have written something.
    if (c.status != 0) {
      EXPECT_EQ(run.err.find("Wrote"), std::string::npos) << c.what;
    }
    for (const std::string& link : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << c.what;
    EXPECT_FALSE(fs::exists(dir / ("." + c.out + ".staging"))) << c.what;
  }
}

TEST(PrepareProgram, AnotherUsersOutputInAStickyFolderIsRefusedBeforeTheWork) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
  TempDir dir;
  MakeClassTree(dir / "photos", {"a", "b"}, 2);
  fs::create_directory(dir / "shared");
  // Other users may enter and read but not write here, so the shared folder is the one place where
  // the child can make anything.
  chmod(dir.path().c_str(), 0755);
  // In a sticky folder anyone may create entries, but only the owner of an entry, the owner of the
  // folder or root may rename or remove it. The result could therefore not be replaced once the
  // work was done.
  chmod((dir / "shared").c_str(), 01777);
  ASSERT_EQ(Prepare({"-i", dir / "photos", "-o", dir / "shared/set"}).status, 0);
  // A real earlier result, handed to another user, so that ownership is the one reason left for a
  // refusal.
  ASSERT_EQ(chown((dir / "shared/set").c_str(), 4242, 4242), 0);
  const int status = InChild(
      [&] {
        PrepareSettings settings;
        settings.root = dir / "photos";
        settings.out = dir / "shared/set";
        std::ostringstream summary;
        PrepareCounts counts;
        std::string error;
        // Exit status 10 means that the run went through, 11 that it failed for another reason,
        // and 12 that it had already written a summary.
        if (PrepareDataSet(settings, summary, &counts, &error)) return 10;
        if (error.find("belongs to another user in the sticky folder") == std::string::npos) {
          return 11;
        }
        // Refused before a picture was made.
        return summary.str().empty() ? 0 : 12;
      },
      true);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "shared/.set.staging"));
}

// Four small pictures of one class, ROOT/c/0.png to 3.png.
void MakeFourPictures(const std::string& root) {
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(WriteFileBytes(
        root + "/c/" + std::to_string(n) + ".png",
        PictureBytes(".png", 40, 36, [n](int x, int y) { return Striped(2, n, x, y); })));
  }
}

// Starts prepare on the four pictures of MakeFourPictures, held as it opens
// the last one until the file mark, made then, is removed. On one processor
// prepare converts the pictures in order on one thread: held there, it has
// written the other three into its staging folder.
pid_t StartHeldPrepare(const std::string& root, const std::string& out, const std::string& mark) {
  // The last argument runs in the new process before prepare starts, so the mask and the variables
  // are set for that process and not for the test.
  return test_support::StartProgram(PREPARE_PROGRAM, {"-i", root, "-o", out}, -1, -1, "", [&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    // The processor it is running on is sure to be one that it may use, which processor 0 need not
    // be.
    CPU_SET(sched_getcpu(), &one);
    // Options already set are kept and the new one is added after a colon, which the sanitizer
    // takes as a separator.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer_options =
        std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0";
    // If any step fails the result is false. Without the single processor the pictures would not
    // be made in order, and the callers could not count on the first three being written.
    return sched_setaffinity(0, sizeof one, &one) == 0 &&
           setenv("LD_PRELOAD", HOLD_ON_OPEN_LIBRARY, 1) == 0 &&
           setenv("ASAN_OPTIONS", sanitizer_options.c_str(), 1) == 0 &&
           setenv("HOLD_ON_OPEN", "/c/3.png", 1) == 0 && setenv("HOLD_MARK", mark.c_str(), 1) == 0;
  });
}

// Waits until test() holds; false after a minute, so that a run that never
// gets there fails its test instead of hanging it.
bool Await(const std::function<bool()>& test) {
  // 6000 waits of 10 ms make 60 seconds, plus the time that the test itself takes.
  for (int wait = 0; wait < 6000; ++wait) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Looked at once more, as the last wait may have been the one that was needed.
  return test();
}

TEST(PrepareProgram, ASecondRunOnTheSameOutputWaitsForTheFirst) {
  TempDir dir;
  // Six pictures here against four in the other tree: the number of sources at the end tells whose
  // result is in place.
  MakeClassTree(dir / "small", {"a", "b"}, 3);
  MakeFourPictures(dir / "four");
  const std::string mark = dir / "held";
  const pid_t first = StartHeldPrepare(dir / "four", dir / "set", mark);
  // The second run may start only now, when the first is known to be in the middle of its work;
  // started earlier, it might come first.
  ASSERT_TRUE(Await([&] { return fs::exists(mark); })) << "never held";
  // Started while the first is held: it waits, and neither harms the other.
  const std::string said = dir / "second.err";
  // The messages go to a file, which can be read while the second run is still waiting.
  const int said_fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(said_fd, 0);
  const pid_t second = test_support::StartProgram(
      PREPARE_PROGRAM, {"-i", dir / "small", "-o", dir / "set"}, said_fd, said_fd);
  close(said_fd);
  // The first is released only after the second has said that it waits. Otherwise the first might
  // finish before the two had met, and the test would show nothing.
  EXPECT_TRUE(Await([&] {
    return ReadFile(said).find("Waiting for another run of prepare") != std::string::npos;
  })) << ReadFile(said);
  // Removing the mark is the signal to go on; the first run then finishes and the second takes its
  // turn.
  fs::remove(mark);
  EXPECT_EQ(test_support::WaitForExit(first), 0);
  EXPECT_EQ(test_support::WaitForExit(second), 0) << ReadFile(said);
  // The second's set, of six pictures, came last.
  EXPECT_EQ(Lines(ReadFile(dir / "set/sources.txt")).size(), 6u);
  EXPECT_FALSE(fs::exists(dir / ".set.staging"));
}

TEST(PrepareProgram, AStoppedRunLeavesTheEarlierResultAndNoStagingFolder) {
  TempDir dir;
  MakeClassTree(dir / "small", {"a", "b"}, 3);
  ASSERT_EQ(Prepare({"-i", dir / "small", "-o", dir / "set"}).status, 0);
  // Taken after a complete run, to be compared byte for byte after each stopped one.
  const auto before = Contents(dir / "set");
  MakeFourPictures(dir / "four");
  const std::string mark = dir / "held";

  // The signals of a user, of batch systems' limits and timers, of a closed
  // pipe.
  for (int signal_number : {SIGTERM, SIGINT, SIGXCPU, SIGALRM, SIGUSR1, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    // A fresh run for each signal, on the same output, so that each starts from what the one
    // before it left behind.
    const pid_t child = StartHeldPrepare(dir / "four", dir / "set", mark);
    ASSERT_TRUE(Await([&] { return fs::exists(mark); })) << "never held";
    // Shows that there is something to clean up: picture 3 is held, and those before it are
    // already in the staging folder.
    EXPECT_TRUE(fs::exists(dir / ".set.staging/pictures/c/2.bmp"));
    kill(child, signal_number);
    // The status follows the shell's way of telling a signal: 128 plus its number, so 143 for
    // SIGTERM, which is 15.
    EXPECT_EQ(test_support::WaitForExit(child), 128 + signal_number);
    // Left in place, the mark would satisfy the wait of the next round at once, before its run had
    // got anywhere.
    fs::remove(mark);
    EXPECT_TRUE(Contents(dir / "set") == before);
    EXPECT_FALSE(fs::exists(dir / ".set.staging"));
    EXPECT_FALSE(fs::exists(dir / ".set.staging~"));
  }
}

}  // namespace
