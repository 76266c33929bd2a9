/*
 * Turns a scanned picture tree into a finished data set folder. PrepareDataSet scans, picks the
 * written names, opens a staging folder, converts into it, assigns each converted picture to a
 * list, writes the lists and moves the folder into place. tree.files, names, job.sources,
 * job.targets and results share one index, whereas listed holds only the pictures written, with
 * file_of leading back to the tree. Once BeginOutputFolder has succeeded, each failure return goes
 * through AbandonOutputFolder first.
 */
#include "prepare/workflow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <ostream>
#include <set>

#include "messages/progress_line.h"
#include "messages/quoted_path.h"
#include "parallel/parallel_tasks.h"
#include "pictures/data_set/data_set_lists.h"
#include "pictures/data_set/picture_tree.h"
#include "pictures/data_set/stable_split.h"
#include "pictures/data_set/written_names.h"
#include "prepare/output_folder.h"
#include "prepare/run_summary.h"
#include "pictures/square/convert_pictures.h"

namespace {

// The words are also the key by which RunSummary groups entries: "unreadable" is the same text
// here and in OutcomeWords, so failures of the scan and of the conversion are counted together.
const char* PassedOverWords(PassedOverKind kind) {
  switch (kind) {
    case PassedOverKind::kHidden:
      return "hidden";
    case PassedOverKind::kOutsideClasses:
      return "outside the class folders";
    case PassedOverKind::kUnreadable:
      return "unreadable";
    case PassedOverKind::kSeenBefore:
      return "folders reached again through a link";
    case PassedOverKind::kTooDeep:
      return "folders nested too deep";
    case PassedOverKind::kNotAFile:
      return "neither files nor folders";
    case PassedOverKind::kEmptyClass:
      return "class folders without files";
  }
  return "";
}

const char* OutcomeWords(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::kUnreadable:
      return "unreadable";
    case FileOutcome::kFileTooLarge:
      return "files larger than 256 MiB";
    case FileOutcome::kNotAPicture:
      return "not pictures";
    case FileOutcome::kTooManyPixels:
      return "pictures of too many pixels";
    case FileOutcome::kBroken:
      return "broken pictures";
    // PrepareDataSet asks for words only when a picture was not written, so this case has none.
    case FileOutcome::kWritten:
      break;
  }
  return "";
}

bool MakeFolders(const std::string& base, const std::vector<std::string>& names,
                 std::string* error) {
  std::set<std::string> folders;
  for (const std::string& name : names) {
    // Each slash ends one folder: "a/b/1.bmp" gives "a" and "a/b", and the set keeps a folder
    // shared by many names once.
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      folders.insert(name.substr(0, slash));
    }
  }
  // A set orders a folder before the folders inside it.
  for (const std::string& folder : folders) {
    const std::string path = base + "/" + folder;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = "cannot make the folder " + QuotedPath(path) + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Which pictures of each class go to the test list, for a tree that is not
// split already.
void SplitByShare(const PictureTree& tree, double share, std::vector<ListedPicture>* listed,
                  const std::vector<std::size_t>& file_of) {
  std::vector<std::vector<std::size_t>> by_class(tree.classes.size());
  for (std::size_t i = 0; i < listed->size(); ++i) {
    by_class[static_cast<std::size_t>((*listed)[i].label)].push_back(i);
  }
  // Each class is divided by itself, so share applies within a class and not to the set as a
  // whole. members holds indexes into listed; file_of turns them into indexes into tree.files,
  // whose relative path gives the position.
  for (const std::vector<std::size_t>& members : by_class) {
    std::vector<double> positions;
    for (std::size_t i : members)
      positions.push_back(SplitPosition(tree.files[file_of[i]].relative));
    const std::vector<bool> test = ChooseTestPictures(positions, share);
    for (std::size_t k = 0; k < members.size(); ++k) {
      (*listed)[members[k]].list = test[k] ? PictureList::kTest : PictureList::kTrain;
    }
  }
}

// A root such as "/" or "set/" already ends in a slash and gets no second one; an empty root
// leaves the relative path as it is.
std::string SourcePath(const std::string& root, const std::string& relative) {
  return root.empty() || root.back() == '/' ? root + relative : root + "/" + relative;
}

}  // namespace

// 0 is replaced before the limits apply, so the processor count is bounded too: 1000 becomes 256,
// and a count of 0 would still give 1 thread.
unsigned ConversionThreads(unsigned asked) {
  const unsigned threads = asked != 0 ? asked : static_cast<unsigned>(AvailableProcessors());
  return std::max(1u, std::min(threads, 256u));
}

bool PrepareDataSet(const PrepareSettings& settings, std::ostream& summary_out,
                    PrepareCounts* counts, std::string* error) {
  PictureTree tree;
  if (!ScanPictureTree(settings.root, &tree, error)) return false;
  if (tree.files.empty()) {
    *error = "the picture folder " + QuotedPath(settings.root) +
             " holds no file to make a picture from" +
             (tree.passed_over.empty() ? "" : " (only hidden, unreadable or passed over entries)");
    return false;
  }
  const std::vector<std::string> names = WrittenNames(tree);

  OutputFolder folder;
  // The scan and its check for files come first, so a run with nothing to convert ends before any
  // staging folder is made.
  if (!BeginOutputFolder(settings.root, settings.out, summary_out, &folder, error)) return false;
  ConversionJob job;
  job.side = settings.side;
  job.threads = ConversionThreads(settings.threads);
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    job.sources.push_back(SourcePath(settings.root, tree.files[i].relative));
    job.targets.push_back(folder.staging + "/" + names[i]);
  }
  std::vector<ConvertedFile> results;
  {
    ProgressLine progress;
    progress.Count("Preparing pictures", tree.files.size());
    std::size_t shown = 0;
    // done is taken as a running total: going from 3 to 5 advances the line twice, and a value not
    // above shown does nothing.
    const auto on_done = [&](std::size_t done) {
      for (; shown < done; ++shown) progress.Advance();
    };
    if (!MakeFolders(folder.staging, names, error) ||
        !ConvertPictures(job, on_done, &results, error)) {
      AbandonOutputFolder(folder);
      return false;
    }
  }

  RunSummary summary;
  for (const PassedOver& passed : tree.passed_over) {
    summary.PassOver(PassedOverWords(passed.kind), passed.relative);
  }
  std::vector<ListedPicture> listed;
  // Grows in step with listed. With files 0 to 2 and file 1 broken, file_of is {0, 2}, so
  // listed[1] is file 2.
  std::vector<std::size_t> file_of;
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    const SourceFile& file = tree.files[i];
    if (results[i].outcome != FileOutcome::kWritten) {
      summary.PassOver(OutcomeWords(results[i].outcome), file.relative, results[i].reason);
      continue;
    }
    ListedPicture picture;
    picture.name = names[i];
    picture.label = tree.layout == TreeLayout::kFlat ? 0 : file.class_index;
    picture.source = job.sources[i];
    // A flat tree goes wholly to the test list. Where the tree came with its own split this choice
    // is final; for TreeLayout::kClasses, SplitByShare overwrites it below.
    picture.list = tree.layout == TreeLayout::kFlat || file.split == GivenSplit::kTest
                       ? PictureList::kTest
                   : file.split == GivenSplit::kVal ? PictureList::kVal
                                                    : PictureList::kTrain;
    listed.push_back(picture);
    file_of.push_back(i);
  }
  if (listed.empty()) {
    AbandonOutputFolder(folder);
    // No classes are passed, so the text holds only what was passed over, which shows why no
    // picture was made.
    summary_out << summary.Text(settings.out, settings.side, {}, tree.layout == TreeLayout::kFlat);
    *error = "no picture could be made from " + QuotedPath(settings.root);
    return false;
  }
  if (tree.layout == TreeLayout::kClasses)
    SplitByShare(tree, settings.test_share, &listed, file_of);

  // Lists in the byte order of the written names.
  std::vector<std::size_t> order(listed.size());
  std::iota(order.begin(), order.end(), 0);
  // Byte order puts "a/10.bmp" before "a/2.bmp". The sort comes after SplitByShare and works on
  // indexes, because file_of matches listed only in its unsorted order.
  std::sort(order.begin(), order.end(),
            [&listed](std::size_t a, std::size_t b) { return listed[a].name < listed[b].name; });
  std::vector<ListedPicture> sorted;
  for (std::size_t i : order) sorted.push_back(listed[i]);

  std::vector<ClassCount> classes;
  if (tree.layout != TreeLayout::kFlat) {
    for (const std::string& name : tree.classes) classes.push_back({name, 0, 0, 0});
  } else {
    // Every picture of a flat tree has label 0, so one nameless entry must exist for the counting
    // below to index.
    classes.push_back({"", 0, 0, 0});
  }
  for (const ListedPicture& picture : sorted) {
    ClassCount& counted = classes[static_cast<std::size_t>(picture.label)];
    ++(picture.list == PictureList::kTest  ? counted.test
       : picture.list == PictureList::kVal ? counted.val
                                           : counted.train);
  }
  const std::vector<std::string> class_names =
      tree.layout == TreeLayout::kFlat ? std::vector<std::string>() : tree.classes;
  if (!WriteDataSetLists(folder.staging, sorted, class_names, error) ||
      !FinishOutputFolder(folder, error)) {
    AbandonOutputFolder(folder);
    return false;
  }
  // The summary says "Wrote", so it waits until the folder is in its final place.
  summary_out << summary.Text(settings.out, settings.side, classes,
                              tree.layout == TreeLayout::kFlat);
  counts->written = sorted.size();
  counts->skipped = summary.PassedOver();
  return true;
}
