// The frame of a sheet with its ticks and stroked coordinate labels, and the map title
// under the frame of the first sheet. Drawn in drawing units from the sheet's lower left
// corner, after the plot origin has been moved by the offset.
#pragma once

#include "common/text.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/sheet_layout.hpp"

namespace contour_map {

// The ticks along one side of a sheet whose edges lie at lo and hi (turned map frame):
// the multiples m x TICK for m = na + 1 to ne, the first of them d1 from the lower edge.
// Without ticks (TICK of 0 or less) ne = na.
void TICK_RANGE(float lo, float hi, float TICK, long& na, long& ne, float& d1);
// Whether the tick of value V is a longer (major) tick and whether it carries a label,
// for the major interval MAJ; with MAJ of 0 or less no tick is major.
void TICK_KIND(float V, float MAJ, bool& major, bool& labelled);

// First sheet: records 29 to 33 (tick length, label height, decimals, interval, labels).
void READ_FRAME_RECORDS(SheetState& s);
// The title, 80 characters, under the frame's left end.
void DRAW_TITLE(const common::Text& TITLE, const SheetState& s);
// The four sides with ticks and labels, from the sheet origin X0, Y0 and the shift XSH, YSH.
void DRAW_FRAME(const SheetState& s, const DriverState& d);

}  // namespace contour_map
