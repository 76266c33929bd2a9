#include "output/spared_inputs.h"

#include <sys/stat.h>

#include "messages/quoted_path.h"
#include "output/output_error.h"

namespace {

bool SameFile(const struct stat& file, const std::string& path) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

bool Refuse(const std::string& output_path, const std::string& role, const std::string& path,
            std::string* error) {
  return FalseWithReason(
      output_path, "it is also the " + role + " " + QuotedPath(path) + ", which this run reads",
      error);
}

}  // namespace

bool OutputSparesInputs(const std::string& output_path, const std::vector<RunInput>& inputs,
                        const std::function<std::vector<std::string>()>& pictures,
                        std::string* error) {
  struct stat output;
  if (stat(output_path.c_str(), &output) != 0 || !S_ISREG(output.st_mode)) return true;
  for (const RunInput& input : inputs) {
    if (SameFile(output, input.path)) return Refuse(output_path, input.role, input.path, error);
  }
  if (!pictures) return true;
  for (const std::string& picture : pictures()) {
    if (SameFile(output, picture)) return Refuse(output_path, "picture", picture, error);
  }
  return true;
}
