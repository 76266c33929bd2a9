/*
 * Refuses output files that cannot be written or that would overwrite something the run reads.
 * RefusalOfOutputs compares paths without reading the list and returns its refusal as text.
 * RequireOutputsSpareShares goes on to the pictures: if process 0 sees an existing output, each
 * process reads its share of the list and checks it, and a refusal on one stops them all.
 */
#include "distributed/share/outputs_spare_share.h"

#include <sys/stat.h>

#include <exception>
#include <stdexcept>
#include <vector>

#include "distributed/job/stop_together.h"
#include "distributed/share/list_share.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"

namespace {

struct Output {
  const char* what;
  const std::string* path;
};

// The entries point into files, which must outlive them. The model comes first, so its refusal is
// the one reported when both outputs fail.
std::vector<Output> OutputsOf(const ClassifyFiles& files) {
  std::vector<Output> outputs;
  if (files.writes_model) outputs.push_back({"model", &files.model_path});
  if (files.writes_predictions) outputs.push_back({"predictions", &files.predictions_path});
  return outputs;
}

std::string Refusal(const char* what, const std::string& error) {
  return std::string("Cannot write the ") + what + " file " + error;
}

// A failing stat counts as no file, and so does anything but a regular file, such as a directory
// or a device.
bool ExistingFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string RefusalOfOutputs(const ClassifyFiles& files) {
  const RunInput data_set{"data set list", files.data_set_path};
  std::string error;
  for (const Output& output : OutputsOf(files)) {
    std::vector<RunInput> inputs = {data_set};
    // This compares addresses, not text, so it picks out the predictions output even when both
    // paths read the same.
    if (output.path == &files.predictions_path) {
      inputs.push_back({"model file", files.model_path});
    }
    if (!CanReplaceFile(*output.path, &error) ||
        !OutputSparesInputs(*output.path, inputs, {}, &error)) {
      return Refusal(output.what, error);
    }
  }
  // The model a training writes is not there yet to be compared as an input.
  if (files.writes_model && files.writes_predictions &&
      !OutputsDiffer(files.model_path, "model file", files.predictions_path, &error)) {
    return Refusal("predictions", error);
  }
  return "";
}

void RequireOutputsSpareShares(const ClassifyFiles& files, const std::string& action,
                               const ProcessGroup& group) {
  bool any_exists = false;
  for (const Output& output : OutputsOf(files))
    any_exists = any_exists || ExistingFile(*output.path);
  // Only a file that exists can be lost; process 0 writes them, so its view
  // decides whether the list is read for them.
  if (!FirstProcessSays(any_exists, group)) return;
  const ListShare share = ReadListShare(files.data_set_path, action, group, false, /*warn=*/false);
  const auto pictures = [&share] {
    std::vector<std::string> paths;
    paths.reserve(share.entries.size());
    for (const auto& entry : share.entries) paths.push_back(entry.first);
    return paths;
  };
  std::exception_ptr refusal;
  std::string error;
  for (const Output& output : OutputsOf(files)) {
    if (!OutputSparesInputs(*output.path, {}, pictures, &error)) {
      // The refusal is kept, not thrown: every process must reach the joint call below, or the
      // others would wait for this one.
      refusal = std::make_exception_ptr(std::runtime_error(Refusal(output.what, error)));
      break;
    }
  }
  StopOnAnyRefusal(refusal, group);
}
