// Masking of lines to the boundary region, cell by cell (common::CELLS, common::PLOTMASK).
#pragma once

namespace drawing {

void PLOT_MASKED(float XP, float YP, int IPEN);

}  // namespace drawing
