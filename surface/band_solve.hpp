// Out-of-core banded elimination of the kernel system held in "FN2".
#pragma once

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"
#include "surface/kernel_system.hpp"

namespace surface {

// Solves the N band records of "FN2" (NBAND values and the right-hand side each) into
// DA(1..N), NROWS buffer rows at a time; a zero or non-finite pivot or coefficient
// fails with ERR_SINGULAR. In A, buffer row r holds A(r, c) at A((r - 1)(NBAND + 1) + c).
void BAND_SOLVE(int N, int NROWS, common::Array1<double, common::MAXPT>& DA, int NBAND,
                Buffer& A, Buffer& B);
// Applies the pivot rows of the first half-buffer to the NR rows of the block itself
// (PART = 0) or of the block PART blocks later, held in the second half.
void ELIMINATE_BLOCK(int NROWS, int PART, int NBAND, Buffer& A, Buffer& B, int NR);

}  // namespace surface
