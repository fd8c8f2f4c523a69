// Points and segments against the boundary lines. Line l owns NBP(l) consecutive
// vertices of XB, YB; its edges join consecutive vertices only (a closed line repeats
// its first vertex), and every routine visits lines and edges in that storage order, so
// "the first crossing" is the first in storage order, not the nearest. All arithmetic
// is single precision, as the coordinates are.
#include "drawing/boundary_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "common/areas.hpp"

namespace drawing {

namespace {

// The segment-edge test: does the edge B1-B2 cross the segment P1-P2? On a crossing
// (CX, CY) is the point where the segment's line meets the edge.
bool edge_crosses(float x1, float y1, float x2, float y2, float bx1, float by1, float bx2,
                  float by2, float& CX, float& CY) {
  // Quick rejection: the edge wholly to one side of the segment (equal values never reject).
  if (bx1 > x1 && bx1 > x2 && bx2 > x1 && bx2 > x2) return false;
  if (bx1 < x1 && bx1 < x2 && bx2 < x1 && bx2 < x2) return false;
  if (by1 < y1 && by1 < y2 && by2 < y1 && by2 < y2) return false;
  if (by1 > y1 && by1 > y2 && by2 > y1 && by2 > y2) return false;
  float D = (y2 - y1) * (bx2 - bx1) - (x2 - x1) * (by2 - by1);
  if (D == 0.0f) return false;  // parallel or collinear
  float U = ((x2 - bx1) * (y2 - y1) - (y2 - by1) * (x2 - x1)) / D;
  if (U < 0.0f || U > 1.0f) return false;
  float cx = bx1 + U * (bx2 - bx1);
  float cy = by1 + U * (by2 - by1);
  if (!(std::min(x1, x2) <= cx && cx <= std::max(x1, x2))) return false;
  if (!(std::min(y1, y2) <= cy && cy <= std::max(y1, y2))) return false;
  CX = cx;
  CY = cy;
  return true;
}

// First edge, in storage order, of the polylines (1-based X, Y, NP; NL lines) that
// crosses the segment; false when none does.
bool first_hit(float x1, float y1, float x2, float y2, const float* X, const float* Y,
               const int* NP, int NL, float& CX, float& CY) {
  long first = 0;  // 0-based index of the line's first vertex
  for (int l = 0; l < NL; ++l) {
    int n = NP[l] > 0 ? NP[l] : 0;
    for (long k = first; k + 1 < first + n; ++k) {
      if (edge_crosses(x1, y1, x2, y2, X[k], Y[k], X[k + 1], Y[k + 1], CX, CY)) return true;
    }
    first += n;
  }
  return false;
}

const float* bx() { return common::BOUNDSET.XB.at(1); }
const float* by() { return common::BOUNDSET.YB.at(1); }
const int* nbp() { return common::BOUNDSET.NBP.at(1); }

}  // namespace

void INSIDE_BOUNDARY(float XP, float YP, int& INSIDE) {
  const float* X = bx();
  const float* Y = by();
  const int* NP = nbp();
  int count = 0;
  long first = 0;
  for (int l = 0; l < common::BOUNDSET.NB; ++l) {
    int n = NP[l] > 0 ? NP[l] : 0;
    for (long k = first; k + 1 < first + n; ++k) {
      float bx1 = X[k], by1 = Y[k], bx2 = X[k + 1], by2 = Y[k + 1];
      // x-range taken half-open: a vertical edge never counts.
      if (!(std::min(bx1, bx2) < XP && XP <= std::max(bx1, bx2))) continue;
      if (by1 < YP && by2 < YP) continue;
      if (by1 > YP && by2 > YP) {
        ++count;
        continue;
      }
      if (by1 + (XP - bx1) * ((by2 - by1) / (bx2 - bx1)) >= YP) ++count;
    }
    first += n;
  }
  INSIDE = count % 2;
}

void SEGMENT_CROSSES_BOUNDARY(float X1, float Y1, float X2, float Y2, int& ICROSS) {
  float cx = 0.0f, cy = 0.0f;
  ICROSS = first_hit(X1, Y1, X2, Y2, bx(), by(), nbp(), common::BOUNDSET.NB, cx, cy) ? 1 : 0;
}

void INTERSECT_PARAM(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                     float Y4, float& TPARAM) {
  float D = (X2 - X1) * (Y3 - Y4) + (Y2 - Y1) * (X4 - X3);
  if (D == 0.0f) {
    TPARAM = -1.0f;
    return;
  }
  float N = (X3 - X1) * (Y3 - Y4) + (X4 - X3) * (Y3 - Y1);
  if (std::fabs(N) > std::fabs(D) * 1.0e30f) {
    TPARAM = -1.0f;
    return;
  }
  TPARAM = N / D;
}

void SEGMENT_FIRST_HIT(float XA, float YA, float XE, float YE, float& XH, float& YH,
                       const float* XL, const float* YL, const int* NPL, int NL) {
  float cx = 0.0f, cy = 0.0f;
  if (NL > 0 && first_hit(XA, YA, XE, YE, XL, YL, NPL, NL, cx, cy)) {
    XH = cx;
    YH = cy;
  } else {
    XH = XA;
    YH = YA;
  }
}

void BOUNDARY_CROSSING(float XP, float YP, float& XC, float& YC) {
  const common::PlotMask& m = common::PLOTMASK;
  float cx = 0.0f, cy = 0.0f;
  if (first_hit(m.XPREV, m.YPREV, XP, YP, bx(), by(), nbp(), common::BOUNDSET.NB, cx, cy)) {
    XC = cx;
    YC = cy;
  } else {
    XC = XP;
    YC = YP;
  }
}

}  // namespace drawing
