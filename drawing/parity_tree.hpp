// An ordered index for the parity count of a point against many long boundary edges
// that crowd together (spikes meeting in a small area, where any grid of buckets lists
// hundreds of edges per bucket).
//
// A segment tree over x: its leaves are the intervals between consecutive distinct
// x-values of the edges' ends, taken half-open like the parity rule, so that an edge
// either spans a leaf or misses it. Each edge is kept in the O(log n) nodes whose x-range
// it spans and whose parent's it does not; a point's count is the sum over the nodes on
// the way from the root to its leaf. Within a node, edges that do not cross inside its
// x-range are ordered by height: a point is placed among them by a binary search
// started where the node's last search ended (drawing/search_from.hpp: at most about
// twice a plain one, and short for a neighbour of the last point), and only the edges
// whose heights lie within a band round the point (wider than every rounding of the
// parity formula) are tested exactly. Edges that cross the ordered ones, or whose
// values are too large to be judged by height, are tested exactly by every query of
// their nodes. The counts are those of the walk over every edge, to the unit.
//
// The same tree serves the segment tests: the edges spanning a vertical line x = C whose
// heights there lie in a range are a run of each ordered list on the way to C's leaf
// (PARITY_TREE_BAND). A second tree (t = 1), built with the coordinates swapped, does the
// same for horizontal lines.
//
// Storage is fixed; no query allocates.
#pragma once

#include <algorithm>

namespace drawing {

// The parity rule for one edge: 1 when the edge B1-B2 meets the vertical ray from
// (XP, YP) upwards, the point included.
inline int parity_edge(float XP, float YP, float bx1, float by1, float bx2, float by2) {
  // x-range taken half-open: a vertical edge never counts.
  if (!(std::min(bx1, bx2) < XP && XP <= std::max(bx1, bx2))) return 0;
  if (by1 < YP && by2 < YP) return 0;
  if (by1 > YP && by2 > YP) return 1;
  return by1 + (XP - bx1) * ((by2 - by1) / (bx2 - bx1)) >= YP ? 1 : 0;
}

// Starts a tree: forgets the last one. Edges are then added by the number of their first
// vertex (from 0) in X and Y; false once the tree's storage is full (the tree is then
// not built).
// t: the tree (0, or 1 for the second).
void PARITY_TREE_CLEAR(int t = 0);
bool PARITY_TREE_ADD(int k, int t = 0);

// True when the ends of the edges added crowd into a few places of the x-range LO .. HI,
// so that any division of it into strips of about four ends each would leave a query
// testing many ends (on average over queries placed like the ends).
bool PARITY_TREE_CROWDED(const float* X, double LO, double HI);

// Builds the tree over the edges added, whose vertices are X(k), Y(k) and X(k + 1),
// Y(k + 1), all finite; false (no tree) when it would not fit its storage, or when more
// than the share MAXPLAIN of the entries of its top levels cross others too much to be
// kept in order (such entries are tested by every query below them). The deeper nodes
// are ordered when a query first reaches them.
bool PARITY_TREE_BUILD(const float* X, const float* Y, double MAXPLAIN = 1.0, int t = 0);

// True while a tree is built.
bool PARITY_TREE_READY(int t = 0);

// The sum of parity_edge over the tree's edges for the point, with the vertices as they
// were at the build.
int PARITY_TREE_COUNT(float XP, float YP, const float* X, const float* Y);

// Calls VISIT(CTX, k) for every edge k of tree t (built, with the same X and Y) whose
// x-range holds C (half-open, as the parity rule takes it: min < C <= max) and whose
// exact height at C lies from LO to HI, and for some others (those whose height there
// lies within a few units of rounding of that range, and those not kept in order), maybe
// more than once; stops and returns true as soon as VISIT does.
bool PARITY_TREE_BAND(int t, double C, double LO, double HI, const float* X, const float* Y,
                      bool (*VISIT)(void*, int), void* CTX);

// PARITY_TREE_BAND for both lines x = C1 and x = C2 (C1 < C2), and for some edges that
// cross the box between them, C1 .. C2 by LO .. HI: in one walk when the two lines lie
// in the same leaf (PARITY_TREE_ONE_LEAF), which then costs about what one line costs.
bool PARITY_TREE_BANDS(int t, double C1, double C2, double LO, double HI, const float* X,
                       const float* Y, bool (*VISIT)(void*, int), void* CTX);
bool PARITY_TREE_ONE_LEAF(int t, double C1, double C2);

}  // namespace drawing
