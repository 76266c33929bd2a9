#pragma once
// One feature vector as a line of LIBLINEAR's text format.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "label 1:v1 2:v2 ...": only the non-zero values, in index order, indices
// from 1, each value as "%.9g" of the float (nine significant digits read
// back as exactly the same float), then a line end. An all-zero vector is the
// label alone.
std::string LibLinearLine(std::int32_t label, const std::vector<float>& features);
