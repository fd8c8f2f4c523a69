// Geometry of the boundary lines (common::BOUNDSET, drawing units of the sheet).
//
// INSIDE_BOUNDARY, SEGMENT_CROSSES_BOUNDARY, BOUNDARY_CROSSING and SEGMENT_FIRST_HIT on
// the boundary lines visit only the edges that an index of the boundary edges names as
// candidates, and run the same edge tests on them as the walks over every edge (the
// *_SCAN routines): the answers are the same to the last bit.
//
// What callers must do: call INDEX_BOUNDARY() after any change of XB, YB, NBP or NB that
// is to be followed by many queries (the sheet loop does so after each shift into a
// sheet's frame), and DROP_BOUNDARY_INDEX() after any other change. Until the first
// INDEX_BOUNDARY, after DROP_BOUNDARY_INDEX and after a reset of the areas the routines
// walk every edge (right, only slower). Changing the lines without either call is a
// fault of the caller: every query compares NB, two vertex counts and a few vertices with
// the build; debug builds also check every indexed answer against the walk, and stop
// with a message on any difference; other builds go back to the walks once they find a
// change.
#pragma once

namespace drawing {

void INSIDE_BOUNDARY(float XP, float YP, int& INSIDE);
void SEGMENT_CROSSES_BOUNDARY(float X1, float Y1, float X2, float Y2, int& ICROSS);
void INTERSECT_PARAM(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                     float Y4, float& TPARAM);
// XL, YL, NPL: 1-based arrays (element 1 at index 0 of the pointer).
void SEGMENT_FIRST_HIT(float XA, float YA, float XE, float YE, float& XH, float& YH,
                       const float* XL, const float* YL, const int* NPL, int NL);
void BOUNDARY_CROSSING(float XP, float YP, float& XC, float& YC);

// Builds the index of the boundary edges from BOUNDSET as it stands: a pass over the
// vertices and a few over the edges that can matter, storage fixed (common::BINDEX). No
// index is built without edges, or when a vertex of an edge is not finite; the routines
// then walk every edge.
void INDEX_BOUNDARY();

// The same for the queries within the window WX0 <= x <= WX1, WY0 <= y <= WY1 (a point,
// or a segment's box) alone: only the edges that can matter there are indexed, and the
// queries outside it walk every edge. The sheet loop gives each sheet's area and a margin.
void INDEX_BOUNDARY(double WX0, double WX1, double WY0, double WY1);

// For a grid of windows that differ only by a shift of the lines (the sheets of a map):
// lists once, for each cell of the NX x-ranges XLO(i) .. XHI(i) and NY y-ranges YLO(j) ..
// YHI(j) (those windows in the lines' present frame, each bound non-decreasing), the
// edges that can matter there. CX and CY bound the shifts along x and y, NSHIFT the
// number of shifts and shifts back the lines will see. Edges lying wholly above a
// window are, where room allows, not listed but counted through terms of their column.
// Until a build without them, or a change of the layout of the lines, each
// INDEX_BOUNDARY(..., COL, ROW) of a window visits only that cell's edges, given that
// the lines have only been shifted since (every vertex by the same value). Nothing is
// listed when the lists would not fit. Drops the index (its lists serve as scratch).
void BIN_BOUNDARY_SHEETS(int NX, const double* XLO, const double* XHI, double CX, int NY,
                         const double* YLO, const double* YHI, double CY, int NSHIFT);
void INDEX_BOUNDARY(double WX0, double WX1, double WY0, double WY1, int COL, int ROW);
void DROP_BOUNDARY_BINS();

// When the index stands and gathered the edges that can matter in its window, and that
// window holds the box X0 .. X1, Y0 .. Y1: true, with LIST(0) .. LIST(N - 1) numbering
// (from 0, by first vertex) every edge whose x-range meets X0 .. X1 and whose y-range
// meets Y0 .. Y1, and maybe others, each once.
bool WINDOW_EDGES(double X0, double X1, double Y0, double Y1, const int*& LIST, int& N);

// Forgets the index: the routines walk every edge until the next INDEX_BOUNDARY.
void DROP_BOUNDARY_INDEX();

// True while an index is built and no change of the lines has been found.
bool BOUNDARY_INDEXED();

// The same routines by a walk over every edge, index or not: what they fall back on, and
// their reference.
void INSIDE_BOUNDARY_SCAN(float XP, float YP, int& INSIDE);
void SEGMENT_CROSSES_BOUNDARY_SCAN(float X1, float Y1, float X2, float Y2, int& ICROSS);
void SEGMENT_FIRST_HIT_SCAN(float XA, float YA, float XE, float YE, float& XH, float& YH,
                            const float* XL, const float* YL, const int* NPL, int NL);
void BOUNDARY_CROSSING_SCAN(float XP, float YP, float& XC, float& YC);

}  // namespace drawing
