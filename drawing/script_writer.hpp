// The pen interface and the sheet-script writer: pen calls become "LINE " and "TRACE "
// polylines of the current sheet script (common::UNITS.SCRIPT) and drawn points in
// "PLOT.DAT" (common::UNITS.PLOTDAT). State: common::SCRIPTW.
#pragma once

#include <cmath>
#include <string>

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"
#include "common/text.hpp"

namespace drawing {

// Pen codes: 3 move, 2 draw, -3 move the plot origin by (X, Y) and move there,
// 999 and -999 end codes (nothing written).
void PLOT(float X, float Y, int IPEN);
void SCRIPT_PLOT(float X, float Y, int IPEN);
// Closes the previous script (ISHEET > 1), opens SHEETNAME(ISHEET) and writes its header.
void OPEN_SHEET_OUTPUT(const common::Array1<common::Text, common::MAXSHT>& SHEETNAME, int ISHEET);

// The script's number form of v: .ddddddE+dd (11 characters, 12 with a minus sign);
// a value that is not finite is a field of eleven asterisks.
std::string script_number(float v);
// The 11-character form alone, for widths, heights and rotations: a negative value does
// not fit it and fills it with asterisks.
std::string script_number_unsigned(float v);

// Refuses (ERR_NOT_FINITE, naming the current script) a value about to be written to the
// script or "PLOT.DAT" that is not finite; `what` names it in the message.
[[noreturn]] void refuse_drawn(float v, const char* what);
inline void require_drawn(float v, const char* what) {
  if (!std::isfinite(v)) refuse_drawn(v, what);
}

}  // namespace drawing
