// The contours of one sheet: the frame of the grid area, the levels from ZLO by CINT,
// node values moved off every level before any line is traced, and per level the search
// for starts along the border and the interior grid rows, each start traced as a line.
#include "contouring/contour_grid.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "contouring/contour_state.hpp"
#include "contouring/subgrid_value.hpp"
#include "contouring/trace_contour.hpp"
#include "drawing/layers.hpp"
#include "drawing/masking.hpp"

namespace contouring {

namespace {

// Level k: ZLO + (k - 1) CINT in double precision, moved 0.000001 away from zero.
double LEVEL(std::int64_t k, float ZLO, float CINT) {
  double L = static_cast<double>(ZLO) + static_cast<double>(k - 1) * static_cast<double>(CINT);
  if (L < 0.0) L -= 0.000001;
  else if (L > 0.0) L += 0.000001;
  return L;
}

bool ACTIVE(double L) {
  return static_cast<double>(TRSTATE.ZMIN) <= L && L <= static_cast<double>(TRSTATE.ZMAX);
}

// The levels that can be active lie in KFIRST .. KLAST. The levels run monotonically
// with k, so the bounds are found by bisection and a huge level count costs nothing.
void ACTIVE_RANGE(int NLEV, float ZLO, float CINT, std::int64_t& KFIRST, std::int64_t& KLAST) {
  const double zmin = TRSTATE.ZMIN, zmax = TRSTATE.ZMAX;
  const bool up = CINT > 0.0f;
  // First k whose level is no longer short of the range on the side it starts from.
  std::int64_t lo = 1, hi = std::int64_t{NLEV} + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const double L = LEVEL(mid, ZLO, CINT);
    if (up ? L >= zmin : L <= zmax) hi = mid;
    else lo = mid + 1;
  }
  KFIRST = lo;
  // Last k whose level has not yet passed beyond the range on the other side.
  lo = 0;
  hi = NLEV;
  while (lo < hi) {
    const std::int64_t mid = hi - (hi - lo) / 2;
    const double L = LEVEL(mid, ZLO, CINT);
    if (up ? L <= zmax : L >= zmin) lo = mid;
    else hi = mid - 1;
  }
  KLAST = lo;
}

// Scans one line of grid nodes: the row I (ISIDE 1) or the column J (ISIDE 0). Along
// every grid edge whose stored end values lie on either side of the level, each
// sub-node after the first end is examined. The march takes its values from
// SUBGRID_VALUE, so the start is handed the same value at the first end that the march
// would see there; a stored node value can differ from it (the floor of 0.0001, or the
// surface itself where the node was moved off a level), and a march started from the
// stored value could then miss its own start and circle for ever.
void SCAN_LINE(int I, int J, int ISIDE, int KDIR, common::GridView<float>& S, int MAXG) {
  const TraceState& t = TRSTATE;
  const int nnode = ISIDE == 1 ? t.NXG : t.NYG;
  const int nsub = ISIDE == 1 ? t.NSUBX : t.NSUBY;
  auto stored = [&](int n) {
    return ISIDE == 1 ? S(I + t.MARG, n + t.MARG) - t.CLEV : S(n + t.MARG, J + t.MARG) - t.CLEV;
  };
  const int IX0 = (J - 1) * t.NSUBX, IY0 = (I - 1) * t.NSUBY;
  float FPREV = stored(1);
  bool from_subgrid = false;
  for (int n = 1; n <= nnode - 1; ++n) {
    const float next = stored(n + 1);
    if (FPREV * next < 0.0f) {
      const int base = (n - 1) * nsub;
      if (!from_subgrid) {
        SUBGRID_VALUE(ISIDE == 1 ? base : IX0, ISIDE == 1 ? IY0 : base, FPREV, S, MAXG);
      }
      for (int m = 1; m <= nsub; ++m) {
        EDGE_CROSSING(ISIDE == 1 ? base + m : IX0, ISIDE == 1 ? IY0 : base + m, ISIDE, KDIR, FPREV,
                      S, MAXG);
      }
      from_subgrid = true;
    } else {
      FPREV = next;
      from_subgrid = false;
    }
  }
}

}  // namespace

void CONTOUR_GRID(int NYG, int NXG, common::GridView<float>& S, int MAXG, int NSUBX, int NSUBY,
                  float DXS, float DYS, float ZLO, float ZHI, float CINT) {
  TraceState& t = TRSTATE;
  common::FaultGap& g = common::FAULTGAP;
  if (NSUBX < 1 || NSUBY < 1) {
    throw common::Failure(common::ERR_INTERNAL, "sub-cells per grid cell below 1");
  }
  // The tracing set-up of the sheet and the gap distances of the fault-gap logic.
  t.NYG = NYG;
  t.NXG = NXG;
  t.MARG = common::SCALEA.IMARG == 0 ? 2 : 0;
  t.M4 = NYG + 2 * t.MARG;
  t.N4 = NXG + 2 * t.MARG;
  t.NSUBX = NSUBX;
  t.NSUBY = NSUBY;
  t.DXSUB = DXS / static_cast<float>(NSUBX);
  t.DYSUB = DYS / static_cast<float>(NSUBY);
  // Every drawn point of a line is a sub-node index times a sub-cell step: a step of 0
  // or one that is not finite draws nothing sound (the sheet layout refuses it first).
  if (!(t.DXSUB > 0.0f && std::isfinite(t.DXSUB) && t.DYSUB > 0.0f && std::isfinite(t.DYSUB))) {
    throw common::Failure(common::ERR_LAYOUT,
                          "contour sub-cell step is not a finite number above 0");
  }
  t.DX = DXS / common::SCALEA.SCALE;
  t.DY = DYS / common::SCALEA.SCALE;
  t.NXSUB = common::INT(static_cast<double>(NSUBX) * (NXG - 1), "sub-cells along x");
  t.NYSUB = common::INT(static_cast<double>(NSUBY) * (NYG - 1), "sub-cells along y");
  // A line crosses a sub-cell at most twice; a march beyond that is cut off.
  t.MAXSTEP = 2 * static_cast<std::int64_t>(t.NXSUB) * t.NYSUB + 4;
  g.IGAPPEN = 10;
  g.GAP = std::sqrt(t.DXSUB * t.DXSUB + t.DYSUB * t.DYSUB);
  g.JUMPD = g.GAP * g.JUMPF;

  // The frame of the grid area, clockwise from the lower left corner.
  drawing::SELECT_PEN(3, 0.0f);
  const float XR = static_cast<float>(NXG - 1) * DXS;
  const float YT = static_cast<float>(NYG - 1) * DYS;
  drawing::PLOT_MASKED(0.0f, 0.0f, 3);
  drawing::PLOT_MASKED(0.0f, YT, 2);
  drawing::PLOT_MASKED(XR, YT, 2);
  drawing::PLOT_MASKED(XR, 0.0f, 2);
  drawing::PLOT_MASKED(0.0f, 0.0f, 2);
  g.IGAPPEN = 2;

  // Extremes over every stored value, margin nodes included. They start beyond any
  // value, so that a grid whose values all lie beyond 1.0e9 in magnitude still has its
  // true extremes.
  t.ZMIN = std::numeric_limits<float>::infinity();
  t.ZMAX = -std::numeric_limits<float>::infinity();
  for (int i = 1; i <= t.M4; ++i) {
    for (int j = 1; j <= t.N4; ++j) {
      const float s = S(i, j);
      if (s < t.ZMIN) t.ZMIN = s;
      if (s > t.ZMAX) t.ZMAX = s;
    }
  }

  // The levels and the range of those that can be active.
  int NLEV = 0;
  std::int64_t KFIRST = 1, KLAST = 0;
  if (!(CINT >= 1.0e10f || CINT == 0.0f)) {
    NLEV = common::INT(std::fabs((ZHI - ZLO) / CINT) + 1.0f, "number of contour levels");
    ACTIVE_RANGE(NLEV, ZLO, CINT, KFIRST, KLAST);
    if (common::kFuzzWorkLimits && KLAST - KFIRST >= common::FUZZ_LEVELS) {
      KLAST = KFIRST + common::FUZZ_LEVELS - 1;
    }
  }

  // Every active level moves the stored values that lie too close to it.
  for (std::int64_t k = KFIRST; k <= KLAST; ++k) {
    const double L = LEVEL(k, ZLO, CINT);
    if (!ACTIVE(L)) continue;
    for (int i = 1; i <= t.M4; ++i) {
      for (int j = 1; j <= t.N4; ++j) {
        float& s = S(i, j);
        if (std::fabs(static_cast<double>(s) - L) < 0.0001) s = static_cast<float>(L + 0.0001);
      }
    }
  }

  // Tracing, level by level. A grid of a single node row or column has no cell to
  // trace through, so it is not scanned.
  const bool has_cells = NXG >= 2 && NYG >= 2;
  if (KFIRST <= KLAST) START_SUBNODE_CACHE();
  for (std::int64_t k = KFIRST; k <= KLAST; ++k) {
    const double L = LEVEL(k, ZLO, CINT);
    if (!ACTIVE(L)) continue;
    t.CLEV = static_cast<float>(L);
    drawing::SELECT_PEN(1, t.CLEV);
    TRACED.NSTART = 1;
    TRACED.XT(1) = -1.0f;
    TRACED.YT(1) = -1.0f;
    PATCH.ICACHE = -1;
    PATCH.JCACHE = -1;
    if (!has_cells) continue;
    SCAN_LINE(1, 1, 1, KUP, S, MAXG);         // bottom row
    SCAN_LINE(1, 1, 0, KRIGHT, S, MAXG);      // left column
    SCAN_LINE(1, NXG, 0, KLEFT, S, MAXG);     // right column
    SCAN_LINE(NYG, 1, 1, KDOWN, S, MAXG);     // top row
    for (int i = 2; i <= NYG - 1; ++i) SCAN_LINE(i, 1, 1, KUP, S, MAXG);  // interior rows
  }

  // A move to the plot origin ends the last polyline.
  drawing::PLOT_MASKED(0.0f, 0.0f, 3);
}

}  // namespace contouring
