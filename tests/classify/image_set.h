#pragma once
// Small synthetic image sets: one stripe direction per class, so that the
// gradient histograms tell the classes apart easily.

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace workflows_test {

struct ImageSet {
  std::vector<std::string> names;  // relative to the list's folder
  std::vector<std::int32_t> labels;
};

// Writes per_class images of side x side pixels for each label into
// folder/img/ and returns their names relative to folder.
inline ImageSet WriteStripes(const TempDir& dir, const std::string& folder,
                             const std::vector<std::int32_t>& labels, int per_class,
                             int side = 24) {
  ImageSet set;
  for (std::size_t c = 0; c < labels.size(); ++c) {
    for (int s = 0; s < per_class; ++s) {
      const std::string name = "img/c" + std::to_string(c) + "_" + std::to_string(s) + ".bmp";
      dir.Write(folder + "/" + name, "");  // makes the folders
      Write24BitBmp(dir / (folder + "/" + name), side, side, [&](int x, int y) {
        const int along = c % 3 == 0 ? y : c % 3 == 1 ? x : x + y;
        const std::uint8_t grey = (along + s) % 6 < 3 ? 220 : 30;
        return RGBApixel{grey, static_cast<std::uint8_t>(grey / 2 + c * 10), grey, 0};
      });
      set.names.push_back(name);
      set.labels.push_back(labels[c]);
    }
  }
  return set;
}

inline std::string ListText(const ImageSet& set) {
  std::string text;
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    text += set.names[i] + " " + std::to_string(set.labels[i]) + "\n";
  }
  return text;
}

// The predictions file that labels the set's images (as classify names them
// from a list in folder) with the given labels.
inline std::string PredictionsText(const std::string& folder, const ImageSet& set,
                                   const std::vector<std::int32_t>& labels) {
  std::string text;
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    text += folder + "/" + set.names[i] + " " + std::to_string(labels[i]) + "\n";
  }
  return text;
}

}  // namespace workflows_test
