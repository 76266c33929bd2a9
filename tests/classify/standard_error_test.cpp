// What classify says on standard error: a progress line on a terminal only,
// gone when done; notes on unreadable images, on a first image of a size that
// cannot work and on a model made for other data wherever standard error
// goes. Standard output and the files written stay the same in every case.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/classify/image_set.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using workflows_test::ImageSet;
using workflows_test::ListText;
using workflows_test::WriteStripes;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// std::getline drops the newline and gives no extra entry after a final one, so "a\nb\n" becomes
// two lines and an empty text none. A case with an empty notes list therefore passes only when the
// piped run is silent on standard error.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A terminal's bytes taken apart: the progress line's draws ("\r", text,
// "\033[K") and clears ("\r\033[K") out, everything else kept in order.
struct TerminalText {
  std::vector<std::string> draws;
  std::string rest;
  bool text_next_to_the_line = false;  // other bytes while a draw was shown
  // True as well when nothing was ever drawn; false only when the last draw was not followed by a
  // clear.
  bool ends_cleared = true;
};

// Walks the bytes once, with shown telling whether a draw still stands on the line. For
// "\rab\033[Kx\r\033[K" it stores the draw "ab", then meets "x" while "ab" is shown and sets
// text_next_to_the_line, and the empty text of the last sequence clears the line, so ends_cleared
// is true and rest is "x".
TerminalText TakeApart(const std::string& bytes) {
  const std::string clear_to_end = "\033[K";
  TerminalText taken;
  bool shown = false;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\r') {
      // Any carriage return is taken as the start of a draw or clear, and the bytes up to the next
      // "\033[K" as its text. An ordinary line ended by "\r\n" would thus be swallowed and not
      // reach rest.
      const std::size_t end = bytes.find(clear_to_end, at);
      // A carriage return that no "\033[K" follows fits neither form. The walk stops there, and
      // the flag makes the tests fail instead of losing the remaining bytes in silence.
      if (end == std::string::npos) {
        taken.text_next_to_the_line = true;
        break;
      }
      const std::string text = bytes.substr(at + 1, end - at - 1);
      // Empty text is a clear: it is not kept as a draw, but it does take the shown line away.
      if (!text.empty()) taken.draws.push_back(text);
      shown = !text.empty();
      at = end + clear_to_end.size();
      continue;
    }
    if (shown) taken.text_next_to_the_line = true;
    taken.rest += bytes[at++];
  }
  taken.ends_cleared = !shown;
  return taken;
}

// One command line of classify with what it must say. The same case runs once with standard error
// on a pipe and once on a terminal, and notes holds for both while progress holds for the terminal
// alone.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Part of each line on standard error, in order; there are no others.
  std::vector<std::string> notes;
  // Part of some draw of the progress line on a terminal.
  std::vector<std::string> progress;
  const char* written;  // the file the run writes, or nullptr
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, so a failure shows the case's name and not a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Builds every list and picture the cases name, plus a trained model.txt, in a folder of its own
// for each test. The TEST_F below shares this fixture and must not call GetParam, since it has no
// parameter.
class StandardError : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Three labels with three pictures each make the 9 images that the progress texts count. They
    // include a negative label, zero and one close to the top of the 32-bit range.
    ImageSet set = WriteStripes(dir_, "data", {-3, 0, 2000000000}, 3);
    dir_.Write("data/train.txt", ListText(set));
    // The label 77 is not among the three that model.txt learns, which brings the warning about a
    // model made for other data.
    for (auto& label : set.labels) label = 77;
    dir_.Write("data/relabelled.txt", ListText(set));
    ImageSet each = set;
    // Labels 0 to 8, one for each picture, so the list has as many classes as images.
    for (std::size_t n = 0; n < each.labels.size(); ++n) {
      each.labels[n] = static_cast<std::int32_t>(n);
    }
    dir_.Write("data/each.txt", ListText(each));
    // Two names without a file after the 9 good pictures give the expected "2 of 11 images".
    dir_.Write("data/gap.txt", ListText(set) + "img/none1.bmp 0\nimg/none2.bmp 0\n");
    dir_.Write("data/lost.txt", "a.bmp 1\nb.bmp 2\n");
    // None of these five files exists. The second name holds a raw escape sequence that would
    // clear a terminal's screen; the note must show its escape byte as the four characters \x1b.
    // Three names are quoted and the other two become "and 2 more".
    dir_.Write("here.txt", "a.bmp 0\nb\x1b[2Jx.bmp 0\nc.bmp 0\nd.bmp 0\ne.bmp 0\n");
    // 40 pixels a side is above the limit of 32. The list's second entry leads to a readable
    // picture of the data folder, so the run fails because of the first image alone.
    WriteStripes(dir_, "big", {1}, 1, 40);
    dir_.Write("big/list.txt", "img/c0_0.bmp 1\n../data/img/c0_0.bmp 2\n");
    // 15 pixels a side is just below the lower limit of 16.
    WriteStripes(dir_, "small", {1}, 1, 15);
    dir_.Write("small/list.txt", "img/c0_0.bmp 1\n");
    // The predict cases read this model, while the train cases write new_model.txt and leave it
    // alone. A fatal failure here in SetUp keeps the test's body from running without a model.
    ASSERT_EQ(
        RunProgram(CLASSIFY_PROGRAM, {"-d", "data/train.txt", "-m", "model.txt", "-t"}, dir_.path())
            .status,
        0);
  }

  // Runs classify and returns the run with the file it wrote, if any, which
  // is removed again.
  ProgramRun Run(const Case& c, bool on_terminal, std::string* written) const {
    // On the terminal run standard output still goes to a file, so the terminal receives standard
    // error only and the two can be compared apart.
    const ProgramRun run =
        on_terminal ? RunProgramOnTerminal(CLASSIFY_PROGRAM, c.args, dir_.path(), OutputTo::kFile)
                    : RunProgram(CLASSIFY_PROGRAM, c.args, dir_.path());
    // Removing the file makes the next run write its own. Otherwise the terminal run could leave
    // the piped run's file in place and the comparison would still pass.
    if (c.written != nullptr) {
      *written = ReadFile(dir_ / c.written);
      std::remove((dir_ / c.written).c_str());
    }
    return run;
  }

  TempDir dir_;
};

TEST_P(StandardError, SaysWhatHappened) {
  const Case& c = GetParam();
  std::string piped_file, terminal_file;
  const ProgramRun piped = Run(c, false, &piped_file);
  const ProgramRun terminal = Run(c, true, &terminal_file);

  EXPECT_EQ(piped.status, c.status) << piped.err;
  const std::vector<std::string> lines = Lines(piped.err);
  // Has to be an ASSERT: the loop below indexes notes by line number and would run past its end if
  // there were more lines than notes.
  ASSERT_EQ(lines.size(), c.notes.size()) << piped.err;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    EXPECT_TRUE(Contains(lines[n], c.notes[n])) << lines[n] << "\nlacks\n" << c.notes[n];
  }
  EXPECT_FALSE(Contains(piped.err, "\r")) << "progress on a pipe";
  EXPECT_FALSE(Contains(piped.err, "\033")) << "progress on a pipe";

  // The terminal gets the same lines around the progress line's draws.
  const TerminalText taken = TakeApart(terminal.err);
  // Once draws and clears are taken out, the terminal must have received the piped bytes exactly,
  // notes and error line included.
  EXPECT_EQ(taken.rest, piped.err);
  EXPECT_FALSE(taken.text_next_to_the_line) << testing::PrintToString(terminal.err);
  EXPECT_TRUE(taken.ends_cleared) << testing::PrintToString(terminal.err);
  // A part may stand in any draw. The counts named in the cases are the opening ones, such as "0 /
  // 9", so nothing here depends on how often later counts are drawn.
  for (const std::string& part : c.progress) {
    bool drawn = false;
    for (const std::string& draw : taken.draws) drawn = drawn || Contains(draw, part);
    EXPECT_TRUE(drawn) << part << " not in " << testing::PrintToString(terminal.err);
  }
  EXPECT_EQ(terminal.status, piped.status);
  // Compared inside EXPECT_TRUE so that a difference prints the short message and not two whole
  // outputs or model files.
  EXPECT_TRUE(terminal.out == piped.out) << "standard output differs on a terminal";
  EXPECT_TRUE(terminal_file == piped_file) << "the written file differs on a terminal";
}

std::vector<std::string> Train(const std::string& list) {
  return {"-d", list, "-m", "new_model.txt", "-t"};
}

std::vector<std::string> Predict(const std::string& list) {
  return {"-d", list, "-m", "model.txt", "-p", "-l", "out.txt"};
}

const char kBlankFirst[] = "could not be read and counts as a blank picture of 1 x 1 pixels";
const char kSides[] = "images must be 16 to 32 pixels a side.";

// The function at the end turns each name into part of the test's name, so names must be unique
// and made of letters, digits and underscores only. In the failing cases the notes end with the
// "Error! " line, and written is nullptr.
INSTANTIATE_TEST_SUITE_P(
    Runs, StandardError,
    testing::Values(
        Case{"train",
             Train("data/train.txt"),
             0,
             {},
             {"reading images 0 / 9", "training on 9 images ..."},
             "new_model.txt"},
        Case{"predict", Predict("data/train.txt"), 0, {}, {"predicting images 0 / 9"}, "out.txt"},
        Case{"train_with_unreadable_images",
             Train("data/gap.txt"),
             0,
             {"Warning: list file \"data/gap.txt\": 2 of 11 images could not be read (unreadable "
              "images count as blank pictures): \"data/img/none1.bmp\", \"data/img/none2.bmp\"."},
             {"reading images 0 / 11", "training on 11 images ..."},
             "new_model.txt"},
        Case{"train_a_class_per_image",
             Train("data/each.txt"),
             0,
             {"Warning: the list file \"data/each.txt\" has 9 different labels for 9 images; so "
              "many classes are unlikely to be meant."},
             {"reading images 0 / 9", "training on 9 images ..."},
             "new_model.txt"},
        Case{"none_readable_in_a_folder",
             Train("data/lost.txt"),
             1,
             {"none of the 2 images could be read (unreadable images count as blank pictures): "
              "\"data/a.bmp\", \"data/b.bmp\". Names in a list are relative to the list's "
              "folder, here \"data/\".",
              std::string("The first image, \"data/a.bmp\", ") + kBlankFirst, "Error! "},
             {"reading images 0 / 2"},
             nullptr},
        Case{"none_readable_here",
             Predict("here.txt"),
             1,
             {"none of the 5 images could be read (unreadable images count as blank pictures): "
              "\"a.bmp\", "
              "\"b\\x1b[2Jx.bmp\", \"c.bmp\" and 2 more. Names in a list are relative to the "
              "list's folder, here the working folder.",
              kBlankFirst, "Error! "},
             {"predicting images 0 / 5"},
             nullptr},
        Case{"oversized_first_image",
             Train("big/list.txt"),
             1,
             {"The first image, \"big/img/c0_0.bmp\", is 40 x 40 pixels (width x height); it "
              "fixes the working size, and images must be 16 to 32 pixels a side.",
              "Error! "},
             {"reading images 0 / 2"},
             nullptr},
        Case{"too_small_first_image",
             Predict("small/list.txt"),
             1,
             {"Warning: none of the labels in the list file \"small/list.txt\" is among the 3 "
              "labels of the model file \"model.txt\"",
              std::string("is 15 x 15 pixels (width x height); ") +
                  "it fixes the working size, "
                  "and " +
                  kSides,
              "Error! "},
             {"predicting images 0 / 1"},
             nullptr},
        Case{"model_for_other_data",
             Predict("data/relabelled.txt"),
             0,
             {"Warning: none of the labels in the list file \"data/relabelled.txt\" is among the "
              "3 labels of the model file \"model.txt\"; the model seems made for other data."},
             {"predicting images 0 / 9"},
             "out.txt"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// With standard output on the same terminal, the line is cleared before each
// of the program's lines there, and LIBLINEAR's lines keep training to
// themselves.
TEST_F(StandardError, SharedTerminalShowsWholeLines) {
  // The three runs cover training with a note, predicting with notes, and a run that stops with an
  // error.
  for (const auto& args : {Train("data/gap.txt"), Predict("data/gap.txt"), Train("big/list.txt")}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ProgramRun piped = RunProgram(CLASSIFY_PROGRAM, args, dir_.path());
    const ProgramRun shared =
        RunProgramOnTerminal(CLASSIFY_PROGRAM, args, dir_.path(), OutputTo::kSameTerminal);
    const TerminalText taken = TakeApart(shared.err);
    EXPECT_FALSE(taken.text_next_to_the_line) << testing::PrintToString(shared.err);
    EXPECT_TRUE(taken.ends_cleared);
    EXPECT_FALSE(taken.draws.empty());
    // LIBLINEAR prints to the same terminal while it trains, so a standing "training on" line
    // would have text beside it. With output in a file, as in the cases above, that draw is
    // expected.
    for (const std::string& draw : taken.draws) EXPECT_FALSE(Contains(draw, "training"));
    // Both streams arrive mixed here, while the piped run keeps them apart and does not tell their
    // order. Only the total length can be compared, which still shows a lost or an added byte.
    EXPECT_EQ(taken.rest.size(), piped.out.size() + piped.err.size());
    EXPECT_EQ(shared.status, piped.status);
  }
}

}  // namespace
