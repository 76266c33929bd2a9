// Reads arbitrary bytes as a label list and checks the result against the
// stream extraction rules the reader follows (name >> label, pass by pass,
// with labels as whole tokens), then writes the entries as predictions and
// reads them back.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "labels/reading/read_label_list.h"
#include "labels/data_set/save_predictions.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct Expected {
  TFileList entries;  // names without prefix
  bool warned = false;
};

// Stream extraction, with two rules of the lists on top: a UTF-8 byte order
// mark at the start is skipped, and a label is a whole token (digits
// followed directly by anything but white space are no number: label 0, and
// the reading stops).
Expected ByStreamExtraction(const std::string& text) {
  Expected expected;
  const std::string bom = "\xEF\xBB\xBF";
  std::istringstream in(text.compare(0, bom.size(), bom) == 0 ? text.substr(bom.size()) : text);
  while (in.good()) {
    std::string name;
    std::int32_t label = 0;
    in >> name >> label;
    if (name.empty()) continue;
    bool stopped = in.fail();
    if (!in.eof() && !in.bad()) {
      const std::ios::iostate state = in.rdstate();
      in.clear();
      const int next = in.peek();
      if (next != EOF && !std::isspace(next)) {
        label = 0;
        stopped = true;
      }
      in.setstate(state);
    }
    expected.entries.emplace_back(name, label);
    expected.warned = stopped;
    if (stopped) break;
  }
  return expected;
}

TFileList Read(const std::string& path, std::string* warnings) {
  TFileList entries;
  std::ostringstream out;
  ReadLabelList(
      path,
      [&](std::string&& entry_path, std::int32_t label) {
        entries.emplace_back(entry_path, label);
      },
      out);
  *warnings = out.str();
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = FolderForTheRun();
  const std::string list = folder + "list.txt";
  if (!WriteBytes(list, data, size)) return 0;

  std::string warnings;
  TFileList entries = Read(list, &warnings);
  Expected expected = ByStreamExtraction(std::string(reinterpret_cast<const char*>(data), size));

  Check(entries.size() == expected.entries.size(), "entry count as by stream extraction");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& path = entries[i].first;
    Check(path.compare(0, folder.size(), folder) == 0, "prefix in front");
    Check(path.size() > folder.size(), "no empty name");
    Check(path.substr(folder.size()) == expected.entries[i].first, "name as by stream extraction");
    Check(entries[i].second == expected.entries[i].second, "label as by stream extraction");
  }
  Check(warnings.empty() != expected.warned, "a warning exactly when the reading stopped early");
  Check(warnings.empty() || warnings.find('\n') == warnings.size() - 1, "one warning line");

  // Written back without the prefix, the entries read the same again; but
  // a first name that begins with a byte order mark (it stood after white
  // space) would begin the written file with one, which reading skips.
  if (!entries.empty() && entries[0].first.compare(folder.size(), 3, "\xEF\xBB\xBF") == 0) {
    return 0;
  }
  TFileList names;
  std::vector<std::int32_t> labels;
  for (const auto& [path, label] : entries) {
    names.emplace_back(path.substr(folder.size()), 0);
    labels.push_back(label);
  }
  const std::string predictions = folder + "pred.txt";
  Check(SavePredictions(names, labels, predictions), "predictions written");
  TFileList again = Read(predictions, &warnings);
  Check(again == entries, "round trip");
  Check(warnings.empty(), "no warning on written predictions");
  return 0;
}
