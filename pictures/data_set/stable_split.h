#pragma once
// Which pictures of a class go to the test list: decided by a fixed hash of
// each picture's path, so that the same tree splits the same way on every run
// and machine, and a picture added to a class moves none of the others.

#include <cstdint>
#include <string>
#include <vector>

#include "labels/splitting/name_hash.h"

// The position of a path in [0, 1): the top 53 bits of its hash.
double SplitPosition(const std::string& relative_path);

// For the pictures of one class, given by their split positions: true for
// those that go to the test list, the pictures whose position is below
// share. Each picture's list follows from its own position alone, so that
// pictures added to or taken from a class never move another: a small class
// may so have all its pictures in one list. A share of 0 sends none.
std::vector<bool> ChooseTestPictures(const std::vector<double>& positions, double share);
