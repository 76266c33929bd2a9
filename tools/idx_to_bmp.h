#pragma once
// Turns a pair of IDX files (images and their labels) into one split of a
// data set folder: FOLDER/NAME/00000.bmp ... and the label list FOLDER/NAME.txt
// naming them relative to FOLDER, in file order.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/idx_file.h"

struct IdxSplit {
  IdxImages images;
  IdxLabels labels;
};

// Reads both files, keeping the first `take` records (all without a take),
// and checks that they hold as many images as labels and at least one.
bool ReadIdxSplit(const std::string& images_path, const std::string& labels_path, int rows,
                  int columns, std::optional<std::uint32_t> take, IdxSplit* split,
                  std::string* error);

// Writes the pictures as 24-bit grey BMP files (blue = green = red = the IDX
// byte) and the label list. Everything goes into a staging folder inside
// FOLDER first and moves into place only once complete, the list last: a
// split whose list exists is complete. An earlier split of the same name is
// replaced only then; a failed run leaves it as it was.
bool WriteBmpSplit(const std::string& folder, const std::string& name, const IdxSplit& split,
                   std::string* error);
