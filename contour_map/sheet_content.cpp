// The content of a sheet, in drawing order: the posted points (decagons and stroked
// identifiers), the boundary cell flags that the masking reads, the boundary lines
// clipped to the sheet segment by segment, the contours, and the faults clipped to the
// sheet and handed to the masking in at most 50 steps per segment.
#include "contour_map/sheet_content.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/detmath.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/startup.hpp"
#include "contouring/contour_grid.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/fault_gap.hpp"
#include "drawing/layers.hpp"
#include "drawing/masking.hpp"
#include "drawing/text_numbers.hpp"

namespace contour_map {

using namespace common;

void READ_POINT_RECORDS(SheetState& s) {
  READ(UNITS.PAR, s.IPTS);
  if (s.IPTS != 1) return;
  READ(UNITS.PAR, s.RSYM);
  READ(UNITS.PAR, s.ILAB);
}

namespace {

// The points' working-frame places before the first sheet. Each sheet shifts the points
// into its frame and back in single precision; with large coordinates the origin's
// rounding and the shifts move them by more than the posting margin, so the frames are
// tested against these.
Array1<float, MAXPT> XKEEP, YKEEP;

// Whether the map is turned (its rotation as read is not 0).
bool TURNED = false;

// On a turned map, how far a frame line along one axis may lie from its exact place: the
// line at the fraction t of the map's extent from the map's origin, by (1 - t) R0 + t R1.
struct LineSlack {
  double R0 = 0.0, R1 = 0.0;
};
LineSlack XLINE, YLINE;

constexpr double U = 0x1p-24;  // the relative rounding of single precision

// How far COSA and SINA may lie from the cosine and sine of the angle in exact radians
// (DC, DS), and their sizes (AC, AS).
struct TurnBounds {
  double DC = 0.0, DS = 0.0, AC = 0.0, AS = 0.0;
};
TurnBounds TURN_BOUNDS;

TurnBounds turn_bounds(float ANGLE) {
  const Rotation& r = ROTATION;
  TurnBounds t;
  t.AC = std::fabs(static_cast<double>(r.COSA));
  t.AS = std::fabs(static_cast<double>(r.SINA));
  // D bounds the distance of the angle in radians as the turn takes it from the exact
  // one (the single degree factor and its product's rounding), with the rounding of the
  // double values here.
  const double theta = static_cast<double>(ANGLE) * (std::numbers::pi / 180.0);
  const double D = std::fabs(static_cast<double>(ANGLE_RADIANS(ANGLE)) - theta) +
                   0x1p-50 * (std::fabs(theta) + 1.0);
  // cos(rad) - cos(theta) = -sin(xi) (rad - theta) for some xi between the two, and
  // |sin(xi)| <= |sin(rad)| + D <= |SINA| + 2^-24 + D; COSA is cos(rad), accurate to a
  // unit of the last place in double, rounded to single: within 2^-24 of it. Likewise for
  // the sine. Neither can be off by more than 2.
  t.DC = std::min(2.0, (t.AS + U + D) * D + U);
  t.DS = std::min(2.0, (t.AC + U + D) * D + U);
  return t;
}

// How far the turned coordinate A COSA +- B SINA of the raw pair (A, B), each product and
// the sum rounded to single, may lie from A cos +- B sin in exact arithmetic of the
// decimal values that A and B were read from (each within U of its size, and a little
// more should the reader round twice): the error of the cosine and sine on the raw sizes,
// and the roundings of the products, the sum and the reading.
double turn_error(double A, double B, const TurnBounds& t) {
  A = std::fabs(A);
  B = std::fabs(B);
  return (A * t.DC + B * t.DS) * (1.0 + 2.0 * U) +
         3.0 * U * (1.0 + 0x1p-28) * (A * t.AC + B * t.AS);
}

// How far point k's working place (XKEEP, YKEEP) may lie from its exact place along x and
// along y on a turned map: the turn's error and the rounding of the shift's subtraction.
double x_slack(int k) {
  return turn_error(RAWXY.XO(k), RAWXY.YO(k), TURN_BOUNDS) +
         U * std::fabs(static_cast<double>(XKEEP(k)));
}
double y_slack(int k) {
  return turn_error(RAWXY.YO(k), RAWXY.XO(k), TURN_BOUNDS) +
         U * std::fabs(static_cast<double>(YKEEP(k)));
}

// The frame lines' slack along one axis. A and B bound how far the shift to the data
// minimum and the largest turned coordinate of the points lie from their exact values,
// EO the turned map origin's error (IORG not 0); MAP0 the map origin in the working
// frame, WT the map's extent and WD the points' extent. Every line lies at
// MAP0 + I x (WT / N) with the quotient rounded: t WT U more at the far end.
LineSlack line_slack(double A, double B, double EO, float MAP0, float WT, float WD) {
  // An extent read as 0 is the points' own (WD), with the shift's and the largest
  // coordinate's errors and the rounding of their difference.
  const bool own = WT == WD;
  const double own_end = B + U * std::fabs(static_cast<double>(WD));
  const double ws = U * std::fabs(static_cast<double>(WT));
  LineSlack l;
  if (MAPOPT.IORG == 0) {
    // The working frame's origin is the shifted data minimum.
    l.R0 = A;
    l.R1 = (own ? own_end : A) + ws;
  } else {
    // The origin turned, less the shift (rounded): the shift itself cancels against the
    // points' unless the extent is the points' own.
    const double o = EO + U * std::fabs(static_cast<double>(MAP0));
    l.R0 = o;
    l.R1 = o + (own ? A + own_end : 0.0) + ws;
  }
  return l;
}

double line_at(const LineSlack& l, int J, int N) {
  const double t = static_cast<double>(J) / static_cast<double>(N);
  return (1.0 - t) * l.R0 + t * l.R1;
}

}  // namespace

void KEEP_POINT_PLACES(int NP, const DriverState& d, const SheetState& s) {
  const PointSet& p = POINTSET;
  for (int k = 1; k <= NP; ++k) {
    XKEEP(k) = p.X(k);
    YKEEP(k) = p.Y(k);
  }
  TURNED = d.TURN != 0.0f;
  if (!TURNED) return;
  TURN_BOUNDS = turn_bounds(d.TURN);
  const TurnBounds& t = TURN_BOUNDS;
  // The exact data minimum lies within A of the shift: the smallest exact place is at
  // least that of some point, its turned place less its error. Likewise B for the
  // largest. XKEEP is the turned place less the shift, rounded: within 2U of its size.
  double AX = 0.0, AY = 0.0, BX = 0.0, BY = 0.0;
  const double WXD = d.WXD, WYD = d.WYD;
  for (int k = 1; k <= NP; ++k) {
    const double x = RAWXY.XO(k), y = RAWXY.YO(k);
    const double ex = turn_error(x, y, t), ey = turn_error(y, x, t);
    const double vx = XKEEP(k), vy = YKEEP(k);
    AX = std::max(AX, ex - vx * (1.0 - 2.0 * U));
    AY = std::max(AY, ey - vy * (1.0 - 2.0 * U));
    BX = std::max(BX, ex - WXD * (1.0 - 2.0 * U) + vx * (1.0 + 2.0 * U));
    BY = std::max(BY, ey - WYD * (1.0 - 2.0 * U) + vy * (1.0 + 2.0 * U));
  }
  const double EOX = turn_error(d.XORG, d.YORG, t), EOY = turn_error(d.YORG, d.XORG, t);
  XLINE = line_slack(AX, BX, EOX, s.XMAP0, s.WXT, d.WXD);
  YLINE = line_slack(AY, BY, EOY, s.YMAP0, s.WYT, d.WYD);
}

bool FRAME_HOLDS(float V, float MAP0, float WS, float WT, int I, int N, float O0, double SLO,
                 double SHI) {
  // In double the bounds and the margin are exact, or, far out, each rounded by at most
  // 2^-53 of its size, which the margin's second part covers.
  double lo = static_cast<double>(MAP0) + static_cast<double>(I - 1) * WS;
  double hi = static_cast<double>(MAP0) + static_cast<double>(I) * WS;
  if (I == N) hi = std::max(hi, static_cast<double>(MAP0) + WT);
  lo = std::min(lo, static_cast<double>(O0));
  hi = std::max(hi, static_cast<double>(O0) + WS);
  const double t = 0.001 + 0x1p-50 * std::max(std::fabs(lo), std::fabs(hi));
  // The slack's own rounding in double is covered by a part in a million.
  return V >= lo - t - SLO * (1.0 + 0x1p-20) && V <= hi + t + SHI * (1.0 + 0x1p-20);
}

void POST_POINTS(int NP, const View1<std::int32_t>& IDP, const SheetState& s) {
  if (s.IPTS != 1) return;
  const PointSet& p = POINTSET;
  const float SCALE = SCALEA.SCALE;
  const float R = s.RSYM;
  const int col = (s.ISHEET - 1) % s.INX0 + 1;
  const int row = (s.ISHEET - 1) / s.INX0 + 1;
  // On a turned map, the slack of the turn at the frame's lines.
  const double XLO = TURNED ? line_at(XLINE, col - 1, s.INX0) : 0.0;
  const double XHI = TURNED ? line_at(XLINE, col, s.INX0) : 0.0;
  const double YLO = TURNED ? line_at(YLINE, row - 1, s.INY0) : 0.0;
  const double YHI = TURNED ? line_at(YLINE, row, s.INY0) : 0.0;
  drawing::SET_LAYER(3);
  for (int k = 1; k <= NP; ++k) {
    const float x = p.X(k), y = p.Y(k);
    bool xin = x >= -0.001f && x <= s.WXS + 0.001f;
    if (!xin) {
      const double e = TURNED ? x_slack(k) : 0.0;
      xin = FRAME_HOLDS(XKEEP(k), s.XMAP0, s.WXS, s.WXT, col, s.INX0, ORIGIN.X0, e + XLO,
                        e + XHI);
    }
    if (!xin) continue;
    bool yin = y >= -0.001f && y <= s.WYS + 0.001f;
    if (!yin) {
      const double e = TURNED ? y_slack(k) : 0.0;
      yin = FRAME_HOLDS(YKEEP(k), s.YMAP0, s.WYS, s.WYT, row, s.INY0, ORIGIN.Y0, e + YLO,
                        e + YHI);
    }
    if (!yin) continue;
    const float SX = SCALE * x, SY = SCALE * y;
    drawing::PLOT_FAULT_GAP(SX + R, SY, 3);
    float px = SX + R, py = SY;
    for (int m = 1; m <= 10; ++m) {
      const float a = static_cast<float>(m) * 0.6283f;
      px = SX + R * common::det_cos(a);
      py = SY + R * common::det_sin(a);
      drawing::PLOT_FAULT_GAP(px, py, 2);
    }
    drawing::PLOT_FAULT_GAP(px, py, 3);
    if (s.ILAB == 1) {
      float DLAST = -100.0f;
      drawing::DRAW_NUMBER(static_cast<float>(IDP(k)), R, SX - 2.0f * R, SY, 0, 0.0f, DLAST,
                           100.0f);
    }
  }
}

namespace {

// Corner coordinates of the cells: cell J spans XA(J) to XBC(J) = XA(J) + DXS.
Array1<float, MAXG + 1> XA, XBC, YA, YBC;
// Inside flags of the corners (XA(J), YA(I)), which neighbouring cells share.
Array2<signed char, MAXG + 1, MAXG + 1> NODE_IN;
// Cells whose closed rectangle some boundary edge's bounding box may touch: only these
// can have an edge crossed by a boundary line.
Array2<unsigned char, MAXG, MAXG> NEAR_LINE;
// The boxes of the edges in difference form: one added at a box's lower left cell and at
// the cell beyond its upper right, one taken at the cells beyond its lower right and
// upper left; the sums from cell (1, 1) then count the boxes over each cell.
Array2<int, MAXG + 1, MAXG + 1> NEAR_DIFF;
// Crossing answers of cell sides that the next cell shares: the right side of cell
// (I, J) (VSIDE) and its top side (HSIDE); -1 where the side was not tested.
Array2<signed char, MAXG, MAXG> VSIDE, HSIDE;
// True when some boundary edge near the cells has a coordinate of 1e37 or more in
// magnitude (or not a number).
bool HUGE_EDGE = false;

int inside_at(float x, float y) {
  int in = 0;
  drawing::INSIDE_BOUNDARY(x, y, in);
  return in;
}

// Marks the cells near every boundary edge, with one cell to spare on every side
// against the rounding of the cell bounds. Costs one pass over the edges and two over
// the cells, however many cells an edge's box covers.
void mark_cells_near_lines(int NI, int NJ) {
  const BoundSet& b = BOUNDSET;
  for (int I = 1; I <= NI + 1; ++I)
    for (int J = 1; J <= NJ + 1; ++J) NEAR_DIFF(I, J) = 0;
  // Cell of v along an axis of n cells of the given step, moved by `spare` and held to
  // 1..n; a value that is not finite, or a quotient that is not a number (a step of 0),
  // opens the whole range.
  auto cell = [](double v, double step, int n, int spare) {
    const double q = v / step;
    if (!std::isfinite(v) || std::isnan(q)) return spare < 0 ? 1 : n;
    const double c = std::floor(q) + 1.0 + spare;
    return c < 1.0 ? 1 : (c > n ? n : static_cast<int>(c));
  };
  // True when lo .. hi lies a cell or more beyond the n cells of the given step.
  auto far_off = [](double lo, double hi, double step, int n) {
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    return hi < -step || lo > (static_cast<double>(n) + 1.0) * step;
  };
  HUGE_EDGE = false;
  auto mark = [&](int i) {
      const double xmin = std::min(b.XB(i), b.XB(i + 1)), xmax = std::max(b.XB(i), b.XB(i + 1));
      const double ymin = std::min(b.YB(i), b.YB(i + 1)), ymax = std::max(b.YB(i), b.YB(i + 1));
      if (!(std::max(std::max(-xmin, xmax), std::max(-ymin, ymax)) < 1.0e37)) HUGE_EDGE = true;
      // An edge a whole cell or more off the cells touches none of them (the marks held
      // to the border cells would be its only ones).
      if (far_off(xmin, xmax, CELLS.DXS, NJ) || far_off(ymin, ymax, CELLS.DYS, NI)) return;
      const int j1 = cell(xmin, CELLS.DXS, NJ, -1), j2 = cell(xmax, CELLS.DXS, NJ, 1);
      const int i1 = cell(ymin, CELLS.DYS, NI, -1), i2 = cell(ymax, CELLS.DYS, NI, 1);
      if (i1 > i2 || j1 > j2) return;
      ++NEAR_DIFF(i1, j1);
      --NEAR_DIFF(i1, j2 + 1);
      --NEAR_DIFF(i2 + 1, j1);
      ++NEAR_DIFF(i2 + 1, j2 + 1);
  };
  // Only the edges that reach the cells or a cell beyond them count: when the sheet's
  // index gathered every such edge, those alone are visited.
  const double DXS = CELLS.DXS, DYS = CELLS.DYS;
  const int* E = nullptr;
  int NE = 0;
  if (DXS > 0.0 && std::isfinite(DXS) && DYS > 0.0 && std::isfinite(DYS) &&
      drawing::WINDOW_EDGES(-DXS, (static_cast<double>(NJ) + 1.0) * DXS, -DYS,
                            (static_cast<double>(NI) + 1.0) * DYS, E, NE)) {
    for (int e = 0; e < NE; ++e) mark(E[e] + 1);
  } else {
    int k = 0;
    for (int l = 1; l <= b.NB; ++l) {
      const int n = b.NBP(l);
      for (int i = k + 1; i < k + n; ++i) mark(i);
      k += std::max(n, 0);
    }
  }
  for (int I = 1; I <= NI; ++I) {
    for (int J = 1; J <= NJ; ++J) {
      int boxes = NEAR_DIFF(I, J);
      if (I > 1) boxes += NEAR_DIFF(I - 1, J);
      if (J > 1) boxes += NEAR_DIFF(I, J - 1);
      if (I > 1 && J > 1) boxes -= NEAR_DIFF(I - 1, J - 1);
      NEAR_DIFF(I, J) = boxes;
      NEAR_LINE(I, J) = boxes > 0 ? 1 : 0;
    }
  }
}

}  // namespace

void FLAG_BOUNDARY_CELLS(const SheetState& s) {
  Cells& c = CELLS;
  const int NI = s.NYI + 1, NJ = s.NXI + 1;
  for (int J = 1; J <= NJ + 1; ++J) {
    XA(J) = static_cast<float>(J - 1) * c.DXS;
    XBC(J) = XA(J) + c.DXS;
  }
  for (int I = 1; I <= NI + 1; ++I) {
    YA(I) = static_cast<float>(I - 1) * c.DYS;
    YBC(I) = YA(I) + c.DYS;
  }
  // Column by column: the tests of one column share their x, so that each test of the
  // index starts where the one below it ended.
  for (int J = 1; J <= NJ + 1; ++J)
    for (int I = 1; I <= NI + 1; ++I)
      NODE_IN(I, J) = static_cast<signed char>(inside_at(XA(J), YA(I)));
  mark_cells_near_lines(NI, NJ);
  // A side shared by two cells is tested once. The segment-edge test of an axis-parallel
  // segment gives the same answer with its ends swapped: its two terms that change sign
  // change it exactly, and the two that do not are products with an exact zero, which
  // stay zero while the differences beside them are finite, as they are for edges and
  // cells below 1e37. Otherwise every side is tested on its own.
  const bool share =
      !HUGE_EDGE && std::fabs(XBC(NJ)) < 1.0e37f && std::fabs(YBC(NI)) < 1.0e37f;

  for (int I = 1; I <= NI; ++I) {
    for (int J = 1; J <= NJ; ++J) {
      const float x0 = XA(J), y0 = YA(I), x1 = XBC(J), y1 = YBC(I);
      VSIDE(I, J) = HSIDE(I, J) = -1;
      // The far corners are shared with the next cells when their coordinates agree to
      // the bit; otherwise they are tested on their own.
      const bool xs = x1 == XA(J + 1), ys = y1 == YA(I + 1);
      const int in1 = NODE_IN(I, J);
      const int in2 = xs ? NODE_IN(I, J + 1) : inside_at(x1, y0);
      const int in3 = xs && ys ? NODE_IN(I + 1, J + 1) : inside_at(x1, y1);
      const int in4 = ys ? NODE_IN(I + 1, J) : inside_at(x0, y1);
      const int sum = in1 + in2 + in3 + in4;
      int flag = sum == 4 ? 1 : (sum == 0 ? -1 : 0);
      if (flag != 0 && NEAR_LINE(I, J) != 0) {
        const float ex1[4] = {x0, x1, x1, x0}, ey1[4] = {y0, y0, y1, y1};
        const float ex2[4] = {x1, x1, x0, x0}, ey2[4] = {y0, y1, y1, y0};
        // The bottom side is the top side of the cell below, the left side the right
        // side of the cell to the left, when their coordinates agree to the bit.
        const int known[4] = {
            share && I > 1 && YBC(I - 1) == y0 ? HSIDE(I - 1, J) : -1, -1, -1,
            share && J > 1 && XBC(J - 1) == x0 ? VSIDE(I, J - 1) : -1};
        for (int e = 0; e < 4; ++e) {
          int cross = known[e];
          if (cross < 0) {
            cross = 0;
            drawing::SEGMENT_CROSSES_BOUNDARY(ex1[e], ey1[e], ex2[e], ey2[e], cross);
          }
          if (e == 1) VSIDE(I, J) = static_cast<signed char>(cross);
          if (e == 2) HSIDE(I, J) = static_cast<signed char>(cross);
          if (cross != 0) {
            flag = 0;
            break;
          }
        }
      }
      c.IFLG(I, J) = flag;
    }
  }
}

void SHEET_CROSSINGS(float x1, float y1, float x2, float y2, float XW, float YW, int& NC,
                     float& cx1, float& cy1, float& cx2, float& cy2, float* T12) {
  // Left, right, top and bottom border lines, each by two of its points.
  const float bx3[4] = {0.0f, XW, 0.0f, 0.0f}, by3[4] = {0.0f, 0.0f, YW, 0.0f};
  const float bx4[4] = {0.0f, XW, XW, XW}, by4[4] = {YW, YW, YW, 0.0f};
  NC = 0;
  float T1 = 0.0f;
  for (int e = 0; e < 4 && NC < 2; ++e) {
    float T = 0.0f;
    drawing::INTERSECT_PARAM(x1, y1, x2, y2, bx3[e], by3[e], bx4[e], by4[e], T);
    if (!(T >= -0.00001f && T <= 1.0001f)) continue;
    const float cx = x1 + T * (x2 - x1), cy = y1 + T * (y2 - y1);
    if (!(cx >= -0.00001f && cx <= XW + 0.00001f && cy >= -0.00001f && cy <= YW + 0.00001f))
      continue;
    // A segment through a corner meets both border lines there: that is one crossing,
    // and the search goes on for the other.
    if (NC == 1 && std::fabs(T - T1) <= 0.00001f) continue;
    ++NC;
    if (NC == 1) {
      cx1 = cx, cy1 = cy;
      T1 = T;
      if (T12 != nullptr) T12[0] = T;
    } else {
      cx2 = cx, cy2 = cy;
      if (T12 != nullptr) T12[1] = T;
    }
  }
}

void BOUNDARY_SEGMENT(float x1, float y1, float x2, float y2, float XW, float YW) {
  using drawing::PLOT_FAULT_GAP;
  if ((x1 <= 0.0f && x2 <= 0.0f) || (x1 >= XW && x2 >= XW) || (y1 <= 0.0f && y2 <= 0.0f) ||
      (y1 >= YW && y2 >= YW)) {
    PLOT_FAULT_GAP(x2, y2, 3);
    return;
  }
  const bool in1 = x1 >= 0.0f && x1 <= XW && y1 >= 0.0f && y1 <= YW;
  const bool in2 = x2 >= 0.0f && x2 <= XW && y2 >= 0.0f && y2 <= YW;
  if (in1 && in2) {
    PLOT_FAULT_GAP(x2, y2, 2);
    return;
  }
  int NC = 0;
  float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  float T[2] = {0.0f, 0.0f};
  SHEET_CROSSINGS(x1, y1, x2, y2, XW, YW, NC, cx1, cy1, cx2, cy2, T);
  // With one end on the border that end is a crossing too: the segment then leaves the
  // sheet at the later crossing, or enters it at the earlier one.
  if (NC == 2 && (in1 || in2)) {
    if (in1 ? T[1] > T[0] : T[1] < T[0]) {
      cx1 = cx2;
      cy1 = cy2;
    }
    NC = 1;
  }
  if (in1) {
    if (NC == 1) {
      PLOT_FAULT_GAP(cx1, cy1, 2);
      PLOT_FAULT_GAP(x2, y2, 3);
    } else {
      PLOT_FAULT_GAP(x2, y2, 2);
    }
  } else if (in2) {
    if (NC == 1) {
      PLOT_FAULT_GAP(cx1, cy1, 3);
      PLOT_FAULT_GAP(x2, y2, 2);
      PLOT_FAULT_GAP(x2, y2, 3);
    } else {
      PLOT_FAULT_GAP(x2, y2, 3);
    }
  } else if (NC == 2) {
    PLOT_FAULT_GAP(cx1, cy1, 3);
    PLOT_FAULT_GAP(cx2, cy2, 2);
    PLOT_FAULT_GAP(x2, y2, 3);
  } else {
    PLOT_FAULT_GAP(x2, y2, 3);
  }
}

void DRAW_BOUNDARY_LINES(const SheetState& s) {
  const BoundSet& b = BOUNDSET;
  const float XW = SCALEA.SCALE * s.WXS, YW = SCALEA.SCALE * s.WYS;
  drawing::SELECT_PEN(3, 0.0f);
  int k = 0;
  for (int l = 1; l <= b.NB; ++l) {
    const int n = b.NBP(l);
    if (n <= 0) continue;  // a line that stored no vertex has nothing to draw
    const int first = k + 1, last = k + n;
    drawing::PLOT_FAULT_GAP(b.XB(first), b.YB(first), 3);
    for (int i = first + 1; i <= last; ++i)
      BOUNDARY_SEGMENT(b.XB(i - 1), b.YB(i - 1), b.XB(i), b.YB(i), XW, YW);
    drawing::PLOT_FAULT_GAP(b.XB(last), b.YB(last), 3);
    k = last;
  }
  drawing::SELECT_PEN(2, 0.0f);
}

int SUBCELLS(float D, float SCALE, float SUBDEN) {
  const int whole = std::max(1, INT(D, "grid step"));
  const int n = std::max(1, INT(static_cast<float>(whole) * SCALE * SUBDEN, "number of sub-cells"));
  return kFuzzWorkLimits ? std::min(n, FUZZ_SUBCELLS) : n;
}

void DRAW_CONTOURS(GridView<float>& S, const SheetState& s, const DriverState& d) {
  const float SCALE = SCALEA.SCALE;
  // The sub-cell counts were taken, and their steps checked, with the layout.
  const int NSUBX = s.NSUBX > 0 ? s.NSUBX : SUBCELLS(s.DX, SCALE, d.SUBDEN);
  const int NSUBY = s.NSUBY > 0 ? s.NSUBY : SUBCELLS(s.DY, SCALE, d.SUBDEN);
  drawing::SET_LAYER(1);
  contouring::CONTOUR_GRID(s.NYI + 1, s.NXI + 1, S, MAXG, NSUBX, NSUBY, SCALE * s.DX,
                           SCALE * s.DY, s.ZLO, s.ZHI, s.CINT);
}

namespace {

// Holds v to [0, W]: the clipped points stay on the sheet whatever the rounding.
float held(float v, float W) {
  if (!(v >= 0.0f)) return 0.0f;
  return v > W ? W : v;
}

}  // namespace

void CLIP_FAULT_SEGMENT(float& x1, float& y1, float& x2, float& y2, float XW, float YW,
                        bool& skip) {
  skip = (x1 < 0.0f && x2 < 0.0f) || (x1 > XW && x2 > XW) || (y1 < 0.0f && y2 < 0.0f) ||
         (y1 > YW && y2 > YW);
  if (skip) return;
  if (x1 == x2) {
    y1 = std::clamp(y1, 0.0f, YW);
    y2 = std::clamp(y2, 0.0f, YW);
  } else if (y1 == y2) {
    x1 = std::clamp(x1, 0.0f, XW);
    x2 = std::clamp(x2, 0.0f, XW);
  } else {
    const float m = (y2 - y1) / (x2 - x1);
    if (x1 < 0.0f) {
      y1 = y1 - x1 * m;
      x1 = 0.0f;
    }
    if (x1 > XW) {
      y1 = y1 - (x1 - XW) * m;
      x1 = XW;
    }
    if (x2 < 0.0f) {
      y2 = y1 - x1 * m;
      x2 = 0.0f;
    }
    if (x2 > XW) {
      y2 = y1 - (x1 - XW) * m;
      x2 = XW;
    }
    skip = (y1 < 0.0f && y2 < 0.0f) || (y1 > YW && y2 > YW);
    if (skip) return;
    const float w = 1.0f / m;
    if (y1 < 0.0f) {
      x1 = x1 - y1 * w;
      y1 = 0.0f;
    }
    if (y2 < 0.0f) {
      x2 = x1 - y1 * w;
      y2 = 0.0f;
    }
    if (y1 > YW) {
      x1 = x1 - (y1 - YW) * w;
      y1 = YW;
    }
    if (y2 > YW) {
      x2 = x1 - (y1 - YW) * w;
      y2 = YW;
    }
  }
  x1 = held(x1, XW);
  y1 = held(y1, YW);
  x2 = held(x2, XW);
  y2 = held(y2, YW);
}

int FAULT_STEPS(float L) { return INT(std::min(L + 1.0f, 50.0f), "fault steps"); }

void DRAW_FAULTS(const SheetState& s, bool masked) {
  const FaultSet& f = FAULTSET;
  const FaultGap& g = FAULTGAP;
  const float XW = SCALEA.SCALE * s.WXS, YW = SCALEA.SCALE * s.WYS;
  auto pen = [masked](float x, float y, int IPEN) {
    if (masked) {
      drawing::PLOT_MASKED(x, y, IPEN);
    } else {
      drawing::PLOT_FAULT_GAP(x, y, IPEN);
    }
  };
  drawing::SET_LAYER(2);
  drawing::SELECT_PEN(4, 0.0f);
  for (int k = 1; k <= f.NF; ++k) {
    float x2 = 0.0f, y2 = 0.0f;
    for (int i = f.NVC(k - 1) + 1; i <= f.NVC(k) - 1; ++i) {
      float x1 = g.XFS(i), y1 = g.YFS(i);
      x2 = g.XFS(i + 1), y2 = g.YFS(i + 1);
      bool skip = false;
      CLIP_FAULT_SEGMENT(x1, y1, x2, y2, XW, YW, skip);
      if (skip) continue;
      pen(x1, y1, 3);
      pen(x1, y1, 2);
      const float dx = x2 - x1, dy = y2 - y1;
      const int N = FAULT_STEPS(std::sqrt(dx * dx + dy * dy));
      const float fn = static_cast<float>(N);
      for (int n = 1; n <= N; ++n) {
        const float t = static_cast<float>(n);
        pen(held(x1 + t * dx / fn, XW), held(y1 + t * dy / fn, YW), 2);
      }
    }
    if (f.NVC(k) - f.NVC(k - 1) >= 2) pen(x2, y2, 3);
  }
  drawing::SELECT_PEN(2, 0.0f);
}

}  // namespace contour_map
