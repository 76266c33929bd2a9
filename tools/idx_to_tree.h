#pragma once
// Turns one split of an IDX picture set into a tree of picture files in class
// folders, the layout that prepare reads: FOLDER/NAME/<class>/NNNNN.png (or
// .jpg), each picture enlarged (or shrunk) to side x side by area averaging.

#include <string>
#include <vector>

#include "tools/idx_to_bmp.h"

// The names of Fashion-MNIST's ten classes, by label; blanks and all.
const std::vector<std::string>& FashionMnistClassNames();

// extension is ".png" or ".jpg". class_names gives the folder of each label
// (a label beyond it gets its number). FOLDER/NAME must not exist yet; it is
// made in a staging folder beside it and moved into place once complete.
bool WriteClassTree(const std::string& folder, const std::string& name, const IdxSplit& split,
                    int side, const std::string& extension,
                    const std::vector<std::string>& class_names, std::string* error);
