// The boundary-line section of the data file: read, turned, closed and resampled.
#pragma once

#include "common/fixed_array.hpp"

namespace surface {

// Reads the section from the data file at its current position into BOUNDSET.
void READ_BOUNDARIES();

// One batch of NC (1 to 100) resampled points of a line of NPT vertices XT, YT with
// cumulative arc lengths SARC and total length STOT, made into NOUT points in all:
// the positions of batch IB (from 1) go to BSCRATCH.TPOS, the points to XBB, YBB.
void RESAMPLE_BATCH(int NPT, common::View1<const float> XT, common::View1<const float> YT,
                    int NOUT, common::Array1<float, 100>& XBB,
                    common::Array1<float, 100>& YBB, int IB, int NC,
                    common::View1<const float> SARC, float STOT);

// One coordinate VIN of a line, tabulated at the arc lengths SARC(1..NPT), blended from
// overlapping parabolas at the non-decreasing positions TPOS(1..NT) into VOUT(1..NT).
// BSCRATCH.ICLOSE = 1 blends across the seam of a closed line.
void BLEND_PARABOLAS(int NPT, common::View1<const float> SARC, common::View1<const float> VIN,
                     int NT, const common::Array1<float, 100>& TPOS,
                     common::Array1<float, 100>& VOUT);

// Coefficients of P(h) = A + B h + C h^2 through (0, V1), (H2, V2), (H3, V3).
void PARABOLA_COEFFS(float V1, float V2, float V3, float H2, float H3, float& A, float& B,
                     float& C);

}  // namespace surface
