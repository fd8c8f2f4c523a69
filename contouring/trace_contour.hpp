// The start search's examination of one sub-node and the march of a contour line
// through the sub-cells of the sheet grid (state in contouring/contour_state.hpp).
#pragma once

#include "common/fixed_array.hpp"

namespace contouring {

// Sub-node (IX, IY) of the scanned line (ISIDE 1 along x, 0 along y): when the level
// lies between FPREV, the value at the previous sub-node, and the value here, a line
// starts on the sub-edge between them and is traced in direction KDIR. On return FPREV
// holds the value at (IX, IY).
void EDGE_CROSSING(int IX, int IY, int ISIDE, int KDIR, float& FPREV, common::GridView<float>& S,
                   int MAXG);

// Traces the line that starts on the sub-edge from (IX - ISIDE, IY - (1 - ISIDE)) to
// (IX, IY) at the fraction FRAC from its first end, in direction KDIR; the start edge's
// two values are in MARCH.FCORN. Draws nothing when the crossing list is full or the
// start lies on a line already traced.
void TRACE_CONTOUR(int IX, int IY, int ISIDE, int KDIR, float FRAC, common::GridView<float>& S,
                   int MAXG);

// Crosses the current sub-cell: completes its corners, finds the exit edge and its
// point, records the point when it lies on a line the start search examines, and makes
// the next sub-cell the current one.
void STEP_CELL(common::GridView<float>& S, int MAXG);

// Exit point on the edge from sub-node (KC, KR) along x (ISIDE 1) or y (ISIDE 0), with
// values A and B at its two ends, into (XC, YC); A and B become the known corners of
// the sub-cell beyond the edge.
void CROSSING_POINT(int KC, int KR, int ISIDE, float A, float B, float& XC, float& YC);

}  // namespace contouring
