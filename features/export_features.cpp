#include "features/export_features.h"

#include <string>

#include "extraction/stream/feature_stream.h"
#include "features/liblinear_line.h"

namespace {

// Ends the stream early: once out refuses, the pictures left need not be read.
struct WriteRefused {};

}  // namespace

bool ExportFeatures(const TFileList& file_list, std::FILE* out, FeatureSet set) {
  try {
    StreamFeatures(
        file_list,
        [out](const std::vector<float>& features, std::int32_t label) {
          const std::string line = LibLinearLine(label, features);
          if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) throw WriteRefused();
        },
        StreamWatchers(), set);
  } catch (const WriteRefused&) {
    return false;
  }
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}
