/*
 * Gathers what a run passed over and words the closing summary. PassOver files each entry under
 * its kind as the run goes; Text adds up the class counts it is given and appends the kinds
 * through PassedOverText. The counts are exact, but only the first kNamesShown names of a kind are
 * kept, so a kind with a million entries still stores three names.
 */
#include "prepare/run_summary.h"

#include "messages/quoted_path.h"

namespace {

constexpr std::size_t kLongestShownPath = 120;

}  // namespace

void RunSummary::PassOver(const std::string& kind, const std::string& path,
                          const std::string& reason) {
  Kind* found = nullptr;
  for (Kind& known : kinds_) {
    if (known.kind == kind) found = &known;
  }
  // The address is taken after push_back, which may move the elements; a pointer into kinds_ does
  // not outlive a later addition.
  if (found == nullptr) {
    kinds_.push_back({kind, 0, {}});
    found = &kinds_.back();
  }
  ++found->count;
  if (found->shown.size() < kNamesShown) {
    found->shown.push_back(QuotedPath(path, kLongestShownPath) +
                           (reason.empty() ? "" : " (" + reason + ")"));
  }
}

std::size_t RunSummary::PassedOver() const {
  std::size_t total = 0;
  for (const Kind& kind : kinds_) total += kind.count;
  return total;
}

std::string RunSummary::Text(const std::string& out, int side,
                             const std::vector<ClassCount>& classes, bool flat) const {
  std::size_t train = 0;
  std::size_t val = 0;
  std::size_t test = 0;
  for (const ClassCount& counted : classes) {
    train += counted.train;
    val += counted.val;
    test += counted.test;
  }
  std::string text;
  if (classes.empty()) return text + PassedOverText();
  const std::string sides = std::to_string(side) + " x " + std::to_string(side);
  text = "Wrote " + std::to_string(train + val + test) + " pictures of " + sides + " to " +
         QuotedPath(out) + ": ";
  if (flat) {
    text += std::to_string(test) + " in test.txt, all with label 0.\n";
  } else {
    // val.txt is mentioned only when some picture is in it. The class lines below test the same
    // total, not their own count, so either all of them have a val figure or none does.
    text += std::to_string(train) + " in train.txt, " +
            (val > 0 ? std::to_string(val) + " in val.txt, " : "") + std::to_string(test) +
            " in test.txt, " + std::to_string(classes.size()) +
            (classes.size() == 1 ? " class" : " classes") + " in names.txt.\n";
    for (std::size_t label = 0; label < classes.size(); ++label) {
      text += "  " + std::to_string(label) + " " + QuotedPath(classes[label].name) + ": " +
              std::to_string(classes[label].train) + " train, " +
              (val > 0 ? std::to_string(classes[label].val) + " val, " : "") +
              std::to_string(classes[label].test) + " test\n";
    }
  }
  return text + PassedOverText();
}

std::string RunSummary::PassedOverText() const {
  if (kinds_.empty()) return "Nothing passed over.\n";
  std::string text = "Passed over " + std::to_string(PassedOver()) + ":\n";
  for (const Kind& kind : kinds_) {
    text += "  " + std::to_string(kind.count) + " " + kind.kind + ": ";
    for (std::size_t i = 0; i < kind.shown.size(); ++i) {
      text += (i > 0 ? ", " : "") + kind.shown[i];
    }
    // With 5 entries and 3 names kept the line ends in ", ..."; with 3 entries or fewer it just
    // ends.
    text += kind.count > kind.shown.size() ? ", ...\n" : "\n";
  }
  return text;
}
