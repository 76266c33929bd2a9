// report, end to end through the built program: the page it writes for small
// lists, read back the way a person reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bmp/bmp_writer.h"
#include "report/page/html_text.h"
#include "tests/support/expected_help_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the built report program on small lists and reads its page back with regular expressions.
// The first test covers the command line alone; the others share a fixture that lays out ground
// truth, predictions and a few pictures in a temporary folder. They follow the page from its
// figures and matrix to the misclassified pictures, their class names and the source files they
// were made from. Refused input must give its exact message and status 1, and leave no page
// behind.
TEST(ReportProgram, AnswersItsCommandLine) {
  // Arguments, then the expected standard output and exit status. The lists "a" and "b" are never
  // complained about: a missing option ends the run before they matter.
  const std::pair<std::vector<std::string>, std::pair<std::string, int>> cases[] = {
      {{"-h"}, {std::string(kReportHelp) + "\n", 32}},
      {{}, {"Required option missing: '-g, --gt_labels'\n", 16}},
      {{"-g", "a", "-p", "b"}, {"Required option missing: '-o, --output'\n", 16}},
      {{"-g", "a", "-p", "b", "-o"}, {"Missing required value for option: 'o'\n", 2}},
      {{"-x"}, {"Unknown option: 'x'\n", 1}},
  };
  for (const auto& [args, expected] : cases) {
    ProgramRun run = RunProgram(REPORT_PROGRAM, args);
    EXPECT_EQ(run.out, expected.first) << testing::PrintToString(args);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, expected.second);
  }
}

// Every match of pattern's groups in text, one vector of groups per match.
std::vector<std::vector<std::string>> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::vector<std::string>> found;
  const std::regex expression(pattern);
  for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
       match != std::sregex_iterator(); ++match) {
    std::vector<std::string> groups;
    // Group 0 is the whole match, so counting starts at 1. A group that took no part in the match
    // gives an empty string, and a pattern without groups gives empty vectors whose number still
    // counts the matches.
    for (std::size_t i = 1; i < match->size(); ++i) groups.push_back((*match)[i].str());
    found.push_back(groups);
  }
  return found;
}

std::string Figure(const std::string& page, const std::string& id) {
  auto found = Matches(page, "<dd id=\"" + id + "\">([^<]*)</dd>");
  // An id that is missing or repeated yields a text no expected figure equals, so the comparison
  // fails and its message says why.
  return found.size() == 1 ? found[0][0] : "(not once on the page)";
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Ground truth beside the pictures, predictions in the working folder, as
// classify writes them: the paths pair.
class ReportPage : public testing::Test {
 protected:
  // Six pictures in three classes, with a, e and f predicted right and b, c and d wrong. The
  // ground truth names pictures relative to its own folder, data, while the predictions name them
  // from the working folder.
  void SetUp() override {
    dir_.Write("data/gt.txt", "a.bmp 1\nb.bmp 1\nc.bmp 2\nd.bmp 2\ne.bmp 3\nf.bmp 3\n");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
      // Coordinates run to 15, so the largest channel value is 15 * 16 = 240 and fits a byte. The
      // three pictures are drawn alike; on the page it is the path that tells them apart.
      Write24BitBmp(dir_ / ("data/" + std::string(name)), 16, 16, [](int x, int y) {
        return RGBApixel{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 0,
                         0};
      });
    }
    // b: 1 taken for 2, c: 2 taken for 1, d (no file): 2 taken for 3.
    dir_.Write("pred.txt",
               "data/a.bmp 1\ndata/b.bmp 2\ndata/c.bmp 1\ndata/d.bmp 3\ndata/e.bmp 3\n"
               "data/f.bmp 3\n");
  }

  // Runs in the temporary folder, so the relative paths given here are also the ones the messages
  // quote. Extra options go after the standard ones.
  ProgramRun Report(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-g", "data/gt.txt", "-p", "pred.txt", "-o", "page.html"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(REPORT_PROGRAM, args, dir_.path());
  }

  // GoogleTest builds a new fixture for each test, so a page written by one test cannot satisfy or
  // upset another's check that page.html exists.
  TempDir dir_;
};

TEST_F(ReportPage, ShowsTheCountsTheMatrixAndTheMisclassifiedPictures) {
  ProgramRun run = Report();
  // Three of six predictions are right, hence 0.5.
  EXPECT_EQ(run.out, "Precision: 0.5\nReport page written to \"page.html\".\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  const std::string page = ReadFile(dir_ / "page.html");

  EXPECT_EQ(Figure(page, "accuracy"), "0.5");
  EXPECT_EQ(Figure(page, "images"), "6");
  EXPECT_EQ(Figure(page, "correct"), "3");
  EXPECT_EQ(Figure(page, "misclassified"), "3");
  EXPECT_EQ(Figure(page, "classes"), "3");

  // Keyed by true label, then predicted label. Comparing whole maps also catches a missing or an
  // extra cell, so the page has to spell out the zeros.
  std::map<std::pair<int, int>, int> cells;
  for (const auto& cell :
       Matches(page, "<td data-truth=\"(-?\\d+)\" data-predicted=\"(-?\\d+)\"[^>]*>(\\d+)</td>")) {
    cells[{std::stoi(cell[0]), std::stoi(cell[1])}] = std::stoi(cell[2]);
  }
  const std::map<std::pair<int, int>, int> expected_cells = {{{1, 1}, 1}, {{1, 2}, 1}, {{1, 3}, 0},
                                                             {{2, 1}, 1}, {{2, 2}, 0}, {{2, 3}, 1},
                                                             {{3, 1}, 0}, {{3, 2}, 0}, {{3, 3}, 2}};
  EXPECT_EQ(cells, expected_cells);

  // label, images, predicted, correct, precision, recall
  const std::vector<std::vector<std::string>> per_class = {{"1", "2", "2", "1", "0.500", "0.500"},
                                                           {"2", "2", "1", "0", "0.000", "0.000"},
                                                           {"3", "2", "3", "2", "0.667", "1.000"}};
  // Class 3 is predicted for d, e and f, and two of those are right: precision 2/3 = 0.667. Both
  // of its own pictures are found, so recall is 2/2 = 1.000. The title cell is matched but not
  // captured.
  EXPECT_EQ(Matches(page,
                    "<tr data-label=\"-?\\d+\"><td>(-?\\d+)</td><td>[^<]*</td><td>(\\d+)</td>"
                    "<td>(\\d+)</td><td>(\\d+)</td><td>([^<]*)</td><td>([^<]*)</td></tr>"),
            per_class);

  // A figure holds either an embedded picture or a "missing" box, so one of the third and fourth
  // groups is always empty.
  const auto pictures =
      Matches(page,
              "<figure data-truth=\"(-?\\d+)\" data-predicted=\"(-?\\d+)\">(?:<img "
              "src=\"data:image/bmp;base64,([^\"]*)\"[^>]*>|<div class=\"missing\">([^<]*)</div>)"
              "<figcaption>.*?<div class=\"path\">([^<]*)</div></figcaption>");
  // Asserted, not just expected, because the lines below index into the matches.
  ASSERT_EQ(pictures.size(), 3u);
  const std::string b = ReadFile(dir_ / "data/b.bmp");
  const std::string c = ReadFile(dir_ / "data/c.bmp");
  EXPECT_EQ(pictures[0], (std::vector<std::string>{"1", "2", Base64(Bytes(b)), "", "data/b.bmp"}));
  EXPECT_EQ(pictures[1], (std::vector<std::string>{"2", "1", Base64(Bytes(c)), "", "data/c.bmp"}));
  // There is no file for d.bmp: the figure stays, with a note in place of the picture, and the run
  // still succeeds.
  EXPECT_EQ(pictures[2], (std::vector<std::string>{"2", "3", "", "unreadable", "data/d.bmp"}));
  EXPECT_NE(page.find("The first 3 of 3 in path order."), std::string::npos);
}

TEST_F(ReportPage, NamesTheClassesWithTheirNamesEscaped) {
  dir_.Write("names.txt", "1 <script>alert(\"x\")</script> & co\n2 Trouser\n");
  ProgramRun run = Report({"--names", "names.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(dir_ / "page.html");
  // Searches the whole page, so this also requires that the page's own markup has no script
  // element.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co";
  EXPECT_NE(page.find("<th>" + escaped + "</th>"), std::string::npos);
  // The closing "<" pins the end of the text, so a title with anything after the name would not
  // match.
  EXPECT_NE(page.find("true: " + escaped + "<"), std::string::npos);
  EXPECT_NE(page.find("predicted: Trouser<"), std::string::npos);
  // A label without a name keeps its number.
  EXPECT_NE(page.find("predicted: 3<"), std::string::npos);
}

TEST_F(ReportPage, EmbedsABoundedNumberOfPicturesAndSaysHowManyAreLeftOut) {
  std::string truth;
  std::string predicted;
  // Every picture is of class 1 and predicted as 2, so all 205 are misclassified. None of them has
  // a file, yet their figures count towards the limit.
  for (int i = 0; i < 205; ++i) {
    truth += "m" + std::to_string(i) + ".bmp 1\n";
    predicted += "data/m" + std::to_string(i) + ".bmp 2\n";
  }
  dir_.Write("data/gt.txt", truth);
  dir_.Write("pred.txt", predicted);
  ASSERT_EQ(Report().status, 0);
  const std::string page = ReadFile(dir_ / "page.html");
  EXPECT_EQ(Matches(page, "<figure ").size(), 200u);
  // 205 misclassified less the 200 shown leaves 5.
  EXPECT_NE(page.find("The first 200 of 205 in path order; 5 left out."), std::string::npos);
}

TEST_F(ReportPage, RefusesListsThatCannotBeComparedAndWritesNoPage) {
  const std::string different =
      "Error! Files with predicted and ground truth labels have different number of samples.\n";
  // The predictions still hold the fixture's six lines. One true label against six differs in
  // number; in the second case the numbers agree, but x.bmp stands where f.bmp is needed.
  const std::pair<std::string, std::string> cases[] = {
      {"a.bmp 1\n", different},
      {"a.bmp 1\nb.bmp 1\nc.bmp 2\nd.bmp 2\ne.bmp 3\nx.bmp 3\n",
       "Error! File data/f.bmp has no ground truth label.\n"},
      {"", "Error! Dataset is empty.\n"},
  };
  for (const auto& [truth, message] : cases) {
    dir_.Write("data/gt.txt", truth);
    // An empty ground truth against six predictions would differ in number, so both lists must be
    // empty to reach the message about an empty data set.
    if (truth.empty()) dir_.Write("pred.txt", "");
    ProgramRun run = Report();
    // Lists that do not compare are reported on standard output, unlike a bad names or sources
    // file, whose message goes to standard error.
    EXPECT_EQ(run.out, message);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "page.html"));
  }
}

TEST_F(ReportPage, ShowsUnderEachMisclassifiedPictureTheFileItWasMadeFrom) {
  // Beside the ground truth, as prepare writes it: names relative to its
  // folder, the source the rest of the line. c has no line; a has one but is
  // not shown; the last line has a byte order mark's place taken already.
  dir_.Write(
      "data/sources.txt",
      "\xEF\xBB\xBF"
      "a.bmp photos/a.png\r\nb.bmp photos/cats/<b> & \"c\" 1.jpg\n\nd.bmp photos/d\\012e.png\n");
  ProgramRun run = Report({"--sources", "data/sources.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(dir_ / "page.html");
  // The source part is optional in the pattern, so a picture without a line, like c.bmp, still
  // matches and gives an empty second group.
  const auto sources = Matches(page,
                               "<div class=\"path\">([^<]*)</div>(?:<div class=\"source\">"
                               "from: ([^<]*)</div>)?</figcaption>");
  const std::vector<std::vector<std::string>> expected = {
      {"data/b.bmp", "photos/cats/&lt;b&gt; &amp; &quot;c&quot; 1.jpg"},
      {"data/c.bmp", ""},
      {"data/d.bmp", "photos/d\\012e.png"}};
  EXPECT_EQ(sources, expected);
  // a.bmp has a source line but was predicted right, so its source must not appear anywhere.
  EXPECT_EQ(page.find("photos/a.png"), std::string::npos);
}

TEST_F(ReportPage, FindsTheSourcesHoweverTheTwoPathsAreSpelled) {
  dir_.Write("data/sources.txt", "b.bmp photos/b.jpg\nc.bmp photos/c.jpg\nd.bmp photos/d.jpg\n");
  std::filesystem::create_directory_symlink("data", dir_ / "linked");
  const std::string absolute = dir_ / "data/sources.txt";
  struct Case {
    std::string truth;
    std::string predictions;
    std::string sources;
  };
  // The first five cases spell the path of the sources file differently, and the last does so for
  // the ground truth. All lead to the same folder, so the pictures must be found each time.
  const Case cases[] = {
      {"data/gt.txt", "pred.txt", "./data/sources.txt"},
      {"data/gt.txt", "pred.txt", "data//sources.txt"},
      {"data/gt.txt", "pred.txt", absolute},
      {"data/gt.txt", "pred.txt", "linked/sources.txt"},
      {"data/gt.txt", "pred.txt", "data/../data/sources.txt"},
      {"./data/gt.txt", "pred2.txt", "data/sources.txt"},
  };
  // The same predictions, paired with a ground truth spelled "./data/gt.txt".
  dir_.Write("pred2.txt",
             "./data/a.bmp 1\n./data/b.bmp 2\n./data/c.bmp 1\n./data/d.bmp 3\n./data/e.bmp 3\n"
             "./data/f.bmp 3\n");
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(
        REPORT_PROGRAM, {"-g", c.truth, "-p", c.predictions, "-o", "page.html", "-s", c.sources},
        dir_.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "") << c.sources;
    const std::string page = ReadFile(dir_ / "page.html");
    // Three matches, one for each of the misclassified b, c and d.
    EXPECT_EQ(Matches(page, "from: photos/(.)\\.jpg").size(), 3u) << c.truth << " " << c.sources;
    // The element with this id holds the note about pictures the sources do not name; here there
    // is nothing to note.
    EXPECT_EQ(page.find("id=\"sources\""), std::string::npos) << c.sources;
  }
}

TEST_F(ReportPage, SaysWhenTheSourcesNameNoneOrOnlySomeOfThePicturesShown) {
  struct Case {
    std::string text;
    std::string note;
  };
  // The pictures shown are b, c and d. Naming b and d gives 2 of 3. In the second case a.bmp is
  // known but not shown, and other/b.bmp lies in another folder, so none count. An empty sources
  // file is accepted and merely names none.
  const Case cases[] = {
      {"b.bmp x\nd.bmp y\n", "names 2 of the 3 pictures shown"},
      {"a.bmp x\nother/b.bmp y\n", "names none of the 3 pictures shown"},
      {"", "names none of the 3 pictures shown"},
  };
  for (const Case& c : cases) {
    dir_.Write("data/sources.txt", c.text);
    const ProgramRun run = Report({"-s", "data/sources.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Warning: the sources file \"data/sources.txt\" " + c.note + "\n");
    // The page repeats the warning's wording, with the quotes around the path escaped.
    EXPECT_NE(ReadFile(dir_ / "page.html")
                  .find("<p class=\"note\" id=\"sources\">The sources file "
                        "&quot;data/sources.txt&quot; " +
                        c.note + ".</p>"),
              std::string::npos)
        << c.text;
  }
  // One picture shown, and no line for it.
  dir_.Write("pred.txt", "data/a.bmp 1\ndata/b.bmp 2\n");
  dir_.Write("data/gt.txt", "a.bmp 1\nb.bmp 1\n");
  dir_.Write("data/sources.txt", "a.bmp x\n");
  // With b.bmp as the one picture shown, the warning has its own wording instead of "none of the 1
  // pictures".
  const ProgramRun one = Report({"-s", "data/sources.txt"});
  EXPECT_EQ(one.err,
            "Warning: the sources file \"data/sources.txt\" does not name the picture shown\n");
}

TEST_F(ReportPage, RefusesABadSourcesFileAndWritesNoPage) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A line needs a name at its very start, a blank and a source, so a name alone and a leading
  // blank are both refused. The long line has over 70000 bytes, past the 65536 of 64 KiB.
  const Case cases[] = {
      {"b.bmp\n",
       "line 1 of the sources file \"data/sources.txt\" is not a picture, a blank and "
       "its source"},
      {"a.bmp x\n b.bmp y\n",
       "line 2 of the sources file \"data/sources.txt\" is not a picture, "
       "a blank and its source"},
      {"a.bmp x\nb.bmp " + std::string(70000, 'y') + "\n",
       "line 2 of the sources file \"data/sources.txt\" is longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    dir_.Write("data/sources.txt", c.text);
    const ProgramRun run = Report({"-s", "data/sources.txt"});
    EXPECT_EQ(run.err, "Error! Cannot write the report: " + c.error + "\n");
    EXPECT_EQ(run.status, 1);
    // No case in this loop may write a page, so one left by an earlier case would show here too.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "page.html"));
  }
  const ProgramRun missing = Report({"-s", "data/none.txt"});
  EXPECT_EQ(missing.err,
            "Error! Cannot write the report: cannot read the sources file \"data/none.txt\"\n");
  // A device never ends: refused unread.
  const ProgramRun device = Report({"-s", "/dev/zero"});
  EXPECT_EQ(device.err,
            "Error! Cannot write the report: the sources file \"/dev/zero\" is not a file\n");
  EXPECT_EQ(device.status, 1);
  // The page never takes the sources file's place.
  dir_.Write("data/sources.txt", "b.bmp x\n");
  const ProgramRun over = RunProgram(
      REPORT_PROGRAM,
      {"-g", "data/gt.txt", "-p", "pred.txt", "-o", "data/sources.txt", "-s", "data/sources.txt"},
      dir_.path());
  EXPECT_EQ(over.status, 1);
  // The refusal must come before the output is opened for writing, or the sources would already be
  // lost.
  EXPECT_EQ(ReadFile(dir_ / "data/sources.txt"), "b.bmp x\n");
}

TEST_F(ReportPage, RefusesABadNamesFileOrAnUnwritablePage) {
  // The line starts with a word where the label should be.
  dir_.Write("names.txt", "one Trouser\n");
  ProgramRun run = Report({"-n", "names.txt"});
  EXPECT_EQ(run.err,
            "Error! Cannot write the report: line 1 of the class names file \"names.txt\" is not "
            "a 32-bit label followed by a name\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "page.html"));

  // The folder "no" does not exist, and the program must report that instead of creating it.
  run = RunProgram(REPORT_PROGRAM, {"-g", "data/gt.txt", "-p", "pred.txt", "-o", "no/page.html"},
                   dir_.path());
  EXPECT_EQ(run.err,
            "Error! Cannot write the report page \"no/page.html\": No such file or directory\n");
  // Not even the precision line is printed when the page cannot be written.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
