// What a sheet carries inside its frame: the posted points, the boundary cell flags and
// the boundary lines clipped to the sheet, the contours and the faults clipped to the
// sheet. Everything is in drawing units of the sheet frame, relative to the plot origin.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/sheet_layout.hpp"

namespace contour_map {

// First sheet: record 34 and, when the points are posted, records 35 and 36.
void READ_POINT_RECORDS(SheetState& s);
// Keeps the points' working-frame places before the first sheet shifts them; on a turned
// map also how far the turn in single precision may have put each of them, and each line
// of the map's frame, off its exact place.
void KEEP_POINT_PLACES(int NP, const DriverState& d, const SheetState& s);
// Whether the frame of sheet I of N along one axis holds the working-frame coordinate V,
// to within 0.001 and the rounding of the frame's bounds, and SLO more at the lower bound
// and SHI more at the upper one. The frame runs from MAP0 + (I - 1) x WS to
// MAP0 + I x WS, the last one on to the map's end MAP0 + WT at least, and takes in the
// frame as drawn from the sheet's origin O0 over WS.
bool FRAME_HOLDS(float V, float MAP0, float WS, float WT, int I, int N, float O0, double SLO,
                 double SHI);
// The points of the sheet as decagons, with their identifiers when asked: a point is
// posted when it lies within 0.001 of the drawn frame in the sheet's shifted coordinates,
// or when the sheet's frame holds its working-frame place (FRAME_HOLDS), on a turned map
// to within the turn's error of the point and of the frame's lines besides.
void POST_POINTS(int NP, const common::View1<std::int32_t>& IDP, const SheetState& s);

// The flags of the sheet's cells and one more row and column: 1 inside the boundary
// region, -1 outside, 0 cut by a boundary line.
void FLAG_BOUNDARY_CELLS(const SheetState& s);

// Where the segment P1 P2 meets the border of the sheet [0, XW] x [0, YW]: the first
// two crossings found on the left, right, top and bottom border lines (a corner counts
// once); T12, when given, receives their parameters along P1 P2.
void SHEET_CROSSINGS(float x1, float y1, float x2, float y2, float XW, float YW, int& NC,
                     float& cx1, float& cy1, float& cx2, float& cy2, float* T12 = nullptr);
// The pen calls of one boundary segment from the previous vertex to (x2, y2).
void BOUNDARY_SEGMENT(float x1, float y1, float x2, float y2, float XW, float YW);
// The boundary lines, clipped to the sheet segment by segment.
void DRAW_BOUNDARY_LINES(const SheetState& s);

// Sub-cells of a grid cell along one axis for the data-unit step D.
int SUBCELLS(float D, float SCALE, float SUBDEN);
// The contours of the sheet grid.
void DRAW_CONTOURS(common::GridView<float>& S, const SheetState& s, const DriverState& d);

// Clips the fault segment P1 P2 to the sheet; `skip` when nothing of it is on the sheet.
void CLIP_FAULT_SEGMENT(float& x1, float& y1, float& x2, float& y2, float XW, float YW,
                        bool& skip);
// Steps in which a fault segment of length L (drawing units) is handed to the masking.
int FAULT_STEPS(float L);
// The faults, clipped to the sheet; masked to the boundary region when `masked`.
void DRAW_FAULTS(const SheetState& s, bool masked);

}  // namespace contour_map
