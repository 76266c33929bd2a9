#pragma once
// The memory LIBLINEAR's train() allocates beside the training rows, checked
// before it runs: train() does not check its allocations, so one that fails
// inside it writes through a null pointer.

#include <cstdint>

// The bytes train() holds at its peak for rows rows of features features in
// classes classes with the given solver: the model's weights and labels, the
// grouping of the rows by class, the subproblem it hands each class's
// solver, the weights of one class against the rest, and the work arrays of
// the dual coordinate-descent solvers (and of MCSVM_CS, per row and class).
// Other solvers' own work arrays are not counted.
std::uintmax_t TrainingBytes(int solver_type, std::uintmax_t rows, std::uintmax_t features,
                             std::uintmax_t classes);

// Whether bytes can be had right now: a trial mapping of that size, given
// back at once. Under an address-space or commit limit it fails where
// train()'s allocations would.
bool MemoryAvailable(std::uintmax_t bytes);
