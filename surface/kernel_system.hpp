// The kernel system, assembled row by row into the scratch file "FN2" and solved.
#pragma once

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"

namespace surface {

using Buffer = common::Array1<double, common::MAXW>;

// Fits DA(1..NP): assembles the rows into "FN2", cuts them to the band, solves.
void SOLVE_COEFFICIENTS(int M, int LB, Buffer& AW, Buffer& BW, int MW, int MODE);
void BAND_COMPACT(int N, int M, Buffer& A, int MW, int& NBAND, int& NROWS);

}  // namespace surface
