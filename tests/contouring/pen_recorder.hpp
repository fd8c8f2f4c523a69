// A stand-in for the drawing routines that the contour tracing calls: every
// PLOT_MASKED and SELECT_PEN call is recorded in order, with the fault-gap switch and
// the level of the line as they stood at the call.
#pragma once

#include <vector>

namespace contouring_test {

struct PenCall {
  bool select = false;  // SELECT_PEN(kind, level) rather than PLOT_MASKED(x, y, pen)
  float x = 0, y = 0;   // the point, or (level, 0) for SELECT_PEN
  int code = 0;         // pen code, or the kind for SELECT_PEN
  int igappen = 0;      // FAULTGAP.IGAPPEN at the call
  float wlevel = 0;     // FAULTGAP.WLEVEL at the call
};

extern std::vector<PenCall> CALLS;

}  // namespace contouring_test
