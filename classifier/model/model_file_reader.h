#pragma once
// LIBLINEAR's model record read from a model file, without LIBLINEAR's
// loader: the file is read once, through a descriptor, and nothing else is
// opened.

#include <cstddef>

struct model;

// The file is read in blocks of about this many bytes, and no more of it is
// held at once.
constexpr std::size_t kModelTextBlock = std::size_t{1} << 16;

// Reads the open file fd into the record that load_model makes of the same
// bytes, equal field for field and weight for weight; the training settings
// that load_model leaves unset (eps, C, p) are 0. The record and its arrays
// come from malloc, so that free_and_destroy_model releases them.
//
// Returns nullptr, having read at most a block beyond what tells, for what
// load_model would refuse or read into an incomplete or unsound model:
// anything but a regular file; a file larger than a model of its header's
// counts can be (told from its size before the weights are read); header
// keys missing, repeated or in an order that leaves fields unset (labels
// before the class count); a solver name missing from LIBLINEAR's table;
// counts outside its int arithmetic or beyond what the file can hold; a
// label per class missing; weights too few, too many, not numbers, or not
// finite (a NaN or infinite weight or bias makes every prediction the same).
model* ReadModelFile(int fd);
