// Contour tracing of one sheet's grid: levels, the start search and the march.
#pragma once

#include "common/fixed_array.hpp"

namespace contouring {

// NYG, NXG: nodes along y and x without margin; S(row, column) with leading dimension
// MAXG (node values are nudged off the levels in place); NSUBX, NSUBY sub-cells per
// cell; DXS, DYS grid steps in drawing units; levels ZLO to ZHI by CINT.
void CONTOUR_GRID(int NYG, int NXG, common::GridView<float>& S, int MAXG, int NSUBX, int NSUBY,
                  float DXS, float DYS, float ZLO, float ZHI, float CINT);

}  // namespace contouring
