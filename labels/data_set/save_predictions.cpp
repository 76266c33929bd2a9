#include "labels/data_set/save_predictions.h"

#include <cstdio>

#include "output/output_error.h"
#include "output/replace_file.h"

namespace {

bool WriteLines(std::FILE* out, const TFileList& file_list,
                const std::vector<std::int32_t>& labels) {
  std::string line;
  for (std::size_t i = 0; i < file_list.size(); ++i) {
    line.assign(file_list[i].first);
    line += ' ';
    line += std::to_string(labels[i]);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
  }
  return true;
}

}  // namespace

bool SavePredictions(const TFileList& file_list, const std::vector<std::int32_t>& labels,
                     const std::string& path, std::string* error) {
  // Checked in every build: a mismatch would pair paths with wrong labels.
  if (file_list.size() != labels.size()) {
    return FalseWithMessage("file_list.size() == labels.size() does not hold (" +
                                std::to_string(file_list.size()) + " paths, " +
                                std::to_string(labels.size()) + " labels); nothing is written",
                            error);
  }
  std::string reason;
  const bool written = ReplaceFile(
      path, [&](std::FILE* out) { return WriteLines(out, file_list, labels); }, &reason);
  return written || FalseWithMessage("cannot write the predictions file " + reason, error);
}
