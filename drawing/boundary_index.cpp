// The index of the boundary edges that the boundary geometry queries go through
// (common::BINDEX), for the queries within a window.
//
// The parity test: vertical strips, each cut into rows. An edge with an end in a strip is
// listed in the strip's own bucket and tested exactly by every query in the strip. An
// edge that spans a strip passes through some of its rows, where it is listed, and lies
// wholly above the others, where it is only counted, or wholly below them, where it is
// left out; "wholly" is judged on the exact line with a margin wider than the rounding of
// the single-precision parity formula, so the count is the walk's to the unit.
//
// When the edges' ends crowd into a few places (spikes meeting at a point), no division
// into strips serves: the parity counts then go through an ordered tree of the same
// edges (drawing/parity_tree.hpp), and no strips are built.
//
// What bounds a query's cost. The strips and cells are chosen from the edges' extents and
// bounded only by their room: long edges crossing each other's buckets (a comb on a
// turned map, a star's spikes) leave long lists. A query whose lists hold more than a few
// edges therefore goes through trees instead (PARITY_TREE_ON_DEMAND,
// CROSS_TREES_ON_DEMAND), built once such queries have tested about as many edges as a
// build costs (so at most twice what the trees alone would cost). Through the trees, for
// edges that do not cross each other, a parity count costs O(log² n) plus the edges
// within rounding of the point, and a segment test O(log² n) plus the edges with a point
// within the crossing margin of the segment's box: those are the only edges the exact
// test can pass, and each one has an end in the widened box (the index of the ends) or
// crosses its left side (tree 0), its bottom or its top (tree 1). Neither bound depends on
// the outline's shape, its turn or the sheet: each sheet builds its own trees from its
// edges, in its own frame, since a shift into a sheet rounds the vertices.
//
// The segment tests: a uniform grid of cells, each listing the edges that pass within a
// margin of it, the margin wider than the rounding of a computed crossing point, so that
// every crossing found lies in a cell that lists its edge.
//
// Only edges that can matter inside the window are indexed; queries outside it walk.
// Buckets are found by a non-decreasing function of the coordinate: an edge whose range
// holds a value is listed in that value's bucket whatever the rounding, and a value in a
// lower bucket than another is the smaller. Lists are built in passes over the edges in
// increasing edge number, so that each bucket lists its edges in storage order.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "common/areas.hpp"
#include "common/map_in.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/boundary_index.hpp"
#include "drawing/end_index.hpp"
#include "drawing/parity_tree.hpp"

namespace drawing {

namespace {

constexpr double ULP = 1.0 / 16777216.0;  // the unit roundoff of single precision

// Calls f(k) for every boundary edge k (the 0-based number of its first vertex), in
// storage order.
template <class F>
void each_edge(F&& f) {
  const common::BoundSet& b = common::BOUNDSET;
  long first = 0;
  for (int l = 1; l <= b.NB; ++l) {
    const int n = std::max(b.NBP(l), 0);
    for (long k = first; k + 1 < first + n; ++k) f(static_cast<int>(k));
    first += n;
  }
}

// The edges that can matter in the window (their x-range meets it and they do not lie
// wholly below it), gathered once per build into SLIST below RELTOP, last first, when
// they fit beside the strips' entries (RELN of them from RELAT on); else (RELN -1) every
// edge is visited and tested.
int RELN = -1, RELAT = 0, RELTOP = common::MAXBE;

// The sheet's cell of the lists of BIN_BOUNDARY_SHEETS when the build left out the edges
// wholly above its window (TCOL -1 when it did not), and how many terms of the cell's
// column weigh on its row.
int TCOL = -1, TROW = 0;
long NTERM = 0;

// The trees built for the sheet's queries (drawing/parity_tree.hpp, end_index.hpp): 0
// before a query first needs them, 1 once built, -1 when they could not be. XTREE: tree
// 0 over the edges that can meet a query's ray, with the terms of the edges left out in
// order of x (TERMX, TERMW) when the lists of the sheets left some out. CTREES: tree 1
// and the index of the ends over the edges that can cross a segment of the window, with
// CMARGIN the largest crossing margin of those edges.
int XTREE = 0, CTREES = 0;
double CMARGIN = 0.0;
// The edges tested by the queries of long lists so far (beyond TREE_FROM, or
// SEGMENT_TREE_FROM for segments), parity and segments apart: a tree is built once they
// reach what building it costs (TREE_COST).
double XDEBT = 0.0, CDEBT = 0.0;

// A term's weight on row j: each of its two parts holds for the rows below its edge's.
// Packed: (t1 + 1) | (t2 + 1) << 2 | ja1 << 4 | ja2 << 12, with t1, t2 in -1 .. 1 and
// the parts holding for rows j < ja1 and j < ja2.
int pack_term(int t1, int ja1, int t2, int ja2) {
  return (t1 + 1) | (t2 + 1) << 2 | ja1 << 4 | ja2 << 12;
}
int term_weight(int w, int j) {
  const int t1 = (w & 3) - 1, t2 = (w >> 2 & 3) - 1, ja1 = w >> 4 & 255, ja2 = w >> 12 & 255;
  return (j < ja1 ? t1 : 0) + (j < ja2 ? t2 : 0);
}

// The entries the strips may use: those before the gathered edges.
long strip_room() { return RELN >= 0 ? RELAT : RELTOP; }

// Calls f(k) for every edge that can matter in the window (and maybe others), in
// storage order.
template <class F>
void each_relevant(F&& f) {
  if (RELN < 0) {
    each_edge(f);
    return;
  }
  const int* L = common::BINDEX.SLIST.at(0);
  for (int i = RELTOP - 1; i >= RELAT; --i) f(L[i]);
}

// Turns a counted list of N buckets from difference form into its starts: on entry
// F(s1 + 1) holds one more and F(s2 + 2) one less for every edge listed in buckets s1 to
// s2 (N + 2 values); on return F(b) is the first entry of bucket b, F(N) the total.
void starts_from_differences(int* F, int N) {
  for (int b = 1; b <= N; ++b) F[b] += F[b - 1];
  for (int b = 1; b <= N; ++b) F[b] += F[b - 1];
}

// After a fill that advanced each F(b) to the end of bucket b, moves the starts back.
void starts_after_fill(int* F, int N) {
  for (int b = N; b >= 1; --b) F[b] = F[b - 1];
  F[0] = 0;
}

// The height range [lo, hi] of the edge (x1, y1)-(x2, y2), x1 != x2, over x from xa to xb
// (within its x-range), held to the range of its ends.
void heights(double x1, double y1, double x2, double y2, double xa, double xb, double& lo,
             double& hi) {
  const double slope = (y2 - y1) / (x2 - x1);
  const double ya = y1 + (xa - x1) * slope, yb = y1 + (xb - x1) * slope;
  const double ymn = std::min(y1, y2), ymx = std::max(y1, y2);
  lo = std::clamp(std::min(ya, yb), ymn, ymx);
  hi = std::clamp(std::max(ya, yb), ymn, ymx);
}

// How far a crossing point computed in single precision can lie, in each coordinate,
// from the edge it was computed on.
double crossing_margin(float x1, float y1, float x2, float y2) {
  return 64.0 * ULP * (std::fabs(x1) + std::fabs(x2) + std::fabs(y1) + std::fabs(y2)) + 1.0e-30;
}

// The width of a strip, 1 / SINV, set with the strips.
double STRIPW = 0.0;
// For each strip, the rows' INV of ROW_OF (worked out as ROW_OF does, so that each
// value is ROW_OF's to the bit).
double ROWINV[common::MAXSTRIP + 1];

// The x-range of the points of strip s, widened against the rounding of the strip
// function.
void strip_bounds(int s, double& xl, double& xr) {
  const common::BoundIndex& ix = common::BINDEX;
  const double w = STRIPW;
  xl = ix.SXLO + s * w;
  xr = s == ix.NS - 1 ? ix.SXHI : ix.SXLO + (s + 1) * w;
  const double slack = 1.0e-6 * w + 1.0e-12 * (std::fabs(xl) + std::fabs(xr));
  xl -= slack;
  xr += slack;
}

// ROW_OF(y, R) for strip s of R rows, without its division.
inline int row_of(double y, int s, int R) {
  const common::BoundIndex& ix = common::BINDEX;
  return BUCKET_OF(y, ix.RYLO, ix.RYHI, ROWINV[s], R);
}

// What the strips that edge k spans do with it: at(s) gives 0 to leave it out (below
// every query of the window), 1 to count it for every row (above every query of the
// window), 2 to list it in the rows from ROW_OF(lo) to ROW_OF(hi) and count it below
// them. What does not depend on the strip is worked out once per edge.
struct Spanned {
  float x1, y1, x2, y2;
  int whole;  // 0 or 1 for every strip; -1 when judged strip by strip
  bool judged, level = false;
  double llo = 0.0, lhi = 0.0;  // a level edge's heights over every strip
  double mn, mx, slope, ymn, ymx, m;
  Spanned(const float* X, const float* Y, int k) {
    const common::BoundIndex& ix = common::BINDEX;
    x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
    whole = std::max(y1, y2) < ix.WY0 ? 0 : (std::min(y1, y2) > ix.WY1 ? 1 : -1);
    judged = whole < 0 && judged_by_height(x1, y1, x2, y2);
    if (!judged) return;
    mn = std::min(x1, x2);
    mx = std::max(x1, x2);
    slope = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
    ymn = std::min(y1, y2);
    ymx = std::max(y1, y2);
    m = parity_margin(x1, y1, x2, y2);
    // A level edge has the one height over every strip.
    if (slope == 0.0) {
      llo = y1 - m;
      lhi = y1 + m;
      whole = llo > ix.WY1 ? 1 : (lhi < ix.WY0 ? 0 : -1);
      level = true;
    }
  }
  int at(int s, double& lo, double& hi) const {
    const common::BoundIndex& ix = common::BINDEX;
    if (whole >= 0) return whole;
    if (!judged) {
      lo = -INFINITY;
      hi = INFINITY;
      return 2;
    }
    if (level) {
      lo = llo;
      hi = lhi;
      return 2;
    }
    double xl, xr;
    strip_bounds(s, xl, xr);
    // The heights over the strip's part of the edge, held to the range of its ends.
    const double xa = std::max(xl, mn), xb = std::min(xr, mx);
    const double ya = y1 + (xa - x1) * slope, yb = y1 + (xb - x1) * slope;
    lo = std::clamp(std::min(ya, yb), ymn, ymx) - m;
    hi = std::clamp(std::max(ya, yb), ymn, ymx) + m;
    if (lo > ix.WY1) return 1;
    if (hi < ix.WY0) return 0;
    return 2;
  }
};

// True when edge k can meet the vertical ray of a query of the window: it spans some x,
// its x-range meets the strips and it does not lie wholly below the window.
bool parity_relevant(const float* X, const float* Y, int k) {
  const common::BoundIndex& ix = common::BINDEX;
  const float mn = std::min(X[k], X[k + 1]), mx = std::max(X[k], X[k + 1]);
  if (!(mn < mx)) return false;
  if (!(mn < ix.SXHI && mx >= ix.SXLO)) return false;
  return !(std::max(Y[k], Y[k + 1]) < ix.WY0);
}

// The terms of the sheet's column that weigh on its row, by strip (BBINS.AFIRST, SV),
// and their weights in the rows' base counts: a term's vertex in an earlier strip lies
// left of every point of the strip, one in a later strip right of them.
void build_terms(const float* X) {
  common::BoundIndex& ix = common::BINDEX;
  common::BoundBins& t = common::BBINS;
  const int NS = ix.NS;
  int* A = t.AFIRST.at(0);
  int* S = t.SV.at(0);
  const int* TV = t.TV.at(0);
  const int* TW = t.TW.at(0);
  const int t0 = t.TFIRST(TCOL), t1 = t.TFIRST(TCOL + 1);
  for (int s = 0; s <= NS + 1; ++s) A[s] = 0;
  for (int j = t0; j < t1; ++j) {
    if (term_weight(TW[j], TROW) == 0) continue;
    ++A[BUCKET_OF(X[TV[j]], ix.SXLO, ix.SXHI, ix.SINV, NS) + 1];
  }
  for (int s = 1; s <= NS; ++s) A[s] += A[s - 1];
  for (int j = t0; j < t1; ++j) {
    const int w = term_weight(TW[j], TROW);
    if (w == 0) continue;
    S[A[BUCKET_OF(X[TV[j]], ix.SXLO, ix.SXHI, ix.SINV, NS)]++] = 8 * TV[j] + w + 2;
  }
  starts_after_fill(A, NS);
  const int* C = ix.SCELL.at(0);
  int* B = ix.CBASE.at(0);
  int base = 0;
  for (int s = 0; s < NS; ++s) {
    for (int g = C[s] + 1; g < C[s + 1]; ++g) B[g] += base;
    for (int j = A[s]; j < A[s + 1]; ++j) base += (S[j] & 7) - 2;
  }
  ix.ATERMS = 1;
}

// The edges that can meet the ray of a query of the window, kept by the first pass of
// build_strips (NRAY of them, in storage order, in BBINS.EK) with their first and last
// strips (ES1, ES2) once the strips are set; NRAY -1 when they did not fit.
long NRAY = -1;
bool RAY_STRIPS = false;

// Calls f(k, s1, s2) for every edge k that can meet the ray of a query of the window,
// strips s1 to s2, in storage order.
template <class F>
void each_ray_edge(const float* X, const float* Y, F&& f) {
  const common::BoundBins& t = common::BBINS;
  if (RAY_STRIPS) {
    const int* K = t.EK.at(0);
    const int* S1 = t.ES1.at(0);
    const int* S2 = t.ES2.at(0);
    for (long i = 0; i < NRAY; ++i) f(K[i], S1[i], S2[i]);
    return;
  }
  each_relevant([&](int k) {
    if (!parity_relevant(X, Y, k)) return;
    int s1, s2;
    STRIP_RANGE(std::min(X[k], X[k + 1]), std::max(X[k], X[k + 1]), s1, s2);
    f(k, s1, s2);
  });
}

void build_strips(const float* X, const float* Y, double gylo, double gyhi) {
  common::BoundIndex& ix = common::BINDEX;
  ix.NS = 0;
  ix.SNONE = 0;
  ix.SXLO = std::max(ix.PXLO, ix.WX0);
  ix.SXHI = std::min(ix.PXHI, ix.WX1);
  if (!(ix.SXLO < ix.SXHI)) return;  // no x of the window meets an edge's x-range inside
  ix.RYLO = std::max(gylo, ix.WY0);
  ix.RYHI = std::min(gyhi, ix.WY1);
  if (!(ix.RYLO < ix.RYHI)) ix.RYHI = ix.RYLO;
  const double W = ix.SXHI - ix.SXLO;
  const double HY = ix.RYHI - ix.RYLO;

  // Strips: as many as keep the pairs of an edge and a strip it spans to about 16 per
  // edge (and within the lists), at most a quarter of the edges and the capacity.
  long NR = 0;
  double span = 0.0;
  int* EK = common::BBINS.EK.at(0);
  RAY_STRIPS = false;
  each_relevant([&](int k) {
    if (!parity_relevant(X, Y, k)) return;
    if (NR < common::MAXBE / 2) EK[NR] = k;
    ++NR;
    const double mn = std::max<double>(std::min(X[k], X[k + 1]), ix.SXLO);
    const double mx = std::min<double>(std::max(X[k], X[k + 1]), ix.SXHI);
    span += std::max(0.0, mx - mn);
  });
  NRAY = NR <= common::MAXBE / 2 ? NR : -1;
  if (NR == 0 && NTERM == 0) {
    ix.SNONE = 1;  // no edge can meet the ray of a query of the window
    return;
  }
  // The terms of edges left out share the strips: a few per strip.
  const double cap =
      static_cast<double>(std::min<long>(common::MAXSTRIP, (NR + NTERM) / 4 + 1));
  const double budget = std::min(16.0 * static_cast<double>(NR), common::MAXBE / 4.0);
  const double want = span > 0.0 ? budget * W / span : cap;
  long NS = static_cast<long>(std::clamp(std::floor(want), 1.0, cap));
  int* C = ix.SCELL.at(0);
  int* F = ix.SFIRST.at(0);
  int* B = ix.CBASE.at(0);
  int* L = ix.SLIST.at(0);
  // Fewer strips while the pairs overflow. With the strips, per strip the pairs to be
  // listed in rows (in C) and the sum of their heights in 64ths of the rows' range (in
  // B): what the rows cost.
  long long partial = 0;
  const double to64 = HY > 0.0 ? 64.0 / HY : 0.0;
  for (;;) {
    ix.NS = static_cast<int>(NS);
    ix.SINV = static_cast<double>(NS) / W;
    STRIPW = 1.0 / ix.SINV;
    for (long s = 0; s <= NS + 1; ++s) C[s] = B[s] = 0;
    partial = 0;
    long long pairs = 0;
    auto visit = [&](int k, int s1, int s2) {
      pairs += s2 - s1 + 1;
      partial += s1 == s2 ? 1 : 2;
      if (s2 - s1 < 2 || pairs > common::MAXBE / 2) return;
      const Spanned sp(X, Y, k);
      for (int s = s1 + 1; s < s2; ++s) {
        double lo = 0.0, hi = 0.0;
        if (sp.at(s, lo, hi) != 2) continue;
        ++C[s];
        if (HY > 0.0) {
          const double a = std::max(lo, ix.RYLO), b = std::min(hi, ix.RYHI);
          B[s] += static_cast<int>(std::max(0.0, b - a) * to64 + 0.5);
        }
      }
    };
    if (NRAY >= 0) {
      int* S1 = common::BBINS.ES1.at(0);
      int* S2 = common::BBINS.ES2.at(0);
      for (long i = 0; i < NRAY; ++i) {
        const int k = EK[i];
        STRIP_RANGE(std::min(X[k], X[k + 1]), std::max(X[k], X[k + 1]), S1[i], S2[i]);
        visit(k, S1[i], S2[i]);
      }
    } else {
      each_ray_edge(X, Y, visit);
    }
    if (pairs <= common::MAXBE / 2 || NS == 1) break;
    NS = std::max(1L, NS / 2);
  }
  RAY_STRIPS = NRAY >= 0;
  const int NS_ = ix.NS;

  // Rows per strip R = max(1, n f): one per eight listed pairs at most, for the largest
  // f = 2^-j whose estimate fits about 32 entries per edge and the buckets (in F).
  double f = 0.125;
  for (int j = 0; j < 64; ++j, f *= 0.5) {
    double entries = static_cast<double>(partial), buckets = 0.0;
    for (int s = 0; s < NS_; ++s) {
      const double R = std::max(1.0, std::floor(C[s] * f));
      entries += C[s] + B[s] / 64.0 * R;
      buckets += R + 1.0;
    }
    const double room = std::min(0.5 * common::MAXBE, 32.0 * static_cast<double>(partial));
    if (entries <= room && buckets <= common::MAXBS) break;
  }
  for (int s = 0; s < NS_; ++s) F[s] = static_cast<int>(std::max(1.0, std::floor(C[s] * f)));

  // The buckets of each strip (SCELL), then the counts in difference form and the marks
  // of the base counts; fewer rows while the entries overflow.
  int NB = 0;
  for (;;) {
    C[0] = 0;
    for (int s = 0; s < NS_; ++s) C[s + 1] = C[s] + 1 + F[s];
    NB = C[NS_];
    if (NB <= common::MAXBS) {
      for (int b = 0; b <= NB + 1; ++b) F[b] = B[b] = 0;
      for (int s = 0; s < NS_; ++s) {
        const int R = C[s + 1] - C[s] - 1;
        ROWINV[s] = ix.RYHI > ix.RYLO ? static_cast<double>(R) / (ix.RYHI - ix.RYLO) : 0.0;
      }
      long long entries = 0;
      each_ray_edge(X, Y, [&](int k, int s1, int s2) {
        ++F[C[s1] + 1];
        --F[C[s1] + 2];
        ++entries;
        if (s2 != s1) {
          ++F[C[s2] + 1];
          --F[C[s2] + 2];
          ++entries;
        }
        if (s2 - s1 < 2) return;
        const Spanned sp(X, Y, k);
        for (int s = s1 + 1; s < s2; ++s) {
          double lo = 0.0, hi = 0.0;
          const int what = sp.at(s, lo, hi);
          const int R = C[s + 1] - C[s] - 1;
          // The base count of row r is held, until summed, at bucket C(s) + 1 + r: one
          // mark at the top row for an edge above them all, one at the row below the
          // lowest listed row for a listed edge.
          if (what == 1) {
            ++B[C[s] + R];
          } else if (what == 2) {
            const int r1 = row_of(lo, s, R), r2 = row_of(hi, s, R);
            ++F[C[s] + 1 + r1 + 1];
            --F[C[s] + 1 + r2 + 2];
            if (r1 > 0) ++B[C[s] + r1];
            entries += r2 - r1 + 1;
          }
        }
      });
      if (entries <= strip_room()) break;
    }
    // Halve the rows; from one row per strip on, give up: the walks answer.
    bool one = true;
    for (int s = 0; s < NS_; ++s) one = one && C[s + 1] - C[s] == 2;
    if (one) {
      ix.NS = 0;
      return;
    }
    for (int s = 0; s < NS_; ++s) F[s] = std::max(1, (C[s + 1] - C[s] - 1) / 2);
  }
  starts_from_differences(F, NB);
  for (int s = 0; s < NS_; ++s) {
    int sum = 0;
    for (int g = C[s + 1] - 1; g > C[s]; --g) {
      sum += B[g];
      B[g] = sum;
    }
  }
  each_ray_edge(X, Y, [&](int k, int s1, int s2) {
    L[F[C[s1]]++] = k;
    if (s2 != s1) L[F[C[s2]]++] = k;
    if (s2 - s1 < 2) return;
    const Spanned sp(X, Y, k);
    for (int s = s1 + 1; s < s2; ++s) {
      double lo = 0.0, hi = 0.0;
      if (sp.at(s, lo, hi) != 2) continue;
      const int R = C[s + 1] - C[s] - 1;
      const int r1 = row_of(lo, s, R), r2 = row_of(hi, s, R);
      for (int g = C[s] + 1 + r1; g <= C[s] + 1 + r2; ++g) L[F[g]++] = k;
    }
  });
  starts_after_fill(F, NB);
  if (TCOL >= 0) build_terms(X);
}

// When the ends of the edges crowd into a few places, the parity counts go through the
// ordered tree and no strips are built: true once the tree is built.
// The terms of the sheet's column that weigh on its row, in order of their vertices' x:
// TERMX(i) the x, TERMW(i) the sum of the weights of the first i. Mapped at first use.
struct TermOrder {
  float TERMX[common::MAXBTERM];
  int TERMW[common::MAXBTERM + 1];
  std::uint64_t KEY[common::MAXBTERM];
};
TermOrder* TO = nullptr;
int NTO = 0;

// Bits of a float that order as the values do (finite values).
std::uint32_t order_bits(float v) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  return u & 0x80000000u ? ~u : u | 0x80000000u;
}

// Puts the terms of the sheet in order of x; true when there are none or they are in
// order.
bool order_terms(const float* X) {
  NTO = 0;
  if (TCOL < 0) return true;
  if (TO == nullptr) {
    void* p = mmap(nullptr, sizeof(TermOrder), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    TO = new (p) TermOrder;
  }
  const common::BoundBins& t = common::BBINS;
  const int t0 = t.TFIRST(TCOL), t1 = t.TFIRST(TCOL + 1);
  common::map_in(TO->KEY, t1 - t0);
  int n = 0;
  for (int j = t0; j < t1; ++j) {
    if (term_weight(t.TW(j), TROW) == 0) continue;
    TO->KEY[n++] = static_cast<std::uint64_t>(order_bits(X[t.TV(j)])) << 32 |
                   static_cast<std::uint32_t>(j);
  }
  std::sort(TO->KEY, TO->KEY + n);
  common::map_in(TO->TERMX, n);
  common::map_in(TO->TERMW, n + 1L);
  TO->TERMW[0] = 0;
  for (int i = 0; i < n; ++i) {
    const int j = static_cast<int>(TO->KEY[i] & 0xffffffffu);
    TO->TERMX[i] = X[t.TV(j)];
    TO->TERMW[i + 1] = TO->TERMW[i] + term_weight(t.TW(j), TROW);
  }
  NTO = n;
  return true;
}

// Tree 0 over the edges that can meet the ray of a query of the window (the strips'
// edges), with the terms in order; true once built. MAXPLAIN as PARITY_TREE_BUILD's.
bool build_parity_tree(const float* X, const float* Y, double MAXPLAIN) {
  PARITY_TREE_CLEAR();
  each_relevant([&](int k) {
    if (parity_relevant(X, Y, k)) PARITY_TREE_ADD(k);
  });
  if (PARITY_TREE_BUILD(X, Y, MAXPLAIN) && order_terms(X)) return true;
  PARITY_TREE_CLEAR();
  return false;
}

bool parity_tree_first(const float* X, const float* Y) {
  common::BoundIndex& ix = common::BINDEX;
  ix.NS = 0;
  ix.SNONE = 0;
  ix.SXLO = std::max(ix.PXLO, ix.WX0);
  ix.SXHI = std::min(ix.PXHI, ix.WX1);
  if (!(ix.SXLO < ix.SXHI)) return false;
  PARITY_TREE_CLEAR();
  each_relevant([&](int k) {
    if (parity_relevant(X, Y, k)) PARITY_TREE_ADD(k);
  });
  // Edges that cross many others would leave long plain lists: the strips then.
  if (PARITY_TREE_CROWDED(X, ix.SXLO, ix.SXHI) && PARITY_TREE_BUILD(X, Y, 0.125) &&
      order_terms(X)) {
    XTREE = 1;
    return true;
  }
  PARITY_TREE_CLEAR();
  return false;
}

}  // namespace

namespace {

// True when the box of edge k meets the window: only then can it cross a segment whose
// box lies in the window.
bool cell_relevant(const float* X, const float* Y, int k) {
  const common::BoundIndex& ix = common::BINDEX;
  return std::min(X[k], X[k + 1]) <= ix.WX1 && std::max(X[k], X[k + 1]) >= ix.WX0 &&
         std::min(Y[k], Y[k + 1]) <= ix.WY1 && std::max(Y[k], Y[k + 1]) >= ix.WY0;
}

// Calls f(g) for every cell that lists edge k: every cell holding a point within the
// crossing margin of the edge. Column by column, the rows of the edge's heights over the
// column's x-range (widened by the margin and against the rounding of the columns).
template <class F>
void each_cell_of(const float* X, const float* Y, int k, F&& f) {
  const common::BoundIndex& ix = common::BINDEX;
  const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
  const double m = crossing_margin(x1, y1, x2, y2);
  const double mn = std::min(x1, x2), mx = std::max(x1, x2);
  const double ymn = std::min(y1, y2), ymx = std::max(y1, y2);
  const double w = 1.0 / ix.GINVX;
  const int c1 = BUCKET_OF(mn - m, ix.GXLO, ix.GXHI, ix.GINVX, ix.NCX);
  const int c2 = BUCKET_OF(mx + m, ix.GXLO, ix.GXHI, ix.GINVX, ix.NCX);
  const bool steep = !(mn < mx) || c1 == c2;
  for (int c = c1; c <= c2; ++c) {
    double lo = ymn, hi = ymx;
    if (!steep) {
      const double xl = ix.GXLO + c * w, xr = ix.GXLO + (c + 1) * w;
      const double slack = 1.0e-6 * w + 1.0e-12 * (std::fabs(xl) + std::fabs(xr)) + m;
      double xa = c == c1 ? mn : std::max(xl - slack, mn);
      double xb = c == c2 ? mx : std::min(xr + slack, mx);
      if (xa > xb) xa = xb = xa > mx ? mx : mn;
      heights(x1, y1, x2, y2, xa, xb, lo, hi);
    }
    const int ra = BUCKET_OF(lo - m, ix.GYLO, ix.GYHI, ix.GINVY, ix.NCY);
    const int rb = BUCKET_OF(hi + m, ix.GYLO, ix.GYHI, ix.GINVY, ix.NCY);
    for (int r = ra; r <= rb; ++r) f(r * ix.NCX + c);
  }
}

// What the first pass of build_cells finds: the edges that meet the window (NR, kept in
// BBINS.EK when they fit), their box and their total x- and y-extents. A build that
// gathered the edges finds it while gathering (READY).
struct CellEdges {
  bool READY = false;
  long NR = 0;
  double gxlo = INFINITY, gxhi = -INFINITY, gylo = INFINITY, gyhi = -INFINITY, lenx = 0.0,
         leny = 0.0;
  void add(const float* X, const float* Y, int k) {
    if (NR < common::MAXBE / 2) common::BBINS.EK(static_cast<int>(NR)) = k;
    ++NR;
    gxlo = std::min<double>(gxlo, std::min(X[k], X[k + 1]));
    gxhi = std::max<double>(gxhi, std::max(X[k], X[k + 1]));
    gylo = std::min<double>(gylo, std::min(Y[k], Y[k + 1]));
    gyhi = std::max<double>(gyhi, std::max(Y[k], Y[k + 1]));
    lenx += std::fabs(static_cast<double>(X[k + 1]) - X[k]);
    leny += std::fabs(static_cast<double>(Y[k + 1]) - Y[k]);
  }
};

void build_cells(const float* X, const float* Y, CellEdges e) {
  common::BoundIndex& ix = common::BINDEX;
  ix.NCX = ix.NCY = 0;
  // The edges that meet the window are kept (in BBINS.EK, when they fit) for the later
  // passes, with the cell of each that lists it in one cell alone (ES1, else -1).
  int* EK = common::BBINS.EK.at(0);
  int* EG = common::BBINS.ES1.at(0);
  if (!e.READY) {
    each_relevant([&](int k) {
      if (cell_relevant(X, Y, k)) e.add(X, Y, k);
    });
  }
  const long NR = e.NR;
  double gxlo = e.gxlo, gxhi = e.gxhi, gylo = e.gylo, gyhi = e.gyhi, lenx = e.lenx,
         leny = e.leny;
  if (NR == 0) return;  // no edge can cross a segment of the window
  const bool kept = NR <= common::MAXBE / 2;
  gxlo = std::max(gxlo, ix.WX0);
  gxhi = std::min(gxhi, ix.WX1);
  gylo = std::max(gylo, ix.WY0);
  gyhi = std::min(gyhi, ix.WY1);
  lenx = std::min(lenx, (gxhi - gxlo) * static_cast<double>(NR));
  leny = std::min(leny, (gyhi - gylo) * static_cast<double>(NR));

  // Cells: their sides in the ratio of the edges' total x- and y-extents, which makes
  // the most cells of a given count of entries (about the edges plus their lengths in
  // cells), within a quarter of the list; at most twice as many cells as edges.
  const double Wx = gxhi - gxlo, Wy = gyhi - gylo;
  const double NEd = static_cast<double>(NR);
  const double E = std::max(std::min(common::MAXBE / 4.0, 16.0 * NEd) - 2.0 * NEd, NEd);
  double Hx = std::max(2.0 * lenx / E, Wx / (2.0 * NEd));
  double Hy = std::max(2.0 * leny / E, Wy / (2.0 * NEd));
  const double cells = (Wx > 0.0 ? Wx / Hx : 1.0) * (Wy > 0.0 ? Wy / Hy : 1.0);
  if (cells > 2.0 * NEd) {
    const double grow = std::sqrt(cells / (2.0 * NEd));
    Hx *= grow;
    Hy *= grow;
  }
  if (!(Hx > 0.0)) Hx = Hy > 0.0 ? Hy : 1.0;
  if (!(Hy > 0.0)) Hy = Hx;
  const double cellcap = static_cast<double>(std::min<long>(common::MAXBS, 2 * NR));
  int* F = ix.GFIRST.at(0);
  int* L = ix.GLIST.at(0);
  for (;;) {
    const double ncx = Wx > 0.0 ? std::min(std::floor(Wx / Hx) + 1.0, cellcap) : 1.0;
    const double ncy = Wy > 0.0 ? std::min(std::floor(Wy / Hy) + 1.0, cellcap) : 1.0;
    if (ncx * ncy > cellcap) {
      Hx *= 1.5;
      Hy *= 1.5;
      continue;
    }
    ix.NCX = static_cast<int>(ncx);
    ix.NCY = static_cast<int>(ncy);
    ix.GXLO = gxlo;
    ix.GXHI = gxhi;
    ix.GYLO = gylo;
    ix.GYHI = gyhi;
    ix.GINVX = 1.0 / Hx;
    ix.GINVY = 1.0 / Hy;
    const int NC = ix.NCX * ix.NCY;
    common::map_in(F, NC + 2L);
    for (int g = 0; g <= NC + 1; ++g) F[g] = 0;
    long long entries = 0;
    auto count = [&](int g) {
      ++F[g + 1];
      --F[g + 2];
      ++entries;
    };
    if (kept) {
      for (long i = 0; i < NR; ++i) {
        int one = -1, n = 0;
        each_cell_of(X, Y, EK[i], [&](int g) {
          one = g;
          ++n;
          count(g);
        });
        EG[i] = n == 1 ? one : -1;
      }
    } else {
      each_relevant([&](int k) {
        if (cell_relevant(X, Y, k)) each_cell_of(X, Y, k, count);
      });
    }
    if (entries <= common::MAXBE) {
      common::map_in(L, static_cast<long>(entries));
      break;
    }
    Hx *= 2.0;
    Hy *= 2.0;
  }
  const int NC = ix.NCX * ix.NCY;
  starts_from_differences(F, NC);
  if (kept) {
    for (long i = 0; i < NR; ++i) {
      const int k = EK[i];
      if (EG[i] >= 0) {
        L[F[EG[i]]++] = k;
      } else {
        each_cell_of(X, Y, k, [&](int g) { L[F[g]++] = k; });
      }
    }
  } else {
    each_relevant([&](int k) {
      if (cell_relevant(X, Y, k)) each_cell_of(X, Y, k, [&](int g) { L[F[g]++] = k; });
    });
  }
  starts_after_fill(F, NC);
}

}  // namespace

// About what building a tree over the index's edges costs, in edge tests: a few times
// the edges times the depth of a tree over them.
double TREE_COST() {
  const double n = std::max(1, common::BINDEX.NE);
  return 8.0 * n * std::log2(n + 1.0);
}

bool PARITY_TREE_ON_DEMAND(long COST) {
  if (XTREE == 0 && COST > 0) {
    XDEBT += static_cast<double>(COST);
    if (XDEBT < TREE_COST()) return false;
  }
  if (XTREE == 0) {
    const common::BoundSet& b = common::BOUNDSET;
    XTREE = build_parity_tree(b.XB.at(1), b.YB.at(1), 0.125) ? 1 : -1;
  }
  return XTREE == 1;
}

int TREE_PARITY_COUNT(float XP, float YP) {
  const common::BoundSet& b = common::BOUNDSET;
  int count = PARITY_TREE_COUNT(XP, YP, b.XB.at(1), b.YB.at(1));
  if (NTO > 0) {
    count += TO->TERMW[std::lower_bound(TO->TERMX, TO->TERMX + NTO, XP) - TO->TERMX];
  }
  return count;
}

bool CROSS_TREES_ON_DEMAND(long COST, double& M) {
  M = CMARGIN;
  if (CTREES == 0 && COST > 0) {
    CDEBT += static_cast<double>(COST);
    if (CDEBT < TREE_COST()) return false;
  }
  if (CTREES == 0) {
    CTREES = -1;
    if (!PARITY_TREE_ON_DEMAND(0)) return false;
    const common::BoundSet& b = common::BOUNDSET;
    const float* X = b.XB.at(1);
    const float* Y = b.YB.at(1);
    PARITY_TREE_CLEAR(1);
    END_INDEX_CLEAR();
    double ax = 0.0, ay = 0.0;
    each_relevant([&](int k) {
      if (!cell_relevant(X, Y, k)) return;
      END_INDEX_ADD(k);
      if (Y[k] != Y[k + 1]) PARITY_TREE_ADD(k, 1);
      ax = std::max({ax, static_cast<double>(std::fabs(X[k])), static_cast<double>(std::fabs(X[k + 1]))});
      ay = std::max({ay, static_cast<double>(std::fabs(Y[k])), static_cast<double>(std::fabs(Y[k + 1]))});
    });
    // Tree 1 orders the edges by x over height: the coordinates swapped.
    if (END_INDEX_BUILD(X, Y) && PARITY_TREE_BUILD(Y, X, 0.125, 1)) {
      CMARGIN = 64.0 * ULP * (2.0 * ax + 2.0 * ay) + 1.0e-30;
      CTREES = std::isfinite(CMARGIN) ? 1 : -1;
    }
  }
  M = CMARGIN;
  return CTREES == 1;
}

void DROP_BOUNDARY_INDEX() { common::BINDEX.VALID = 0; }

bool BOUNDARY_INDEXED() { return INDEX_MATCHES(); }

void INDEX_BOUNDARY() { INDEX_BOUNDARY(-INFINITY, INFINITY, -INFINITY, INFINITY); }

namespace {

// The count of vertices of the lines, and whether each line's count is at least 0 (so
// that the lines hold exactly the first NV vertices).
long line_vertices(bool& whole) {
  const common::BoundSet& b = common::BOUNDSET;
  long NV = 0;
  whole = true;
  for (int l = 1; l <= b.NB; ++l) {
    whole = whole && b.NBP(l) >= 0;
    NV += std::max(b.NBP(l), 0);
  }
  return NV;
}

// True when the lists of the sheets were made for the lines as they stand (up to the
// shifts) and column COL, row ROW is one of their cells.
bool bins_fit(int COL, int ROW) {
  const common::BoundSet& b = common::BOUNDSET;
  const common::BoundBins& c = common::BBINS;
  if (c.VALID != 1 || COL < 0 || COL >= c.NX || ROW < 0 || ROW >= c.NY) return false;
  if (b.NB != c.NB || b.NBP(1) != c.NBP1 || b.NBP(b.NB) != c.NBPN) return false;
  bool whole;
  return line_vertices(whole) == c.NV && whole;
}

void build(double WX0, double WX1, double WY0, double WY1, int COL, int ROW) {
  common::BoundIndex& ix = common::BINDEX;
  const common::BoundSet& b = common::BOUNDSET;
  ix.VALID = 0;
  ix.ATERMS = 0;
  TCOL = -1;
  NTERM = 0;
  XTREE = CTREES = 0;
  XDEBT = CDEBT = 0.0;
  PARITY_TREE_CLEAR();
  PARITY_TREE_CLEAR(1);
  END_INDEX_CLEAR();
  const bool binned = bins_fit(COL, ROW);
  // A build without the lists of the sheets may be a change of the lines: drop them.
  if (!binned) common::BBINS.VALID = 0;
  if (b.NB < 1 || b.NB > common::MAXNB) return;
  if (!(WX0 <= WX1 && WY0 <= WY1)) return;
  bool whole;
  const long NV = line_vertices(whole);
  if (NV > common::MAXBV) return;
  const float* X = b.XB.at(1);
  const float* Y = b.YB.at(1);

  ix.WX0 = WX0;
  ix.WX1 = WX1;
  ix.WY0 = WY0;
  ix.WY1 = WY1;
  // The edges: their number, their box, the x-extent of those that span any x (the only
  // ones the parity rule can count) and the highest vertex; and, gathered below RELTOP
  // backwards, those that can matter in the window.
  long NE = 0, NG = 0;
  bool finite = true;
  double gylo = INFINITY, gyhi = -INFINITY, pxlo = INFINITY, pxhi = -INFINITY;
  int* G = ix.SLIST.at(0);
  RELTOP = common::MAXBE;
  CellEdges cells;
  int kx = -1, ky = -1;  // with the lists: gathered edges' first vertices nearest the axes
  auto gather = [&](int k) {
    const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
    const float mn = std::min(x1, x2), mx = std::max(x1, x2);
    if (mn <= WX1 && mx >= WX0 && std::max(y1, y2) >= WY0 && NG < common::MAXBE / 2)
      G[RELTOP - 1 - NG++] = k;
  };
  if (binned) {
    // Every vertex lies between the extremes, which the shifts have kept where they
    // were: all are finite when those are. The x-extent of the edges spanning an x can
    // only have shrunk (an edge may have become vertical), so the kept ends bound it.
    const common::BoundBins& c = common::BBINS;
    finite = std::isfinite(X[c.KXMIN]) && std::isfinite(X[c.KXMAX]) &&
             std::isfinite(Y[c.KYMIN]) && std::isfinite(Y[c.KYMAX]);
    if (finite) {
      NE = c.NE;
      gylo = Y[c.KYMIN];
      gyhi = Y[c.KYMAX];
      if (c.KPXLO >= 0) {
        pxlo = X[c.KPXLO];
        pxhi = X[c.KPXHI];
      }
      const int* L = c.LIST.at(0);
      const int cell = ROW * c.NX + COL;
      // The cells' first pass and the vertices nearest the axes go along.
      cells.READY = true;
      for (int j = c.FIRST(cell); j < c.FIRST(cell + 1); ++j) {
        const int k = L[j];
        const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
        const float mn = std::min(x1, x2), mx = std::max(x1, x2);
        if (!(mn <= WX1 && mx >= WX0 && std::max(y1, y2) >= WY0)) continue;
        if (NG >= common::MAXBE / 2) continue;
        G[RELTOP - 1 - NG++] = k;
        if (std::min(y1, y2) <= WY1) cells.add(X, Y, k);
        if (kx < 0 || std::fabs(x1) < std::fabs(X[kx])) kx = k;
        if (ky < 0 || std::fabs(y1) < std::fabs(Y[ky])) ky = k;
      }
    }
  } else {
    each_edge([&](int k) {
      const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
      if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
            std::isfinite(y2))) {
        finite = false;
        return;
      }
      ++NE;
      const float mn = std::min(x1, x2), mx = std::max(x1, x2);
      gylo = std::min<double>(gylo, std::min(y1, y2));
      gyhi = std::max<double>(gyhi, std::max(y1, y2));
      if (mn < mx) {
        pxlo = std::min<double>(pxlo, mn);
        pxhi = std::max<double>(pxhi, mx);
      }
      gather(k);
    });
  }
  // Without edges every walk is short; with a vertex that is not finite the buckets
  // would lose their order.
  if (NE == 0 || !finite) return;
  ix.NE = static_cast<int>(NE);
  ix.PXLO = pxlo;
  ix.PXHI = pxhi;
  ix.PYHI = gyhi;
  // Too many to gather: every pass visits every edge.
  RELN = NG < common::MAXBE / 2 ? static_cast<int>(NG) : -1;
  RELAT = RELTOP - static_cast<int>(NG);
  // The lists left out the edges wholly above the window: their terms count them, unless
  // every edge is visited anyway.
  if (binned && common::BBINS.ABOVE == 1 && RELN >= 0) {
    const common::BoundBins& c = common::BBINS;
    TCOL = COL;
    TROW = ROW;
    for (int j = c.TFIRST(COL); j < c.TFIRST(COL + 1); ++j) NTERM += term_weight(c.TW(j), ROW) != 0;
  }
  // Every edge is visited when too many were gathered.
  if (RELN < 0) cells = CellEdges{};
  build_cells(X, Y, cells);
  if (!parity_tree_first(X, Y)) build_strips(X, Y, gylo, gyhi);

  // The vertices that every query compares: those nearest the axes, which any shift of
  // all vertices that changes a vertex at all changes first (with column lists, those
  // nearest among the gathered edges' first vertices), and eight spread over the
  // storage, which a change of the lines' layout moves.
  int n = 0;
  if (binned) {
    kx = RELN > 0 ? kx + 1 : 1;
    ky = RELN > 0 ? ky + 1 : 1;
  } else {
    kx = ky = 1;
    for (int i = 2; i <= NV; ++i) {
      if (std::fabs(b.XB(i)) < std::fabs(b.XB(kx)) || std::isnan(b.XB(kx))) kx = i;
      if (std::fabs(b.YB(i)) < std::fabs(b.YB(ky)) || std::isnan(b.YB(ky))) ky = i;
    }
  }
  auto add = [&](int k) {
    ++n;
    ix.KS(n) = k;
    ix.XKS(n) = b.XB(k);
    ix.YKS(n) = b.YB(k);
  };
  add(kx);
  add(ky);
  while (n < common::BoundIndex::NKS) {
    const long step = common::BoundIndex::NKS - 3;
    add(static_cast<int>(1 + (NV - 1) * (n - 2) / step));
  }
  ix.NBI = b.NB;
  ix.NBP1 = b.NBP(1);
  ix.NBPN = b.NBP(b.NB);
  ix.VALID = 1;
}

}  // namespace

void INDEX_BOUNDARY(double WX0, double WX1, double WY0, double WY1) {
  build(WX0, WX1, WY0, WY1, -1, -1);
}

void INDEX_BOUNDARY(double WX0, double WX1, double WY0, double WY1, int COL, int ROW) {
  build(WX0, WX1, WY0, WY1, COL, ROW);
}

namespace {

// The first and last of the N windows LO(i) .. HI(i) (both bounds non-decreasing in i),
// widened by D, that the range mn .. mx meets; i1 > i2 when none. i1 enters as a guess
// (the answer for a nearby range) and is moved from there.
void windows_met(int N, const double* LO, const double* HI, double D, double mn, double mx,
                 int& i1, int& i2) {
  while (i1 > 0 && HI[i1 - 1] + D >= mn) --i1;
  while (i1 < N && HI[i1] + D < mn) ++i1;
  i2 = i1 - 1;
  while (i2 + 1 < N && LO[i2 + 1] - D <= mx) ++i2;
}

bool non_decreasing(int N, const double* LO, const double* HI) {
  for (int i = 0; i < N; ++i) {
    if (!(LO[i] <= HI[i])) return false;
    if (i > 0 && !(LO[i - 1] <= LO[i] && HI[i - 1] <= HI[i])) return false;
  }
  return true;
}

}  // namespace

void BIN_BOUNDARY_SHEETS(int NX, const double* XLO, const double* XHI, double CX, int NY,
                         const double* YLO, const double* YHI, double CY, int NSHIFT) {
  common::BoundBins& c = common::BBINS;
  const common::BoundSet& b = common::BOUNDSET;
  c.VALID = 0;
  if (NX < 1 || NY < 1 || NX * NY > common::MAXBCELL || NSHIFT < 0) return;
  static_assert(common::MAXBCELL < 63 && common::MAXBV <= common::MAXBE);
  if (b.NB < 1 || b.NB > common::MAXNB) return;
  if (!non_decreasing(NX, XLO, XHI) || !non_decreasing(NY, YLO, YHI)) return;
  bool whole;
  const long NV = line_vertices(whole);
  if (NV > common::MAXBV || NV < 2 || !whole) return;
  const float* X = b.XB.at(1);
  const float* Y = b.YB.at(1);
  // The extremes, and whether every vertex of an edge is finite.
  long NE = 0;
  bool finite = true;
  int kxmin = -1, kxmax = -1, kymin = -1, kymax = -1, kplo = -1, kphi = -1;
  each_edge([&](int k) {
    for (int v = k; v <= k + 1; ++v) {
      if (!(std::isfinite(X[v]) && std::isfinite(Y[v]))) finite = false;
      if (kxmin < 0 || X[v] < X[kxmin]) kxmin = v;
      if (kxmax < 0 || X[v] > X[kxmax]) kxmax = v;
      if (kymin < 0 || Y[v] < Y[kymin]) kymin = v;
      if (kymax < 0 || Y[v] > Y[kymax]) kymax = v;
    }
    ++NE;
    const int vl = X[k] < X[k + 1] ? k : k + 1, vh = X[k] < X[k + 1] ? k + 1 : k;
    if (X[vl] < X[vh]) {
      if (kplo < 0 || X[vl] < X[kplo]) kplo = vl;
      if (kphi < 0 || X[vh] > X[kphi]) kphi = vh;
    }
  });
  if (NE == 0 || !finite) return;
  // How far a vertex can have moved from its place less the shift: at most one
  // rounding of a value no larger than A + 2 C for each of up to 2 NSHIFT + 1 shifts;
  // twice that is taken.
  auto drift = [NSHIFT](double A, double C) {
    return (2.0 * NSHIFT + 2.0) * 2.0 * ULP * (A + 2.0 * std::fabs(C)) + 1.0e-30;
  };
  const double DX = drift(std::max(std::fabs(X[kxmin]), std::fabs(X[kxmax])), CX);
  const double DY = drift(std::max(std::fabs(Y[kymin]), std::fabs(Y[kymax])), CY);
  if (!std::isfinite(DX) || !std::isfinite(DY)) return;

  // Edge k goes to the cells of the columns its x-range meets and of the rows its
  // y-range meets; for the rows below it (those under row ja) it lies wholly above the
  // window. With above, those rows take it as terms of the column: +1 at the vertex of
  // its least x and -1 at that of its greatest, which count 1 for the points between, as
  // the parity rule does for an edge above the point. Two terms at a vertex shared by
  // consecutive edges of a column are one, and cancel on a run monotone in x; only the
  // vertices where some row keeps a weight are kept. Counted in one pass, filled in a
  // second, each in storage order.
  const int NC = NX * NY;
  // Cell counts in difference form along the rows: cell (i, j) at j * NX + i; those of
  // the lists without terms (rows 0 .. jb) and with them (rows ja .. jb).
  long listed[2][2 * common::MAXBCELL + 1] = {};
  long terms[common::MAXBCELL] = {}, nterms = 0;
  int pv[common::MAXBCELL], pt[common::MAXBCELL], pja[common::MAXBCELL];
  long next[common::MAXBCELL], tnext[common::MAXBCELL];
  bool fill = false;
  int above = 0;
  auto emit = [&](int i, int v, int t1, int ja1, int t2, int ja2) {
    const bool weighs = ja1 != ja2 || (ja1 > 0 && t1 + t2 != 0);
    if (!weighs) return;
    if (!fill) {
      ++terms[i];
      ++nterms;
    } else {
      c.TV(static_cast<int>(tnext[i])) = v;
      c.TW(static_cast<int>(tnext[i]++)) = pack_term(t1, ja1, t2, ja2);
    }
  };
  // The first pass keeps for each edge its columns, rows and direction (in the index's
  // cell lists, which the index is rebuilt into after): the second reads them back.
  int* KEEP = common::BINDEX.GLIST.at(0);
  common::BINDEX.VALID = 0;
  common::map_in(KEEP, NV + 1);
  auto pass = [&]() {
    for (int i = 0; i < NX; ++i) pv[i] = -1;
    int i1 = 0, ja = 0;
    const bool terms_too = !fill || above;
    each_edge([&](int k) {
      int i2, jb, tk;
      if (!fill) {
        const float x1 = X[k], x2 = X[k + 1];
        const double mn = std::min(x1, x2), mx = std::max(x1, x2);
        windows_met(NX, XLO, XHI, DX, mn, mx, i1, i2);
        if (i1 > i2) {
          KEEP[k] = -1;
          return;
        }
        const double ymn = std::min(Y[k], Y[k + 1]), ymx = std::max(Y[k], Y[k + 1]);
        // Rows 0 .. ja - 1 lie wholly below the edge.
        windows_met(NY, YLO, YHI, DY, ymn, ymx, ja, jb);
        tk = x1 <= x2 ? 1 : -1;
        KEEP[k] = i1 | i2 << 6 | ja << 12 | (jb + 1) << 18 | (tk > 0 ? 1 << 25 : 0);
      } else {
        const int e = KEEP[k];
        if (e < 0) return;
        i1 = e & 63;
        i2 = e >> 6 & 63;
        ja = e >> 12 & 63;
        jb = (e >> 18 & 127) - 1;
        tk = e >> 25 & 1 ? 1 : -1;
      }
      for (int i = i1; i <= i2; ++i) {
        if (!fill) {
          ++listed[0][i];
          --listed[0][(jb + 1) * NX + i];
          if (ja <= jb) {
            ++listed[1][ja * NX + i];
            --listed[1][(jb + 1) * NX + i];
          }
        } else {
          for (int j = above ? ja : 0; j <= jb; ++j) {
            const int cell = j * NX + i;
            c.LIST(static_cast<int>(next[cell]++)) = k;
          }
        }
        if (!terms_too) continue;
        if (pv[i] == k) {
          emit(i, k, pt[i], pja[i], tk, ja);
        } else {
          if (pv[i] >= 0) emit(i, pv[i], pt[i], pja[i], 0, 0);
          emit(i, k, tk, ja, 0, 0);
        }
        pv[i] = k + 1;
        pt[i] = -tk;
        pja[i] = ja;
      }
    });
    for (int i = 0; i < NX; ++i) {
      if (terms_too && pv[i] >= 0) emit(i, pv[i], pt[i], pja[i], 0, 0);
    }
  };
  pass();
  long total[2] = {0, 0};
  for (int m = 0; m < 2; ++m) {
    for (int cell = NX; cell < NC; ++cell) listed[m][cell] += listed[m][cell - NX];
    for (int cell = 0; cell < NC; ++cell) total[m] += listed[m][cell];
  }
  if (nterms <= common::MAXBTERM && total[1] <= common::MAXBE) {
    above = 1;
  } else if (total[0] > common::MAXBE) {
    return;
  }
  c.FIRST(0) = 0;
  for (int cell = 0; cell < NC; ++cell) {
    next[cell] = c.FIRST(cell);
    c.FIRST(cell + 1) = static_cast<int>(c.FIRST(cell) + listed[above][cell]);
  }
  c.TFIRST(0) = 0;
  for (int i = 0; i < NX; ++i) {
    tnext[i] = c.TFIRST(i);
    c.TFIRST(i + 1) = static_cast<int>(c.TFIRST(i) + (above ? terms[i] : 0));
  }
  common::map_in(c.LIST.at(0), c.FIRST(NC));
  common::map_in(c.TV.at(0), c.TFIRST(NX));
  common::map_in(c.TW.at(0), c.TFIRST(NX));
  fill = true;
  pass();
  c.NX = NX;
  c.NY = NY;
  c.ABOVE = above;
  c.NB = b.NB;
  c.NBP1 = b.NBP(1);
  c.NBPN = b.NBP(b.NB);
  c.NV = NV;
  c.NE = NE;
  c.KXMIN = kxmin;
  c.KXMAX = kxmax;
  c.KYMIN = kymin;
  c.KYMAX = kymax;
  c.KPXLO = kplo;
  c.KPXHI = kphi;
  c.VALID = 1;
}

void DROP_BOUNDARY_BINS() { common::BBINS.VALID = 0; }

bool WINDOW_EDGES(double X0, double X1, double Y0, double Y1, const int*& LIST, int& N) {
  const common::BoundIndex& ix = common::BINDEX;
  if (!INDEX_MATCHES() || RELN < 0) return false;
  if (!(ix.WX0 <= X0 && X1 <= ix.WX1 && ix.WY0 <= Y0 && Y1 <= ix.WY1)) return false;
  LIST = ix.SLIST.at(0) + RELAT;
  N = RELN;
  return true;
}

}  // namespace drawing
