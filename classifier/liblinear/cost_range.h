#pragma once
// The costs C a training is given. Within them both solvers, LIBLINEAR's dual
// one and the primal one of classify-mpi and the cross-validation, give a
// model that tells the classes apart. On 2000 Fashion-MNIST pictures the
// primal solver gives all-zero weights at 1e-20, and at 1e100 (the
// cross-validation does not end there), while both gave the same models from
// 1e-19 to 1e90 (above 1e-8 or so, the same precisions); LIBLINEAR's objective
// is not a number at a subnormal C. Ten powers of ten on either side of the
// range are kept free: the solvers' limits move with the pictures' count and
// their features' size. classify's refusal of --cost names the two.

constexpr double kLowestCost = 1e-10;
constexpr double kHighestCost = 1e10;
