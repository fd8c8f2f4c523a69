// Points and segments against the boundary lines. Line l owns NBP(l) consecutive
// vertices of XB, YB; its edges join consecutive vertices only (a closed line repeats
// its first vertex), and every routine visits lines and edges in that storage order, so
// "the first crossing" is the first in storage order, not the nearest. All arithmetic
// is single precision, as the coordinates are.
//
// The index (common::BINDEX) narrows the edges that a query looks at. For the parity
// test, a point's strip lists the edges with an end in it and its row lists the edges
// spanning the strip that pass through the row; the row's base count holds those that
// span the strip wholly above the row, judged with a margin wider than any rounding of
// the parity formula; when the edges' ends crowd into a few places, an ordered tree of
// the same edges answers instead (drawing/parity_tree.hpp). For the segment tests a grid
// of cells lists every edge that passes within a margin of each cell, wider than the
// rounding of a crossing point. Where a query's strip and row, or its cells, list many
// edges, ordered trees answer instead (boundary_index.cpp says why the cost is then
// bounded). A bucket is found by a non-decreasing function of the coordinate, so an edge
// whose range holds a value is listed in that value's bucket whatever the rounding; the
// exact edge tests then run on the candidates alone. The parity count does not depend on
// the order of its edges; the first crossing in storage order is the crossing edge of
// lowest number. Queries outside the index's window walk every edge.
#include "drawing/boundary_geometry.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/areas.hpp"
#include "drawing/boundary_index.hpp"
#include "drawing/end_index.hpp"
#include "drawing/parity_tree.hpp"

namespace drawing {
namespace {

using common::BINDEX;
using common::BOUNDSET;

// The segment-edge test: does the edge B1-B2 cross the segment P1-P2? On a crossing
// (CX, CY) is the point where the segment's line meets the edge. Inlined, so that the
// quick rejections of a long list of edges take no call each.
[[gnu::always_inline]] inline bool edge_crosses(float x1, float y1, float x2, float y2,
                                                float bx1, float by1, float bx2, float by2,
                                                float& CX, float& CY) {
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

const float* bx() { return BOUNDSET.XB.at(1); }
const float* by() { return BOUNDSET.YB.at(1); }
const int* nbp() { return BOUNDSET.NBP.at(1); }

// The parity count over every boundary edge.
int parity_count_scan(float XP, float YP) {
  const float* X = bx();
  const float* Y = by();
  const int* NP = nbp();
  int count = 0;
  long first = 0;
  for (int l = 0; l < BOUNDSET.NB; ++l) {
    int n = NP[l] > 0 ? NP[l] : 0;
    for (long k = first; k + 1 < first + n; ++k)
      count += parity_edge(XP, YP, X[k], Y[k], X[k + 1], Y[k + 1]);
    first += n;
  }
  return count;
}

[[noreturn]] void INDEX_FAULT(const char* what) {
  std::fprintf(stderr,
               "boundary index: %s; call drawing::INDEX_BOUNDARY() or "
               "drawing::DROP_BOUNDARY_INDEX() after every change of XB, YB, NBP or NB\n",
               what);
  std::abort();
}

// True when the index can serve a query: it was built and the lines show no change
// since. A change is a fault of the caller, which debug builds stop at and others answer
// by the walks from then on.
bool INDEX_SERVES() {
  common::BoundIndex& ix = BINDEX;
  if (ix.VALID != 1) return false;
  if (!INDEX_MATCHES()) {
    if constexpr (common::kIndexChecks) INDEX_FAULT("the boundary lines changed since the build");
    ix.VALID = 0;
    return false;
  }
  return true;
}

// The edges wholly above the window that the index left out and whose x-range holds XP,
// counted by the terms of the point's strip whose vertex lies left of XP (those of the
// strips to its left are in the rows' base counts).
int above_terms(float XP, int s) {
  const common::BoundBins& t = common::BBINS;
  const float* X = bx();
  const int* S = t.SV.at(0);
  int count = 0;
  for (int j = t.AFIRST(s); j < t.AFIRST(s + 1); ++j) {
    if (X[S[j] >> 3] < XP) count += (S[j] & 7) - 2;
  }
  return count;
}

// A query answers through the trees (PARITY_TREE_ON_DEMAND, CROSS_TREES_ON_DEMAND) in
// place of the strips or cells when the lists of those under it hold more than this
// many edges.
constexpr int TREE_FROM = 64;
// The same for the segment tests, lower: a segment that crosses nothing tests every edge
// listed under it, where the trees test only the edges near it.
constexpr int SEGMENT_TREE_FROM = 16;

// The parity count through the index: the base count of the point's row in its strip,
// and the edges of the strip's own list and of the row's list that meet the ray, or the
// ordered tree when those lists are long (or there are no strips); -1 when the walk over
// every edge should answer instead (a point outside the index's window).
int parity_count_indexed(float XP, float YP) {
  const common::BoundIndex& ix = BINDEX;
  // Left or right of every edge that spans an x, above every vertex: no edge counts.
  if (!(XP > ix.PXLO && XP <= ix.PXHI) || !(YP <= ix.PYHI)) return 0;
  if (!(XP >= ix.WX0 && XP <= ix.WX1 && YP >= ix.WY0 && YP <= ix.WY1)) return -1;
  if (ix.NS == 0) {
    if (ix.SNONE == 1) return 0;
    return PARITY_TREE_ON_DEMAND(0) ? TREE_PARITY_COUNT(XP, YP) : -1;
  }
  const int s = BUCKET_OF(XP, ix.SXLO, ix.SXHI, ix.SINV, ix.NS);
  const int b0 = ix.SCELL(s);
  const int b = b0 + 1 + ROW_OF(YP, ix.SCELL(s + 1) - b0 - 1);
  const int* F = ix.SFIRST.at(0);
  const common::BoundBins& t = common::BBINS;
  const long listed = (F[b0 + 1] - F[b0]) + (F[b + 1] - F[b]) +
                      (ix.ATERMS == 1 ? t.AFIRST(s + 1) - t.AFIRST(s) : 0);
  if (listed > TREE_FROM && PARITY_TREE_ON_DEMAND(listed)) return TREE_PARITY_COUNT(XP, YP);
  const int* L = ix.SLIST.at(0);
  const float* X = bx();
  const float* Y = by();
  int count = ix.CBASE(b);
  if (ix.ATERMS == 1) count += above_terms(XP, s);
  for (int j = F[b0]; j < F[b0 + 1]; ++j) {
    const int k = L[j];
    count += parity_edge(XP, YP, X[k], Y[k], X[k + 1], Y[k + 1]);
  }
  for (int j = F[b]; j < F[b + 1]; ++j) {
    const int k = L[j];
    count += parity_edge(XP, YP, X[k], Y[k], X[k + 1], Y[k + 1]);
  }
  return count;
}

// A segment's test through the trees: its segment, whether any crossing will do, and
// the lowest crossing edge so far (INT_MAX while none) with its crossing point.
struct TreeHit {
  float x1, y1, x2, y2;
  const float* X;
  const float* Y;
  bool any;
  int best = INT_MAX;
  float hx = 0.0f, hy = 0.0f;
};

// Tests candidate k (edges at or above the best so far cannot improve on it); true, to
// stop, on a crossing when any will do.
bool tree_candidate(void* ctx, int k) {
  TreeHit& h = *static_cast<TreeHit*>(ctx);
  if (k >= h.best) return false;
  float cx = 0.0f, cy = 0.0f;
  if (!edge_crosses(h.x1, h.y1, h.x2, h.y2, h.X[k], h.Y[k], h.X[k + 1], h.Y[k + 1], cx, cy))
    return false;
  h.best = k;
  h.hx = cx;
  h.hy = cy;
  return h.any;
}

// The first crossing (with `any`, some crossing) of the segment through the trees. Only
// an edge with a point within M of the segment's box B can pass the segment-edge test: a
// crossing point lies in B, and within M of its edge. Such an edge has an end in B
// widened by M, or crosses two sides of that box; any three sides hold one of every two.
// Tree 0 gives the edges spanning a vertical side's x (min < x <= max) with heights there
// within the box's range, tree 1 those spanning a horizontal side's height with x within
// the box's range, and the index of the ends those with an end in the box; an edge
// meeting a side's line only at its end is among the last. The sides are the left, the
// right and the bottom when the left and the right lie in one leaf of tree 0 (a narrow
// box: one walk for both), else the bottom and the top (one walk for both when they lie
// in one leaf of tree 1) and the left. The two long sides come first: a test for any
// crossing mostly stops there. Every candidate is tested exactly; the lowest crossing
// wins. Returns 1 on a crossing (its point in CX, CY), else 0.
int first_hit_trees(float x1, float y1, float x2, float y2, bool any, double M, float& CX,
                    float& CY) {
  TreeHit h{x1, y1, x2, y2, bx(), by(), any};
  const double xl = std::min(x1, x2) - M, xr = std::max(x1, x2) + M;
  const double yl = std::min(y1, y2) - M, yh = std::max(y1, y2) + M;
  if (PARITY_TREE_ONE_LEAF(0, xl, xr)) {
    (void)(PARITY_TREE_BANDS(0, xl, xr, yl, yh, h.X, h.Y, tree_candidate, &h) ||
           PARITY_TREE_BAND(1, yl, xl, xr, h.Y, h.X, tree_candidate, &h) ||
           END_INDEX_BOX(xl, xr, yl, yh, tree_candidate, &h));
  } else {
    (void)(PARITY_TREE_BANDS(1, yl, yh, xl, xr, h.Y, h.X, tree_candidate, &h) ||
           PARITY_TREE_BAND(0, xl, yl, yh, h.X, h.Y, tree_candidate, &h) ||
           END_INDEX_BOX(xl, xr, yl, yh, tree_candidate, &h));
  }
  if (h.best == INT_MAX) return 0;
  CX = h.hx;
  CY = h.hy;
  return 1;
}

// Lists of at least this many edges are visited in a spread order by the tests for any
// crossing.
constexpr int SPREAD = 32;

// The step nearest n / 1.618.. from above that is prime to n (n > 1): j -> j + step
// modulo n then visits 0 .. n - 1 each once, spread evenly at every stage.
int coprime_step(int n) {
  int s = static_cast<int>(n * 0.6180339887498949);
  for (;; ++s) {
    int a = n, b = s;
    while (b != 0) {
      const int t = a % b;
      a = b;
      b = t;
    }
    if (a == 1) return s;
  }
}

// The first crossing edge, in storage order, among the edges of the cells under the
// segment's box; with `any`, the first found. Returns 1 on a crossing (its point in
// CX, CY), 0 without, and -1 when the walk over every edge should answer instead: for a
// segment with a coordinate that is not finite or a box outside the index's window, and
// for one whose box holds more candidates than there are edges.
int first_hit_indexed(float x1, float y1, float x2, float y2, bool any, float& CX,
                      float& CY) {
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)))
    return -1;
  const common::BoundIndex& ix = BINDEX;
  const float xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const float ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  if (!(xmin >= ix.WX0 && xmax <= ix.WX1 && ymin >= ix.WY0 && ymax <= ix.WY1)) return -1;
  if (ix.NCX == 0) return 0;  // no edge meets the window
  int c1, c2, r1, r2;
  CELL_RANGE(xmin, xmax, ymin, ymax, c1, c2, r1, r2);
  const int* F = ix.GFIRST.at(0);
  long cost = 0;
  for (int r = r1; r <= r2 && cost <= ix.NE; ++r) {
    const int g = r * ix.NCX;
    cost += (F[g + c2 + 1] - F[g + c1]) + (c2 - c1 + 1);
  }
  double M = 0.0;
  if (cost > SEGMENT_TREE_FROM && CROSS_TREES_ON_DEMAND(cost, M))
    return first_hit_trees(x1, y1, x2, y2, any, M, CX, CY);
  if (cost > ix.NE) return -1;
  const int* L = ix.GLIST.at(0);
  const float* X = bx();
  const float* Y = by();
  if (any) {
    // Whether any edge crosses: the order of the tests is free. A long list is visited
    // by a stride near the golden section of its length, prime to it, so that the edges
    // of any run of neighbouring numbers (where crossings of a crowd of long edges come
    // together) are met early.
    for (int r = r1; r <= r2; ++r) {
      for (int g = r * ix.NCX + c1; g <= r * ix.NCX + c2; ++g) {
        const int f = F[g], n = F[g + 1] - F[g];
        const int step = n < SPREAD ? 1 : coprime_step(n);
        for (int i = 0, j = 0; i < n; ++i) {
          const int k = L[f + j];
          j += step;
          if (j >= n) j -= n;
          if (edge_crosses(x1, y1, x2, y2, X[k], Y[k], X[k + 1], Y[k + 1], CX, CY)) return 1;
        }
      }
    }
    return 0;
  }
  int best = INT_MAX;
  float hx = 0.0f, hy = 0.0f;
  for (int r = r1; r <= r2; ++r) {
    for (int g = r * ix.NCX + c1; g <= r * ix.NCX + c2; ++g) {
      // Each cell lists its edges in increasing number: the first crossing of a cell is
      // its lowest, and an edge at or above the best so far cannot improve on it.
      for (int j = F[g]; j < F[g + 1]; ++j) {
        const int k = L[j];
        if (k >= best) break;
        float cx = 0.0f, cy = 0.0f;
        if (edge_crosses(x1, y1, x2, y2, X[k], Y[k], X[k + 1], Y[k + 1], cx, cy)) {
          best = k;
          hx = cx;
          hy = cy;
          break;
        }
      }
    }
  }
  if (best == INT_MAX) return 0;
  CX = hx;
  CY = hy;
  return 1;
}

inline bool SAME_BITS(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The first crossing of the segment with the boundary lines (with `any`, whether there
// is one): through the index when it serves, checked against the walk in debug builds.
bool boundary_hit(float x1, float y1, float x2, float y2, bool any, float& CX, float& CY) {
  const common::BoundSet& b = BOUNDSET;
  if (b.NB > 0 && INDEX_SERVES()) {
    float cx = 0.0f, cy = 0.0f;
    const int r = first_hit_indexed(x1, y1, x2, y2, any, cx, cy);
    if (r >= 0) {
      if constexpr (common::kIndexChecks) {
        float sx = 0.0f, sy = 0.0f;
        const bool s = first_hit(x1, y1, x2, y2, bx(), by(), nbp(), b.NB, sx, sy);
        if (s != (r == 1) || (s && !any && !(SAME_BITS(sx, cx) && SAME_BITS(sy, cy))))
          INDEX_FAULT("a crossing found through the index differs from the walk's");
      }
      if (r == 1) {
        CX = cx;
        CY = cy;
      }
      return r == 1;
    }
  }
  return first_hit(x1, y1, x2, y2, bx(), by(), nbp(), b.NB, CX, CY);
}

}  // namespace

void INSIDE_BOUNDARY_SCAN(float XP, float YP, int& INSIDE) {
  INSIDE = parity_count_scan(XP, YP) % 2;
}

void INSIDE_BOUNDARY(float XP, float YP, int& INSIDE) {
  if (BOUNDSET.NB > 0 && INDEX_SERVES()) {
    const int count = parity_count_indexed(XP, YP);
    if (count >= 0) {
      if constexpr (common::kIndexChecks) {
        if (count != parity_count_scan(XP, YP))
          INDEX_FAULT("the parity count through the index differs from the walk's");
      }
      INSIDE = count % 2;
      return;
    }
  }
  INSIDE_BOUNDARY_SCAN(XP, YP, INSIDE);
}

void SEGMENT_CROSSES_BOUNDARY_SCAN(float X1, float Y1, float X2, float Y2, int& ICROSS) {
  float cx = 0.0f, cy = 0.0f;
  ICROSS = first_hit(X1, Y1, X2, Y2, bx(), by(), nbp(), BOUNDSET.NB, cx, cy) ? 1 : 0;
}

void SEGMENT_CROSSES_BOUNDARY(float X1, float Y1, float X2, float Y2, int& ICROSS) {
  float cx = 0.0f, cy = 0.0f;
  ICROSS = boundary_hit(X1, Y1, X2, Y2, true, cx, cy) ? 1 : 0;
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

void SEGMENT_FIRST_HIT_SCAN(float XA, float YA, float XE, float YE, float& XH, float& YH,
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

void SEGMENT_FIRST_HIT(float XA, float YA, float XE, float YE, float& XH, float& YH,
                       const float* XL, const float* YL, const int* NPL, int NL) {
  // Only the boundary lines themselves are indexed.
  const bool boundary = XL == bx() && YL == by() && NPL == nbp() && NL == BOUNDSET.NB;
  if (!boundary) {
    SEGMENT_FIRST_HIT_SCAN(XA, YA, XE, YE, XH, YH, XL, YL, NPL, NL);
    return;
  }
  float cx = 0.0f, cy = 0.0f;
  if (NL > 0 && boundary_hit(XA, YA, XE, YE, false, cx, cy)) {
    XH = cx;
    YH = cy;
  } else {
    XH = XA;
    YH = YA;
  }
}

void BOUNDARY_CROSSING_SCAN(float XP, float YP, float& XC, float& YC) {
  const common::PlotMask& m = common::PLOTMASK;
  float cx = 0.0f, cy = 0.0f;
  if (first_hit(m.XPREV, m.YPREV, XP, YP, bx(), by(), nbp(), BOUNDSET.NB, cx, cy)) {
    XC = cx;
    YC = cy;
  } else {
    XC = XP;
    YC = YP;
  }
}

void BOUNDARY_CROSSING(float XP, float YP, float& XC, float& YC) {
  const common::PlotMask& m = common::PLOTMASK;
  float cx = 0.0f, cy = 0.0f;
  if (boundary_hit(m.XPREV, m.YPREV, XP, YP, false, cx, cy)) {
    XC = cx;
    YC = cy;
  } else {
    XC = XP;
    YC = YP;
  }
}

}  // namespace drawing
