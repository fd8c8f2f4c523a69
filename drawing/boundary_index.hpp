// The buckets of the index of the boundary edges (common::BINDEX), shared by its build
// (drawing/boundary_index.cpp) and its queries (drawing/boundary_geometry.cpp), which
// must find an edge's buckets and a query's by the very same functions.
#pragma once

#include <algorithm>
#include <cmath>

#include "common/areas.hpp"

namespace drawing {

// Bucket of v along an axis split evenly from LO (bucket 0) to HI (bucket N - 1), with
// INV buckets to the unit. Non-decreasing in v, rounding included, which is all that
// makes an edge whose range holds v be listed in v's bucket; a value at or beyond either
// end goes to the end bucket, and a value that is not a number to bucket 0.
inline int BUCKET_OF(double v, double LO, double HI, double INV, int N) {
  if (!(v > LO)) return 0;
  if (v >= HI) return N - 1;
  const double q = (v - LO) * INV;
  return q < static_cast<double>(N - 1) ? static_cast<int>(q) : N - 1;
}

// The strips s1 .. s2 of the x-range from mn to mx.
inline void STRIP_RANGE(float mn, float mx, int& s1, int& s2) {
  const common::BoundIndex& ix = common::BINDEX;
  s1 = BUCKET_OF(mn, ix.SXLO, ix.SXHI, ix.SINV, ix.NS);
  s2 = BUCKET_OF(mx, ix.SXLO, ix.SXHI, ix.SINV, ix.NS);
}

// The row of y among the R rows of a strip.
inline int ROW_OF(double y, int R) {
  const common::BoundIndex& ix = common::BINDEX;
  const double inv = ix.RYHI > ix.RYLO ? static_cast<double>(R) / (ix.RYHI - ix.RYLO) : 0.0;
  return BUCKET_OF(y, ix.RYLO, ix.RYHI, inv, R);
}

// The cells, columns c1 .. c2 and rows r1 .. r2, of a box.
inline void CELL_RANGE(float xmin, float xmax, float ymin, float ymax, int& c1, int& c2,
                       int& r1, int& r2) {
  const common::BoundIndex& ix = common::BINDEX;
  c1 = BUCKET_OF(xmin, ix.GXLO, ix.GXHI, ix.GINVX, ix.NCX);
  c2 = BUCKET_OF(xmax, ix.GXLO, ix.GXHI, ix.GINVX, ix.NCX);
  r1 = BUCKET_OF(ymin, ix.GYLO, ix.GYHI, ix.GINVY, ix.NCY);
  r2 = BUCKET_OF(ymax, ix.GYLO, ix.GYHI, ix.GINVY, ix.NCY);
}

// How far the parity formula in single precision can land from the exact height of an
// edge's line, for a point within the edge's x-range: some units of roundoff of the ends'
// heights, and an absolute part for results that underflow.
inline double parity_margin(float x1, float y1, float x2, float y2) {
  constexpr double ULP = 1.0 / 16777216.0;  // the unit roundoff of single precision
  return 64.0 * ULP * (std::fabs(y1) + std::fabs(y2)) +
         1.0e-40 * (1.0 + std::fabs(x1) + std::fabs(x2)) + 1.0e-40;
}

// True when the parity formula for the edge stays far from overflow and underflow, so
// that its result lies within parity_margin of the exact height: coordinates and slope
// at most 1e30 in magnitude.
inline bool judged_by_height(float x1, float y1, float x2, float y2) {
  constexpr double BIG = 1.0e30;
  const double ax = std::max(std::fabs(x1), std::fabs(x2));
  const double ay = std::max(std::fabs(y1), std::fabs(y2));
  if (!(ax <= BIG && ay <= BIG)) return false;
  const double slope = std::fabs((static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
  return slope <= BIG;
}

// Equal values, or both not a number.
inline bool SAME_VALUE(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// True when an index is built and the lines show it no change: the same NB, NBP(1) and
// NBP(NB), and the checked vertices where they were.
inline bool INDEX_MATCHES() {
  const common::BoundIndex& ix = common::BINDEX;
  const common::BoundSet& b = common::BOUNDSET;
  if (ix.VALID != 1 || b.NB != ix.NBI || b.NBP(1) != ix.NBP1 || b.NBP(b.NB) != ix.NBPN)
    return false;
  for (int n = 1; n <= common::BoundIndex::NKS; ++n) {
    if (!SAME_VALUE(b.XB(ix.KS(n)), ix.XKS(n)) || !SAME_VALUE(b.YB(ix.KS(n)), ix.YKS(n)))
      return false;
  }
  return true;
}

// The trees of the index, built when the queries need them: a query whose bucket of the
// strips or whose cells list more than a few edges offers its count of edges (COST); once
// such counts add up to about what a tree costs to build, the tree is built, and from
// then on those queries go through it. So the edges tested in long lists before the build
// cost no more than the build. COST 0 asks for the tree at once.
//
// Tree 0 of the parity test over the strips' edges (drawing/parity_tree.hpp); true when
// built. TREE_PARITY_COUNT then gives the parity count of a point of the window through
// it, the edges left out for lying wholly above the window included.
bool PARITY_TREE_ON_DEMAND(long COST);
int TREE_PARITY_COUNT(float XP, float YP);

// Tree 0, tree 1 (x over height) and the index of the ends (drawing/end_index.hpp) over
// the edges that can cross a segment of the window; true when built, with M the crossing
// margin of every such edge: a computed crossing point lies within M, in each coordinate,
// of a point of its edge.
bool CROSS_TREES_ON_DEMAND(long COST, double& M);

}  // namespace drawing
