#pragma once
// Which model files LIBLINEAR's loader reads safely.

#include <string>

// True when load_model reads these bytes into a complete model: the header
// keys once each and in an order it accepts, counts that fit its int
// arithmetic and the file, a label per class and exactly the weights it
// expects. load_model trusts its file: a header out of order leaves fields
// unset, a missing label line makes predict read through a null pointer, a
// large count overflows an int or allocates without bound, and too few
// weights leak their array.
bool ModelFileIsSound(const std::string& bytes);
