#pragma once
// Which pictures of a class go to the test list: decided by a fixed hash of
// each picture's path, so that the same tree splits the same way on every run
// and machine, and a picture added to a class moves none of the others.

#include <cstdint>
#include <string>
#include <vector>

#include "labels/data_set/name_hash.h"

// The position of a path in [0, 1): the top 53 bits of its hash.
double SplitPosition(const std::string& relative_path);

// For the pictures of one class, given by their split positions: true for
// those that go to the test list. A picture goes there when its position is
// below share. A class of two or more pictures keeps at least one in each
// list (the picture nearest the boundary moves); a class of one picture
// trains. A share of 0 sends none.
std::vector<bool> ChooseTestPictures(const std::vector<double>& positions, double share);
