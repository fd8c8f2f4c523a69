// An index of the ends of many edges for the segment tests: which edges have an end in
// a box. The ends are sorted by x; above that, levels of blocks of 32, 64, 128 ... ends
// (consecutive in x) each sorted by height. A box's x-range is a run of the x-order, cut
// into at most two blocks of each level and fewer than 32 ends at its two sides: a binary
// search over height in each block finds the ends in the box, so a query costs about
// log2(ends)^2 steps plus the ends it reports (and fewer than 32 others).
//
// Storage is fixed, mapped at first use; no query allocates.
#pragma once

namespace drawing {

// Starts an index: forgets the last one. Edges are then added by the number of their
// first vertex (from 0); false once the storage is full (the index is then not built).
void END_INDEX_CLEAR();
bool END_INDEX_ADD(int k);

// Builds the index over the ends X(k), Y(k) and X(k + 1), Y(k + 1) of the edges added,
// all finite; false (no index) when the levels would not fit their storage.
bool END_INDEX_BUILD(const float* X, const float* Y);

// True while an index is built.
bool END_INDEX_READY();

// Calls VISIT(CTX, k) for every edge k with an end in X0 <= x <= X1, Y0 <= y <= Y1 (once
// for each such end); stops and returns true as soon as VISIT does.
bool END_INDEX_BOX(double X0, double X1, double Y0, double Y1, bool (*VISIT)(void*, int),
                   void* CTX);

}  // namespace drawing
