#include "features/workflow.h"

#include <cstdio>
#include <iostream>

#include "cmdline/program_edge.h"
#include "features/export_features.h"
#include "labels/data_set/load_file_list.h"
#include "labels/data_set/picture_paths.h"
#include "messages/cout_into.h"
#include "output/replace_file.h"
#include "output/spared_inputs.h"

int ExportFeatureVectors(const std::string& data_set_path,
                         const std::optional<std::string>& output_path, FeatureSet set) {
  const bool to_file = output_path.has_value();
  std::string error;
  // Refused before the pictures are read, which is the long part: also an
  // output that is the list or one of its pictures.
  const auto pictures = [&data_set_path] { return PicturePaths(data_set_path); };
  if (to_file &&
      !(CanReplaceFile(*output_path, &error) &&
        OutputSparesInputs(*output_path, {{"data set list", data_set_path}}, pictures, &error))) {
    return ReportFailure("Cannot write the feature file " + error);
  }
  const TFileList file_list = LoadDataSetList(data_set_path, "export");

  // The pictures' and the extraction's messages go to standard error when
  // the vectors go to standard output, so that it carries the vectors alone.
  std::optional<CoutInto> messages_aside;
  if (!to_file || IsStandardOutput(*output_path)) messages_aside.emplace(std::cerr.rdbuf());
  if (!to_file) {
    if (!ExportFeatures(file_list, stdout, set)) {
      return ReportFailure("Could not write the feature vectors to standard output");
    }
    return 0;
  }
  // An extraction error leaves the earlier file as it was and goes on to
  // the edge with its own payload.
  const bool written = ReplaceFile(
      *output_path,
      [&file_list, set](std::FILE* out) { return ExportFeatures(file_list, out, set); }, &error);
  if (!written) return ReportFailure("Cannot write the feature file " + error);
  return 0;
}
