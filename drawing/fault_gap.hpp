// Gaps in contour lines at faults (common::FAULTGAP); every pen call reaches PLOT here.
#pragma once

namespace drawing {

void PLOT_FAULT_GAP(float X, float Y, int IPEN);

}  // namespace drawing
