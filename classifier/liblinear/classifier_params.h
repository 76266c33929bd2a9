#pragma once
// Training settings handed to LIBLINEAR.

#include <cstdint>

struct TClassifierParams {
  double bias = -1.0;            // -1: no bias term
  std::int32_t solver_type = 1;  // L2R_L2LOSS_SVC_DUAL
  double C = 0.1;
  double eps = 0.0001;
  // Per-class weights; the arrays stay the caller's (training works on copies).
  std::int32_t nr_weight = 0;
  std::int32_t* weight_label = nullptr;
  double* weight = nullptr;
};
