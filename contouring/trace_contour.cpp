// The march of one contour line through the sub-cells of the sheet grid. A line enters
// each sub-cell through one edge, whose two values it carries over; the other two
// corners are computed one at a time and the exit edge is the first tested edge across
// which the value changes sign. Exits on the grid rows and on the left and right
// columns are recorded so that the start search does not start the same line again.
#include "contouring/trace_contour.hpp"

#include <cmath>

#include "common/areas.hpp"
#include "contouring/contour_state.hpp"
#include "contouring/subgrid_value.hpp"
#include "drawing/masking.hpp"

namespace contouring {

void EDGE_CROSSING(int IX, int IY, int ISIDE, int KDIR, float& FPREV, common::GridView<float>& S,
                   int MAXG) {
  float v;
  SUBGRID_VALUE(IX, IY, v, S, MAXG);
  if (FPREV * v < 0.0f) {
    float FRAC = FPREV / (FPREV - v);
    if (FRAC > 0.98f) FRAC = 0.98f;
    if (FRAC < 0.02f) FRAC = 0.02f;
    common::Array1<float, 4>& F = MARCH.FCORN;
    switch (KDIR) {
      case KUP: F(BL) = FPREV; F(BR) = v; break;
      case KRIGHT: F(BL) = FPREV; F(TL) = v; break;
      case KLEFT: F(BR) = FPREV; F(TR) = v; break;
      default: F(TL) = FPREV; F(TR) = v; break;  // down
    }
    TRACE_CONTOUR(IX, IY, ISIDE, KDIR, FRAC, S, MAXG);
  }
  FPREV = v;
}

void TRACE_CONTOUR(int IX, int IY, int ISIDE, int KDIR, float FRAC, common::GridView<float>& S,
                   int MAXG) {
  const TraceState& t = TRSTATE;
  MarchState& m = MARCH;
  CrossingList& c = TRACED;
  if (c.NSTART >= common::MAXCROSS) return;
  const float XBEG = static_cast<float>(IX) - static_cast<float>(ISIDE) * (1.0f - FRAC);
  const float YBEG = static_cast<float>(IY) - static_cast<float>(1 - ISIDE) * (1.0f - FRAC);
  for (int k = 1; k <= c.NSTART; ++k) {
    if (std::fabs(XBEG - c.XT(k)) + std::fabs(YBEG - c.YT(k)) < 0.01f) return;
  }
  common::FaultGap& g = common::FAULTGAP;
  g.WLEVEL = t.CLEV;
  for (int k = 1; k <= common::FAULTSET.NF; ++k) {
    g.DPREV(k) = 1.0e20f;
    g.DCUR(k) = 1.0e20f;
  }
  drawing::PLOT_MASKED(XBEG * t.DXSUB, YBEG * t.DYSUB, 3);
  drawing::PLOT_MASKED(XBEG * t.DXSUB, YBEG * t.DYSUB, 2);
  m.XBEG = m.XCUR = XBEG;
  m.YBEG = m.YCUR = YBEG;
  m.KCOL = m.KCBEG = IX - ISIDE;
  m.KROW = m.KRBEG = IY - (1 - ISIDE);
  m.ISBEG = ISIDE;
  m.KDIR = KDIR;
  for (std::int64_t step = 1;; ++step) {
    STEP_CELL(S, MAXG);
    drawing::PLOT_MASKED(m.XCUR * t.DXSUB, m.YCUR * t.DYSUB, 2);
    if (std::fabs(m.XBEG - m.XCUR) + std::fabs(m.YBEG - m.YCUR) < 0.001f) break;  // closed
    if (m.XCUR <= 0.0f || m.YCUR <= 0.0f || m.KCOL >= t.NXSUB || m.KROW >= t.NYSUB) break;
    // Back across the start edge: the line has closed, even where rounding of large
    // sub-node coordinates puts the two points of that edge apart.
    if (m.KCOUT == m.KCBEG && m.KROUT == m.KRBEG && m.ISOUT == m.ISBEG) break;
    // Only reached when the values seen by the march are not a function of the
    // sub-node alone (a value that is not a number): a line never visits a sub-cell
    // more than twice, so it is cut off rather than circling for ever.
    if (step >= t.MAXSTEP) break;
  }
  drawing::PLOT_MASKED(m.XCUR * t.DXSUB, m.YCUR * t.DYSUB, 3);
}

void STEP_CELL(common::GridView<float>& S, int MAXG) {
  MarchState& m = MARCH;
  common::Array1<float, 4>& F = m.FCORN;
  // Lower left sub-node of the sub-cell being crossed.
  const int c0 = m.KDIR == KLEFT ? m.KCOL - 1 : m.KCOL;
  const int r0 = m.KDIR == KDOWN ? m.KROW - 1 : m.KROW;
  auto corner = [&](int corner_id, int ix, int iy) { SUBGRID_VALUE(ix, iy, F(corner_id), S, MAXG); };
  int exit_dir;  // the side of the sub-cell through which the line leaves it
  switch (m.KDIR) {
    case KUP:
      corner(TL, c0, r0 + 1);
      if (F(BL) * F(TL) <= 0.0f) { exit_dir = KLEFT; break; }
      corner(TR, c0 + 1, r0 + 1);
      exit_dir = F(TL) * F(TR) <= 0.0f ? KUP : KRIGHT;
      break;
    case KRIGHT:
      corner(BR, c0 + 1, r0);
      if (F(BL) * F(BR) <= 0.0f) { exit_dir = KDOWN; break; }
      corner(TR, c0 + 1, r0 + 1);
      exit_dir = F(BR) * F(TR) <= 0.0f ? KRIGHT : KUP;
      break;
    case KDOWN:
      corner(BR, c0 + 1, r0);
      if (F(BR) * F(TR) <= 0.0f) { exit_dir = KRIGHT; break; }
      corner(BL, c0, r0);
      exit_dir = F(BL) * F(BR) <= 0.0f ? KDOWN : KLEFT;
      break;
    default:  // left
      corner(TL, c0, r0 + 1);
      if (F(TL) * F(TR) <= 0.0f) { exit_dir = KUP; break; }
      corner(BL, c0, r0);
      exit_dir = F(BL) * F(TL) <= 0.0f ? KLEFT : KDOWN;
      break;
  }
  // The exit edge: its first (lower or left) end, orientation and end values.
  int KC, KR, ISIDE;
  float A, B;
  switch (exit_dir) {
    case KLEFT: KC = c0; KR = r0; ISIDE = 0; A = F(BL); B = F(TL); break;
    case KRIGHT: KC = c0 + 1; KR = r0; ISIDE = 0; A = F(BR); B = F(TR); break;
    case KDOWN: KC = c0; KR = r0; ISIDE = 1; A = F(BL); B = F(BR); break;
    default: KC = c0; KR = r0 + 1; ISIDE = 1; A = F(TL); B = F(TR); break;  // up
  }
  float XC, YC;
  CROSSING_POINT(KC, KR, ISIDE, A, B, XC, YC);

  const TraceState& t = TRSTATE;
  CrossingList& c = TRACED;
  if ((ISIDE == 1 && KR % t.NSUBY == 0) || (ISIDE == 0 && (KC == 0 || KC == t.NXSUB))) {
    // A crossing met while the list is full is dropped; the line is drawn on.
    if (c.NSTART < common::MAXCROSS) {
      ++c.NSTART;
      c.XT(c.NSTART) = XC;
      c.YT(c.NSTART) = YC;
    }
  }
  m.XCUR = XC;
  m.YCUR = YC;
  m.KCOL = KC;
  m.KROW = KR;
  m.KDIR = exit_dir;
  m.KCOUT = KC;
  m.KROUT = KR;
  m.ISOUT = ISIDE;
}

void CROSSING_POINT(int KC, int KR, int ISIDE, float A, float B, float& XC, float& YC) {
  MarchState& m = MARCH;
  float T = A / (A - B);
  if (T > 0.98f) T = 0.98f;
  if (T < 0.02f) T = 0.02f;
  XC = static_cast<float>(KC) + static_cast<float>(ISIDE) * T;
  YC = static_cast<float>(KR) + static_cast<float>(1 - ISIDE) * T;
  // The sub-cell beyond the exit edge shares it; which of its sides the edge is follows
  // from where the edge lies in the sub-cell being crossed.
  const int c0 = m.KDIR == KLEFT ? m.KCOL - 1 : m.KCOL;
  const int r0 = m.KDIR == KDOWN ? m.KROW - 1 : m.KROW;
  common::Array1<float, 4>& F = m.FCORN;
  if (ISIDE == 0) {
    if (KC == c0) { F(BR) = A; F(TR) = B; }  // left edge
    else { F(BL) = A; F(TL) = B; }           // right edge
  } else {
    if (KR == r0) { F(TL) = A; F(TR) = B; }  // bottom edge
    else { F(BL) = A; F(BR) = B; }           // top edge
  }
}

}  // namespace contouring
