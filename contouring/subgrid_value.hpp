// Values of the surface less the current level at the sub-nodes of the sheet grid.
#pragma once

#include "common/fixed_array.hpp"

namespace contouring {

// V = the value at sub-node (IX, IY) less CLEV, never below 0.0001 in magnitude: from
// the bicubic patch over S, or from the surface itself when IMARG is 1.
void SUBGRID_VALUE(int IX, int IY, float& V, common::GridView<float>& S, int MAXG);

// Marks every entry of the sheet's sub-node cache empty, or switches the cache off
// when the sheet's lattice does not fit (values are then computed every time).
void START_SUBNODE_CACHE();

}  // namespace contouring
