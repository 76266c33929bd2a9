#pragma once
// The one summary a run ends with: what was written per class and list, and
// what was passed over, by kind, with the first few names of each kind.

#include <cstddef>
#include <string>
#include <vector>

struct ClassCount {
  std::string name;
  std::size_t train = 0;
  std::size_t val = 0;
  std::size_t test = 0;
};

class RunSummary {
 public:
  // A file or folder passed over: kind is a few words ("not pictures").
  void PassOver(const std::string& kind, const std::string& path, const std::string& reason = "");

  std::size_t PassedOver() const;

  // The text: a line of totals, a line per class, a line per kind passed
  // over, each ending in a line end. Names are quoted and escaped. Without
  // classes (nothing was written) only what was passed over.
  std::string Text(const std::string& out, int side, const std::vector<ClassCount>& classes,
                   bool flat) const;

  static constexpr std::size_t kNamesShown = 3;

 private:
  std::string PassedOverText() const;

  struct Kind {
    std::string kind;
    std::size_t count = 0;
    std::vector<std::string> shown;
  };
  std::vector<Kind> kinds_;  // in the order first met
};
