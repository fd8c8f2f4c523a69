// Geometry of the boundary lines (common::BOUNDSET, drawing units of the sheet).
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

}  // namespace drawing
