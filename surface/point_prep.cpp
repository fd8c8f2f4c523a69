#include "surface/point_prep.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/areas.hpp"
#include "common/detmath.hpp"
#include "common/failure.hpp"

namespace surface {

namespace {

// The move of a point P (as read) off the line of the segment V0 V1, added to (MX, MY):
// one unit along the segment's left normal, turned into the working frame, when P lies
// within a tenth of a degree of the segment's direction seen from V0 and less than one
// unit from its line. A segment of zero length has no normal and moves nothing.
void MOVE_OFF_SEGMENT(float PX, float PY, float V0X, float V0Y, float V1X, float V1Y, float& MX,
                      float& MY) {
  const common::Rotation& rot = common::ROTATION;
  const float EX = V1X - V0X, EY = V1Y - V0Y;
  const float EL = std::sqrt(EX * EX + EY * EY);
  if (EL == 0.0f) return;
  const float RX = PX - V0X, RY = PY - V0Y;
  const float RL = std::sqrt(RX * RX + RY * RY);
  float c = (RX * EX + RY * EY) / (RL * EL);
  if (std::isnan(c)) {
    c = 1.0f;  // P on V0
  } else if (c > 1.0f) {
    c = 1.0f;
  } else if (c < -1.0f) {
    c = -1.0f;
  }
  const float ang = common::det_acos(c);
  if (!(ang / 0.0174533f < 0.1f && RL * common::det_sin(ang) < 1.0f)) return;
  float nx = -EY / EL, ny = EX / EL;
  if (rot.ANGLE != 0.0f) {
    const float tx = nx * rot.COSA + ny * rot.SINA;
    const float ty = ny * rot.COSA - nx * rot.SINA;
    nx = tx;
    ny = ty;
  }
  MX = MX + nx;
  MY = MY + ny;
}

// Moves point i off every fault of three or more vertices whose line it lies on, once
// for each such segment; the test always uses the point as read. A point on an end
// vertex of a fault is left where it stands from there on.
void MOVE_OFF_FAULTS(int i, float& X, float& Y) {
  const common::FaultSet& f = common::FAULTSET;
  const common::RawXY& raw = common::RAWXY;
  const float PX = raw.XO(i), PY = raw.YO(i);
  for (int k = 1; k <= f.NF; ++k) {
    const int first = f.NVC(k - 1) + 1;
    const int last = f.NVC(k);
    if (last - first <= 1) continue;
    float V0X = raw.XFO(first), V0Y = raw.YFO(first);
    for (int j = first; j <= last - 1; ++j) {
      const float V1X = raw.XFO(j + 1), V1Y = raw.YFO(j + 1);
      if ((j == first && PX == V0X && PY == V0Y) || (j == last - 1 && PX == V1X && PY == V1Y)) {
        return;
      }
      MOVE_OFF_SEGMENT(PX, PY, V0X, V0Y, V1X, V1Y, X, Y);
      V0X = V1X;
      V0Y = V1Y;
    }
  }
}

}  // namespace

void SHIFT_OFF_FAULTS(int NPIN, int& NP, common::Array1<float, common::MAXPT>& X) {
  if (common::FAULTSET.NF == 0) return;
  NP = NPIN;
  for (int i = 1; i <= NPIN; ++i) MOVE_OFF_FAULTS(i, X(i), common::POINTSET.Y(i));
}

namespace {

// Scratch of the ordering in the work area, in the room of the grid, which is not in
// use yet: the points turned back into the raw frame (real words) and the column and
// row of the cell that holds each point, 0 for none (integer words).
constexpr int kXR = 80000;
constexpr int kYR = 120000;
constexpr int kCOL = 160000;
constexpr int kROW = 200000;

// Cell n (1..NC) of a cell row spans LO + ((n - 1) STEP - 0.1) <= v < LO + (n STEP - 0.1),
// bounds in double precision. Returns the cell holding v, or 0 when none does (v not
// a number). The bounds grow with n, and the upper bound of cell n is the lower bound
// of cell n + 1. Every point lies inside the box, but in single precision its width may
// lose the margin and the last bound fall below the largest coordinate: a value beyond
// the outermost bound belongs to the outermost cell on its side.
int CELL_OF(float v, float LO, float STEP, int NC) {
  auto bound = [&](int n) {
    return static_cast<double>(LO) + (static_cast<double>(n) * static_cast<double>(STEP) - 0.1);
  };
  const double x = v;
  if (!(x == x)) return 0;
  if (x < bound(0)) return 1;
  if (!(x < bound(NC))) return NC;
  int lo = 1, hi = NC;  // the last cell whose lower bound is at most x
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (bound(mid - 1) <= x) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

}  // namespace

void ORDER_POINTS(common::View1<std::int32_t>& IPERM, int NP, float& XMIN, float& YMIN, float& XMAX,
                  float& YMAX, float XSH, float YSH, int NSEC, float COSA, float SINA) {
  const common::PointSet& p = common::POINTSET;
  common::Work& w = common::WORK;
  if (NSEC < 1) throw common::Failure(common::ERR_INTERNAL, "fewer than one coarse cell");
  XMIN = 1.0e10f;
  YMIN = 1.0e10f;
  XMAX = -1.0e10f;
  YMAX = -1.0e10f;
  for (int i = 1; i <= NP; ++i) {
    const float xw = p.X(i) + XSH, yw = p.Y(i) + YSH;
    const float xr = COSA * xw - SINA * yw;
    const float yr = SINA * xw + COSA * yw;
    w.F(kXR + i) = xr;
    w.F(kYR + i) = yr;
    // The box starts from the first point: no fixed starting value bounds every input.
    if (i == 1) {
      XMIN = XMAX = xr;
      YMIN = YMAX = yr;
    }
    if (xr < XMIN) XMIN = xr;
    if (yr < YMIN) YMIN = yr;
    if (xr > XMAX) XMAX = xr;
    if (yr > YMAX) YMAX = yr;
  }
  const float W = (XMAX - XMIN) + 0.2f;
  const float H = (YMAX - YMIN) + 0.2f;
  for (int k = 1; k <= NP; ++k) IPERM(k) = -1;
  int NXC, NYC;
  if (H <= W) {
    NXC = NSEC;
    NYC = std::max(1, common::INT(static_cast<float>(NSEC) * H / W, "number of coarse cells"));
  } else {
    NYC = NSEC;
    NXC = std::max(1, common::INT(static_cast<float>(NSEC) * W / H, "number of coarse cells"));
  }
  const float DXC = W / static_cast<float>(NXC);
  const float DYC = H / static_cast<float>(NYC);

  // Each point lies in at most one cell, so listing the cells strip by strip and each
  // cell's points in index order is a sort of the points by (strip, cell within the
  // strip, index).
  int placed = 0;
  for (int l = 1; l <= NP; ++l) {
    const int a = CELL_OF(w.F(kXR + l), XMIN, DXC, NXC);
    const int b = CELL_OF(w.F(kYR + l), YMIN, DYC, NYC);
    w.I(kCOL + l) = a;
    w.I(kROW + l) = b;
    if (a > 0 && b > 0) IPERM(++placed) = l;
  }
  const std::int32_t* col = w.I.at(kCOL);  // col[l] = column of point l
  const std::int32_t* row = w.I.at(kROW);
  // Column strips from the left when the box is at least as wide as high, each from
  // the bottom; otherwise row strips from the bottom, each from the left.
  const std::int32_t* outer = W >= H ? col : row;
  const std::int32_t* inner = W >= H ? row : col;
  if (placed > 0) {
    std::sort(&IPERM(1), &IPERM(placed) + 1, [outer, inner](std::int32_t l, std::int32_t m) {
      if (outer[l] != outer[m]) return outer[l] < outer[m];
      if (inner[l] != inner[m]) return inner[l] < inner[m];
      return l < m;
    });
  }
  if (placed < NP) {
    int l = 1;
    while (l <= NP && col[l] > 0 && row[l] > 0) ++l;
    char buf[160];
    std::snprintf(buf, sizeof buf, "point %d at raw (%.9g, %.9g)", l,
                  static_cast<double>(w.F(kXR + l)), static_cast<double>(w.F(kYR + l)));
    throw common::Failure(common::ERR_NO_CELL, buf);
  }
}

}  // namespace surface
