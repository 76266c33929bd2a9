/*
 * Turns entries into lines of text and leaves the handling of the file to ReplaceFile, which gets
 * WriteLines as its callback.
 */
#include "labels/data_set/write_label_list.h"

#include <cstdio>

#include "output/replace_file.h"

namespace {

bool WriteLines(std::FILE* out, const TFileList& entries) {
  std::string line;
  for (const auto& [name, label] : entries) {
    line.assign(name);
    line += ' ';
    line += std::to_string(label);
    line += '\n';
    // A short write ends the loop at once; a full one may still sit in the stream's buffer.
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
  }
  return true;
}

}  // namespace

bool WriteLabelList(const TFileList& entries, const std::string& path, std::string* reason) {
  return ReplaceFile(
      path, [&entries](std::FILE* out) { return WriteLines(out, entries); }, reason);
}
