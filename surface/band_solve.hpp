// Out-of-core banded elimination of the kernel system held in "FN2".
#pragma once

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"
#include "surface/kernel_system.hpp"

namespace surface {

void BAND_SOLVE(int N, int NROWS, common::Array1<double, common::MAXPT>& DA, int NBAND,
                Buffer& A, Buffer& B);
void ELIMINATE_BLOCK(int NROWS, int PART, int NBAND, Buffer& A, Buffer& B, int NR);

}  // namespace surface
