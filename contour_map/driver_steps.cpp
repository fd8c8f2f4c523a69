#include "contour_map/driver_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"
#include "surface/boundaries.hpp"
#include "surface/kernel_system.hpp"
#include "surface/point_prep.hpp"

namespace contour_map {

using namespace common;

DriverState DRIVER;

namespace {

[[noreturn]] void refuse_data(const std::string& what) {
  throw Failure(ERR_CAPACITY, what, UNITS.DAT.name(), UNITS.DAT.record());
}

}  // namespace

namespace {

// Refuses (ERR_NOT_FINITE) a coordinate or value of the data file that is not finite
// where it is used: "<what> <k> <where>".
void require_finite_at(float v, const char* what, int k, const char* where) {
  if (!std::isfinite(v)) {
    refuse_not_finite(v, std::string(what) + " " + std::to_string(k) + " " + where,
                      UNITS.DAT.name());
  }
}

// Refuses (ERR_NOT_FINITE) a support radius that is not a finite number above 0, before
// anything is fitted with it; `file` is where it came from.
void require_usable_radius(const std::string& file) {
  const Radius& r = RADIUS;
  if (std::isfinite(r.RS2) && r.RS2 > 0.0f && std::isfinite(r.RS) && r.RS > 0.0f) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "RS2 = %.7g, RS = %.7g", static_cast<double>(r.RS2),
                static_cast<double>(r.RS));
  throw Failure(ERR_NOT_FINITE,
                std::string("the support radius is not a finite number above 0: ") + buf, file);
}

}  // namespace

void READ_POINTS(int& NP, View1<std::int32_t>& IDP, DriverState& d) {
  PointSet& p = POINTSET;
  const Rotation& r = ROTATION;
  d.XMIN = 1.0E10f;
  d.YMIN = 1.0E10f;
  d.XMAX = -1.0E10f;
  d.YMAX = -1.0E10f;
  float x = 0.0f, y = 0.0f;
  int k = 0;
  for (;;) {
    ++k;
    if (k > IDP.n) refuse_data("more point records than the counting pass found");
    // Items that a record leaves unread keep their previous values: the identifier and
    // x, y those of the record before, as in the counting pass.
    IDP(k) = k > 1 ? IDP(k - 1) : 0;
    READ(UNITS.DAT, IDP(k), x, y, p.Z(k));
    // The box starts from the first point, so that points lying all beyond any fixed
    // starting value still give their true extremes.
    if (k == 1) {
      d.XMIN = d.XMAX = x;
      d.YMIN = d.YMAX = y;
    }
    if (IDP(k) != 0) {
      if (x < d.XMIN) d.XMIN = x;
      if (x > d.XMAX) d.XMAX = x;
      if (y < d.YMIN) d.YMIN = y;
      if (y > d.YMAX) d.YMAX = y;
    }
    if (r.ANGLE != 0.0f) {
      p.X(k) = x * r.COSA + y * r.SINA;
      p.Y(k) = y * r.COSA - x * r.SINA;
    } else {
      p.X(k) = x;
      p.Y(k) = y;
    }
    if (IDP(k) == 0) break;
    require_finite_at(p.X(k), "x of point record", k, "turned by the map rotation");
    require_finite_at(p.Y(k), "y of point record", k, "turned by the map rotation");
  }
  NP = k - 1;
  p.NP = NP;
  if (NP == 0) {
    throw Failure(ERR_NO_POINTS, "the first point record has identifier 0", UNITS.DAT.name(),
                  UNITS.DAT.record());
  }
}

void READ_SCALE_AND_FAULTS(DriverState& d) {
  FaultSet& f = FAULTSET;
  Array0<float, MAXNF + 2>& FW = FWA.FW;
  const Rotation& r = ROTATION;
  READ(UNITS.PAR, SCALEA.SCALE, d.SUBDEN);
  f.NVC(0) = 0;
  FW(0) = 0.0f;
  READ(UNITS.DAT, f.NF);
  SCALEA.IMARG = 1;
  READ(UNITS.PAR, SCALEA.IMARG);
  if (f.NF > 0) SCALEA.IMARG = 1;
  if (f.NF > MAXNF) refuse_data("more than 99 faults");
  int NV = 0;  // a record without a count keeps the previous fault's
  for (int k = 1; k <= f.NF; ++k) {
    READ(UNITS.DAT, FW(k));
    if (FW(k) > 0.1f) FW(k) = 0.1f;
    READ(UNITS.DAT, f.IFA(k), f.IFB(k));
    READ(UNITS.DAT, NV);
    if (NV < 0) {
      throw Failure(ERR_VALUE, "negative vertex count of fault " + std::to_string(k),
                    UNITS.DAT.name(), UNITS.DAT.record());
    }
    if (NV > MAXFV - f.NVC(k - 1)) refuse_data("more than 1000 fault vertices");
    f.NVC(k) = f.NVC(k - 1) + NV;
    ListRead rd(UNITS.DAT);
    for (int i = f.NVC(k - 1) + 1; i <= f.NVC(k); ++i) rd(f.XF(i))(f.YF(i));
    rd.end();
    for (int i = f.NVC(k - 1) + 1; i <= f.NVC(k); ++i) {
      RAWXY.XFO(i) = f.XF(i);
      RAWXY.YFO(i) = f.YF(i);
      if (r.ANGLE != 0.0f) {
        float xr = f.XF(i), yr = f.YF(i);
        f.XF(i) = xr * r.COSA + yr * r.SINA;
        f.YF(i) = yr * r.COSA - xr * r.SINA;
        require_finite_at(f.XF(i), "x of fault vertex", i, "turned by the map rotation");
        require_finite_at(f.YF(i), "y of fault vertex", i, "turned by the map rotation");
      }
    }
  }
}

void WORKING_FRAME(int NP, DriverState& d, bool shift_boundaries) {
  PointSet& p = POINTSET;
  FaultSet& f = FAULTSET;
  BoundSet& b = BOUNDSET;
  surface::READ_BOUNDARIES();
  d.NBT = 0;
  if (b.NB > 0)
    for (int l = 1; l <= b.NB; ++l) d.NBT += b.NBP(l);
  if (f.NF > 0) surface::SHIFT_OFF_FAULTS(NP, NP, p.X);

  // The extremes start from the first point, so that points lying all beyond any fixed
  // bound still give their true extremes.
  d.XSH = NP >= 1 ? p.X(1) : 0.0f;
  d.YSH = NP >= 1 ? p.Y(1) : 0.0f;
  float xbig = d.XSH, ybig = d.YSH;
  for (int k = 2; k <= NP; ++k) {
    if (p.X(k) < d.XSH) d.XSH = p.X(k);
    if (p.Y(k) < d.YSH) d.YSH = p.Y(k);
    if (p.X(k) > xbig) xbig = p.X(k);
    if (p.Y(k) > ybig) ybig = p.Y(k);
  }
  for (int k = 1; k <= NP; ++k) {
    p.X(k) -= d.XSH;
    p.Y(k) -= d.YSH;
  }
  if (f.NF > 0 && f.NVC(f.NF) > 0) {
    for (int i = 1; i <= f.NVC(f.NF); ++i) {
      f.XF(i) -= d.XSH;
      f.YF(i) -= d.YSH;
    }
  }
  if (shift_boundaries && b.NB > 0 && d.NBT > 0) {
    for (int i = 1; i <= d.NBT; ++i) {
      b.XB(i) -= d.XSH;
      b.YB(i) -= d.YSH;
    }
  }
  double sum = 0.0;
  for (int k = 1; k <= NP; ++k) sum += p.Z(k);
  p.ZMEAN = static_cast<float>(sum / NP);
  for (int k = 1; k <= NP; ++k) p.Z(k) -= p.ZMEAN;
  d.WXD = xbig - d.XSH;
  d.WYD = ybig - d.YSH;
  // Turning and shifting can carry a coordinate, and the centring a value, beyond
  // single precision: nothing that is not finite goes into the fit or onto a sheet.
  for (int k = 1; k <= NP; ++k) {
    require_finite_at(p.X(k), "x of point record", k, "in the working frame");
    require_finite_at(p.Y(k), "y of point record", k, "in the working frame");
    require_finite_at(p.Z(k), "value of point record", k, "less the mean of the values");
  }
  if (f.NF > 0) {
    for (int i = 1; i <= f.NVC(f.NF); ++i) {
      require_finite_at(f.XF(i), "x of fault vertex", i, "in the working frame");
      require_finite_at(f.YF(i), "y of fault vertex", i, "in the working frame");
    }
  }
}

namespace {

// Cell counts along x and y for NSEC cells along the longer side of a W x H box.
void cell_counts(int NSEC, float W, float H, int& NXC, int& NYC) {
  if (H <= W) {
    NXC = NSEC;
    NYC = std::max(1, INT(static_cast<float>(NSEC) * H / W, "number of coarse cells"));
  } else {
    NYC = NSEC;
    NXC = std::max(1, INT(static_cast<float>(NSEC) * W / H, "number of coarse cells"));
  }
}

// One axis of the coarse cells: cell i (1..N) spans V0 + (i - 1) STEP to V0 + i STEP,
// both bounds in single precision and both included. LO and HI bound the padded box
// exactly (in double), as the rounded bounds only approximate it.
struct CellAxis {
  float V0 = 0, STEP = 0;
  int N = 0;
  double LO = 0, HI = 0;
  float bound(int m) const { return V0 + static_cast<float>(m) * STEP; }
};

// The cells FIRST..LAST of one axis whose bounds hold v (none: FIRST > LAST). The
// bounds grow with the cell number, so these cells are consecutive. A value inside the
// padded box beyond the outermost bound (one the rounding of the bounds left out)
// belongs to the outermost cell on its side.
void cells_holding(float v, const CellAxis& a, int& FIRST, int& LAST) {
  FIRST = 1;
  LAST = 0;
  if (!(v == v)) return;
  if (v < a.bound(0)) {
    if (static_cast<double>(v) >= a.LO) FIRST = LAST = 1;
    return;
  }
  if (v > a.bound(a.N)) {
    if (static_cast<double>(v) <= a.HI) FIRST = LAST = a.N;
    return;
  }
  int lo = 1, hi = a.N;  // the first cell whose upper bound is at least v
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (a.bound(mid) >= v) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  FIRST = lo;
  hi = a.N;  // the last cell whose lower bound is at most v
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (a.bound(mid - 1) <= v) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  LAST = lo;
}

// An upper bound of how far the single-precision bounds of an axis can stray from
// their exact values V0 + m STEP, for any number of cells: the rounding of the cell
// number, of its product with STEP and of the sum.
double bound_error(const CellAxis& a, float extent) {
  return 2.5e-7 * static_cast<double>(extent) + 1.0e-7 * std::fabs(static_cast<double>(a.V0)) +
         1.0e-30;
}

// The cells that each point occupies, as a range of columns and of rows.
Array1<std::int32_t, MAXPT> CX1, CX2, CY1, CY2;

// Scratch of the coverage test: the column events of the sweep (column, +1 or -1 and
// the point), the row breakpoints and a tree of cover counts over the row segments.
struct SweepEvent {
  std::int32_t col, delta, point;
};
Array1<SweepEvent, 2 * MAXPT> EVENTS;
Array1<std::int32_t, 2 * MAXPT + 2> ROWCUT;
Array1<std::int32_t, 4 * (2 * MAXPT + 2)> TMIN, TADD;

void tree_add(int node, int l, int r, int ql, int qr, int v) {
  if (qr < l || r < ql) return;
  if (ql <= l && r <= qr) {
    TMIN(node) += v;
    TADD(node) += v;
    return;
  }
  const int mid = l + (r - l) / 2;
  tree_add(2 * node, l, mid, ql, qr, v);
  tree_add(2 * node + 1, mid + 1, r, ql, qr, v);
  TMIN(node) = std::min(TMIN(2 * node), TMIN(2 * node + 1)) + TADD(node);
}

int row_segment(int row, int nseg) {
  // Index (1-based) of the row segment that starts at `row`.
  const std::int32_t* first = ROWCUT.at(1);
  return static_cast<int>(std::lower_bound(first, first + nseg + 1, row) - first) + 1;
}

// True when every cell of NX columns and NY rows is occupied by a point, the points
// occupying the cell ranges CX1..CX2 by CY1..CY2 (empty ranges for none): a sweep over
// the columns keeps a cover count for each stretch of rows.
bool all_cells_occupied(int NP, int NX, int NY) {
  int ne = 0, nc = 0;
  ROWCUT(++nc) = 1;
  ROWCUT(++nc) = NY + 1;
  for (int k = 1; k <= NP; ++k) {
    if (CX1(k) > CX2(k) || CY1(k) > CY2(k)) continue;
    EVENTS(++ne) = {CX1(k), 1, k};
    EVENTS(++ne) = {CX2(k) + 1, -1, k};
    ROWCUT(++nc) = CY1(k);
    ROWCUT(++nc) = CY2(k) + 1;
  }
  if (ne == 0) return false;
  std::sort(ROWCUT.at(1), ROWCUT.at(1) + nc);
  const int ncut = static_cast<int>(std::unique(ROWCUT.at(1), ROWCUT.at(1) + nc) - ROWCUT.at(1));
  const int nseg = ncut - 1;  // row segments ROWCUT(s) .. ROWCUT(s + 1) - 1
  for (int node = 1; node <= 4 * nseg; ++node) TMIN(node) = TADD(node) = 0;
  std::sort(EVENTS.at(1), EVENTS.at(1) + ne,
            [](const SweepEvent& a, const SweepEvent& b) { return a.col < b.col; });
  int col = 1;  // first column not yet judged
  for (int e = 1; e <= ne;) {
    const int at = EVENTS(e).col;
    if (at > col) {
      if (col <= NX && TMIN(1) < 1) return false;
      col = at;
    }
    for (; e <= ne && EVENTS(e).col == at; ++e) {
      const int k = EVENTS(e).point;
      const int s1 = row_segment(CY1(k), nseg), s2 = row_segment(CY2(k) + 1, nseg) - 1;
      tree_add(1, 1, nseg, s1, s2, EVENTS(e).delta);
    }
  }
  return col > NX;
}

// Cover counts of a layout of at most this many cells (counting one column and one row
// more), for the direct test below.
constexpr int kGridCap = 1 << 20;
Array1<std::int32_t, kGridCap> COVER;

// The same test as all_cells_occupied for a small layout, directly: each point adds 1 to
// the cells of its range (through the corners of the range and running sums).
bool all_small_cells_occupied(int NP, int NX, int NY) {
  const int stride = NX + 1;
  auto at = [stride](int i, int j) -> std::int32_t& { return COVER((j - 1) * stride + i); };
  for (int c = 1; c <= stride * (NY + 1); ++c) COVER(c) = 0;
  for (int k = 1; k <= NP; ++k) {
    if (CX1(k) > CX2(k) || CY1(k) > CY2(k)) continue;
    ++at(CX1(k), CY1(k));
    --at(CX2(k) + 1, CY1(k));
    --at(CX1(k), CY2(k) + 1);
    ++at(CX2(k) + 1, CY2(k) + 1);
  }
  for (int j = 1; j <= NY; ++j) {
    for (int i = 1; i <= NX; ++i) {
      std::int32_t& v = at(i, j);
      if (i > 1) v += at(i - 1, j);
      if (j > 1) v += at(i, j - 1);
      if (i > 1 && j > 1) v -= at(i - 1, j - 1);
      if (v < 1) return false;
    }
  }
  return true;
}

// A lower bound of the number of cells of positive width along one axis: together they
// span the box less the error of the bounds, each at most STEP and twice that error.
double positive_cells(float extent, float step, double err) {
  const double room = static_cast<double>(extent) * (1.0 - 0x1p-24) - err;
  return room > 0.0 ? room / (static_cast<double>(step) + 2.0 * err) : 0.0;
}

// Sorted coordinates of the points along one axis (scratch of the search's start).
Array1<float, MAXPT> SORTED;

// Along one axis whose sorted point coordinates are SORTED(1..NP): the widest stretch
// of exact cell positions that all round to one value that no point takes, less the
// error of the products of the cell number and STEP on either side. Once four cell
// steps fit into it, two neighbouring inner bounds round to that value, and the cells
// of the column (row) between them, no wider than a point, stay empty. 0 when there is
// no such value.
double empty_value_stretch(int NP, float V0, float extent) {
  const double top = static_cast<double>(V0) + static_cast<double>(extent) * (1.0 - 0x1p-24);
  const double err = 2.0e-7 * static_cast<double>(extent) + 1.0e-30;
  auto taken = [NP](float v) {
    const float* first = SORTED.at(1);
    return std::binary_search(first, first + NP, v);
  };
  double best = 0.0;
  // The widest rounding intervals lie at the largest magnitudes: look from both ends.
  for (int dir : {-1, 1}) {
    float v = dir < 0 ? std::nextafter(static_cast<float>(top), -INFINITY)
                      : std::nextafter(V0, INFINITY);
    for (int step = 0; step <= NP + 2 && std::isfinite(v); ++step) {
      const float below = std::nextafter(v, -INFINITY), above = std::nextafter(v, INFINITY);
      const double lo = (static_cast<double>(below) + v) / 2.0;
      const double hi = (static_cast<double>(above) + v) / 2.0;
      if (lo <= static_cast<double>(V0) || hi >= top) {
        if ((dir < 0 && lo <= static_cast<double>(V0)) || (dir > 0 && hi >= top)) break;
      } else if (!taken(v)) {
        best = std::max(best, hi - lo - 2.0 * err);
        break;
      }
      v = dir < 0 ? below : above;
    }
  }
  return best;
}

// True when no point set of NP points can occupy every cell with NSEC cells along the
// longer side: one point lies in at most two cells of positive width along each axis,
// and every cell of positive width along both must hold one; or the bounds of a column
// (row) round together to a value that no point takes. The test only grows more
// certain with NSEC, as the cells narrow.
bool never_filled(int NSEC, float W, float H, double errx, double erry, int NP, double gapx,
                  double gapy) {
  int NXC = 0, NYC = 0;
  cell_counts(NSEC, W, H, NXC, NYC);
  const float DXC = W / static_cast<float>(NXC), DYC = H / static_cast<float>(NYC);
  const double nx = positive_cells(W, DXC, errx);
  const double ny = positive_cells(H, DYC, erry);
  return nx > 2.0 * NP || ny > 2.0 * NP || nx * ny > 4.0 * NP ||
         4.0 * static_cast<double>(DXC) < gapx || 4.0 * static_cast<double>(DYC) < gapy;
}

}  // namespace

void AUTOMATIC_RADIUS(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  PointSet& p = POINTSET;
  Reorder& s = REORDER;
  const Rotation& r = ROTATION;
  const float W = (d.XMAX - d.XMIN) + 0.2f;
  const float H = (d.YMAX - d.YMIN) + 0.2f;
  if (!std::isfinite(W) || !std::isfinite(H)) {
    throw Failure(ERR_NOT_FINITE, "the data box is too large for single precision");
  }
  CellAxis ax, ay;
  ax.V0 = d.XMIN - 0.1f;
  ay.V0 = d.YMIN - 0.1f;
  ax.LO = static_cast<double>(d.XMIN) - 0.1;
  ax.HI = static_cast<double>(d.XMAX) + 0.1;
  ay.LO = static_cast<double>(d.YMIN) - 0.1;
  ay.HI = static_cast<double>(d.YMAX) + 0.1;
  const double errx = bound_error(ax, W), erry = bound_error(ay, H);
  double gapx = 0.0, gapy = 0.0;
  if (d.NSECR > 1) {
    for (int k = 1; k <= NP; ++k) {
      SORTED(k) = (p.X(k) + d.XSH) * r.COSA - (p.Y(k) + d.YSH) * r.SINA;
    }
    std::sort(SORTED.at(1), SORTED.at(1) + NP);
    gapx = empty_value_stretch(NP, ax.V0, W);
    for (int k = 1; k <= NP; ++k) {
      SORTED(k) = (p.Y(k) + d.YSH) * r.COSA + (p.X(k) + d.XSH) * r.SINA;
    }
    std::sort(SORTED.at(1), SORTED.at(1) + NP);
    gapy = empty_value_stretch(NP, ay.V0, H);
  }
  // From some number of cells along the longer side on, a cell is always left empty:
  // the search may start below it without changing its result.
  auto never = [&](int n) { return never_filled(n, W, H, errx, erry, NP, gapx, gapy); };
  if (d.NSECR > 1 && never(d.NSECR)) {
    int lo = 1, hi = d.NSECR;  // never(hi); lo = 1 or not never(lo)
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      if (never(mid)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    d.NSECR = lo;
  }
  for (;;) {
    cell_counts(d.NSECR, W, H, d.NXC, d.NYC);
    d.DXC = W / static_cast<float>(d.NXC);
    d.DYC = H / static_cast<float>(d.NYC);
    // One cell spans the whole padded box: the search ends there even when points
    // moved off faults lie beyond the box.
    if (d.NSECR <= 1) break;
    ax.STEP = d.DXC;
    ax.N = d.NXC;
    ay.STEP = d.DYC;
    ay.N = d.NYC;
    const long cells = static_cast<long>(d.NXC) * d.NYC;
    // Bounds that grow strictly let a point occupy at most two cells along each side.
    const bool strict = static_cast<double>(d.DXC) > 2.0 * errx &&
                        static_cast<double>(d.DYC) > 2.0 * erry;
    if (!(strict && cells > 4L * NP)) {
      double area = 0.0;
      for (int k = 1; k <= NP; ++k) {
        const float xr = (p.X(k) + d.XSH) * r.COSA - (p.Y(k) + d.YSH) * r.SINA;
        const float yr = (p.Y(k) + d.YSH) * r.COSA + (p.X(k) + d.XSH) * r.SINA;
        cells_holding(xr, ax, CX1(k), CX2(k));
        cells_holding(yr, ay, CY1(k), CY2(k));
        area += static_cast<double>(std::max(0, CX2(k) - CX1(k) + 1)) *
                std::max(0, CY2(k) - CY1(k) + 1);
      }
      const bool small = (static_cast<long>(d.NXC) + 1) * (d.NYC + 1) <= kGridCap;
      if (area >= static_cast<double>(cells) &&
          (small ? all_small_cells_occupied(NP, d.NXC, d.NYC)
                 : all_cells_occupied(NP, d.NXC, d.NYC))) {
        break;
      }
    }
    --d.NSECR;
  }
  RADIUS.RS2 = (d.RFAC * d.RFAC) * (d.DXC * d.DXC + d.DYC * d.DYC);
  RADIUS.RS = std::sqrt(RADIUS.RS2);
  require_usable_radius(UNITS.PAR.name());
  surface::ORDER_POINTS(IPERM, NP, d.XMIN, d.YMIN, d.XMAX, d.YMAX, d.XSH, d.YSH, d.NSECR,
                        ROTATION.COSA, ROTATION.SINA);
  for (int k = 1; k <= NP; ++k) {
    s.XS(k) = p.X(k);
    s.YS(k) = p.Y(k);
    s.ZS(k) = p.Z(k);
  }
  for (int k = 1; k <= NP; ++k) {
    p.X(k) = s.XS(IPERM(k));
    p.Y(k) = s.YS(IPERM(k));
    p.Z(k) = s.ZS(IPERM(k));
  }
}

namespace {

// The save file and the scratch file as the fit will use them, checked against every
// file of the run before any of them is opened.
void REGISTER_FIT_FILES(const DriverState& d) {
  if (MAPOPT.IGRID == 0) return;
  if (d.ISAVE == 1) {
    REGISTER_FILE("the save file", TEXTS.SAVEFILE.view(), FILE_INPUT);
  } else {
    REFUSE_UNSAFE_SCRATCH("FN2");
    REGISTER_FILE("the scratch file", "FN2", FILE_OUTPUT);
    if (d.ISAVE == 0 && d.WRITES_SAVE) {
      REGISTER_FILE("the save file", TEXTS.SAVEFILE.view(), FILE_OUTPUT);
    }
  }
  CHECK_FILES();
}

void RADIUS_BY_FACTOR(DriverState& d) {
  Radius& rad = RADIUS;
  if (d.RFAC > 0.0f) {
    float dx = d.XMAX - d.XMIN, dy = d.YMAX - d.YMIN;
    rad.RS2 = (d.RFAC * d.RFAC) * (dx * dx + dy * dy);
  } else if (d.RFAC < 0.0f) {
    rad.RS2 = d.RFAC * d.RFAC;
  } else {
    // A factor of 0: the diagonal of the working-frame data box is the radius.
    rad.RS2 = d.WXD * d.WXD + d.WYD * d.WYD;
  }
  rad.RS = std::sqrt(rad.RS2);
  require_usable_radius(UNITS.PAR.name());
}

}  // namespace

void CHOOSE_RADIUS(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  READ(UNITS.PAR, d.ISAVE);
  READ(UNITS.PAR, TEXTS.SAVEFILE);
  REGISTER_FIT_FILES(d);
  if (MAPOPT.IGRID == 0) {
    READ(UNITS.PAR, d.NSECR);
    READ(UNITS.PAR, d.RFAC);
    return;
  }
  if (d.ISAVE == 1) UNITS.SAVE.open(TEXTS.SAVEFILE.view(), Access::READ);
  if (d.ISAVE != 0) ListRead(UNITS.PAR).end();
  FAULTGAP.JUMPF = FAULTSET.NF > 0 ? 3.0f : 100.0f;
  if (d.ISAVE == 1) {
    ListRead(UNITS.PAR).end();
    READ(UNITS.SAVE, FWA.FW(0));
    READ(UNITS.SAVE, RADIUS.RS2);
    READ(UNITS.SAVE, RADIUS.RS);
    require_usable_radius(UNITS.SAVE.name());
    return;
  }
  READ(UNITS.PAR, d.NSECR);
  REORDER.NSECR0 = d.NSECR;
  READ(UNITS.PAR, d.RFAC);
  if (d.NSECR < 0) READ(UNITS.PAR, d.RFAC);
  if (d.NSECR > 0) {
    AUTOMATIC_RADIUS(NP, IPERM, d);
  } else {
    RADIUS_BY_FACTOR(d);
  }
}

void SCALE_BOUNDARIES(DriverState& d) {
  BoundSet& b = BOUNDSET;
  if (b.NB > 0 && d.NBT > 0) {
    for (int i = 1; i <= d.NBT; ++i) {
      b.XB(i) = b.XB(i) * SCALEA.SCALE;
      b.YB(i) = b.YB(i) * SCALEA.SCALE;
      require_finite_at(b.XB(i), "x of boundary vertex", i, "in drawing units");
      require_finite_at(b.YB(i), "y of boundary vertex", i, "in drawing units");
    }
  }
}

void EXTENT_AND_ORIGIN(DriverState& d) {
  Rotation& r = ROTATION;
  READ(UNITS.PAR, d.WXT, d.WYT);
  if (d.WXT == 0.0f) d.WXT = d.WXD;
  if (d.WYT == 0.0f) d.WYT = d.WYD;
  READ(UNITS.PAR, d.XORG, d.YORG);
  if (MAPOPT.IORG == 0) {
    ORIGIN.X0 = 0.0f;
    ORIGIN.Y0 = 0.0f;
  } else {
    ORIGIN.X0 = d.XORG * r.COSA + d.YORG * r.SINA - d.XSH;
    ORIGIN.Y0 = d.YORG * r.COSA - d.XORG * r.SINA - d.YSH;
  }
  d.TURN = r.ANGLE;
  r.ANGLE = 0.0f;
}

void FIT_OR_RESTORE(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  PointSet& p = POINTSET;
  Reorder& s = REORDER;
  d.LB = MAXW / (NP + 1);
  if (d.ISAVE == 1) {
    ListRead rd(UNITS.SAVE);
    for (int k = 1; k <= NP; ++k) rd(p.DA(k));
    rd.end();
    return;
  }
  surface::SOLVE_COEFFICIENTS(NP, d.LB, BUFFERS.AW, BUFFERS.BW, MAXW, 0);
  if (s.NSECR0 > 0) {
    // Back into file order: each coefficient moves unchanged with its point.
    for (int k = 1; k <= NP; ++k) {
      s.XS(k) = p.X(k);
      s.YS(k) = p.Y(k);
      s.ZS(k) = p.Z(k);
      s.DAS(k) = p.DA(k);
    }
    for (int k = 1; k <= NP; ++k) {
      p.DA(IPERM(k)) = s.DAS(k);
      p.X(IPERM(k)) = s.XS(k);
      p.Y(IPERM(k)) = s.YS(k);
      p.Z(IPERM(k)) = s.ZS(k);
    }
  }
}

void WRITE_SAVE_FILE(int NP, DriverState& d) {
  if (d.ISAVE != 0) return;
  TextFile& f = UNITS.SAVE;
  f.open(TEXTS.SAVEFILE.view(), Access::WRITE);
  ListWrite{f}(FWA.FW(0)).end();
  ListWrite{f}(RADIUS.RS2).end();
  ListWrite{f}(RADIUS.RS).end();
  ListWrite w(f);
  for (int k = 1; k <= NP; ++k) w(POINTSET.DA(k));
  w.end();
}

}  // namespace contour_map
