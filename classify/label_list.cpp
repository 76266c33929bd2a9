#include "classify/label_list.h"

// Placeholder until the reader and writer land.
void LoadFileList(const std::string&, TFileList*) {}

bool SavePredictions(const TFileList&, const std::vector<std::int32_t>&, const std::string&) {
  return false;
}
