// Masking of lines to the boundary region. Each drawn point is classified by the flag
// of the grid cell under it (1 inside, -1 outside, 0 cut by the boundary); only in cut
// cells does the exact parity test run, and only there is a line ended or started at
// its crossing with the boundary. Moves of the plot origin and end codes pass through.
// State (the previous point and pen) lives in common::PLOTMASK for the whole run.
#include "drawing/masking.hpp"

#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/fault_gap.hpp"

namespace drawing {

namespace {

// Flag of the cell under (XP, YP). A point with no cell in the table (left of or below
// the grid origin, beyond 505 cells, or with a grid step of 0) lies outside the region.
int cell_flag(float XP, float YP) {
  const common::Cells& c = common::CELLS;
  float r = YP / c.DYS + 1.0f;
  float q = XP / c.DXS + 1.0f;
  // The comparisons also refuse a quotient that is not finite, before any conversion.
  if (!(r >= 1.0f && r < float(common::MAXG + 1))) return -1;
  if (!(q >= 1.0f && q < float(common::MAXG + 1))) return -1;
  int IR = static_cast<int>(r);
  int IC = static_cast<int>(q);
  return c.IFLG(IR, IC);
}

}  // namespace

void PLOT_MASKED(float XP, float YP, int IPEN) {
  common::PlotMask& m = common::PLOTMASK;
  // No boundary lines, or no grid to hold cell flags: nothing is masked.
  bool pass = common::BOUNDSET.NB == 0 || common::MAPOPT.IGRID == 0 || IPEN == -3 ||
              IPEN == 999 || IPEN == -999;
  if (pass) {
    PLOT_FAULT_GAP(XP, YP, IPEN);
    m.XPREV = XP;
    m.YPREV = YP;
    m.LASTPM = IPEN == -3 ? 3 : IPEN;
    return;
  }
  int PEN = IPEN;
  if (IPEN == 2) {
    int flag = cell_flag(XP, YP);
    if (flag == 1) {
      PEN = 2;
    } else if (flag == -1) {
      PEN = 3;
    } else {
      int inside = 0;
      INSIDE_BOUNDARY(XP, YP, inside);
      PEN = inside == 1 ? 2 : 3;
      if (PEN != m.LASTPM) {
        // The line crosses the boundary within this cut cell.
        float XC = XP, YC = YP;
        BOUNDARY_CROSSING(XP, YP, XC, YC);
        PLOT_FAULT_GAP(XC, YC, m.LASTPM);
        PLOT_FAULT_GAP(XP, YP, PEN);
        m.XPREV = XP;
        m.YPREV = YP;
        m.LASTPM = PEN;
        return;
      }
    }
  }
  if (PEN != m.LASTPM) PLOT_FAULT_GAP(XP, YP, 3);
  PLOT_FAULT_GAP(XP, YP, PEN);
  m.XPREV = XP;
  m.YPREV = YP;
  m.LASTPM = PEN;
}

}  // namespace drawing
