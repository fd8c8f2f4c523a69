// The sheet phase of the contour-map driver: the layout, then every sheet in turn, rows
// from the bottom and sheets from the left within a row.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/text.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/sheet_layout.hpp"

namespace contour_map {

// Everything shifted by the sheet origin (X0, Y0): points, boundary vertices (in drawing
// units) and fault vertices, with the fault vertices of the sheet in drawing units; the
// points are indexed again for the surface evaluation.
void SHIFT_INTO_SHEET(int NP, const DriverState& d);
// The shift undone, in the same single precision, and the points indexed again. With
// `defer`, the boundary vertices are shifted back by the next SHIFT_INTO_SHEET instead, in
// the same pass as their shift into that sheet (each vertex sees the same two additions);
// the sheet loop defers for every sheet but the last, and nothing reads the boundary
// between the two.
void SHIFT_BACK(int NP, const DriverState& d, bool defer = false);
// The surface at every node of the sheet grid; a value that is not finite is refused.
void EVALUATE_GRID(common::GridView<float>& S, const SheetState& s);
// Layout and all sheets.
void DRAW_SHEETS(int NP, common::GridView<float>& S, const common::View1<std::int32_t>& IDP,
                 int& N4, const common::Text& TITLE, const DriverState& d);

}  // namespace contour_map
