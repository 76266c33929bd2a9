#pragma once
// A pass over this process's rows, given piece by piece, and the call that
// runs one and sums its result across the processes.

#include <cstddef>
#include <functional>
#include <vector>

// Adds what the rows [begin, end) give to the vector the pass is summed
// into (and keeps what it learns of them). A whole pass is these calls over
// consecutive pieces, in row order.
using RowPass = std::function<void(std::size_t begin, std::size_t end)>;

// Runs pass over every row of this process, then replaces *values by its sum
// across the processes.
using PassAndSum = std::function<void(const RowPass& pass, std::vector<double>* values)>;
