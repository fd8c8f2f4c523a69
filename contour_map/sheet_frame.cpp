// The sheet frame: four sides drawn bottom, top, left, right, each in pieces from tick to
// tick, with outward ticks at the multiples of the tick interval in the turned map frame,
// twice as long at every NLAB-th multiple, where the value is written in stroked digits.
// The title goes under the first sheet's frame as a script text.
#include "contour_map/sheet_frame.hpp"

#include <cmath>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "drawing/fault_gap.hpp"
#include "drawing/text_numbers.hpp"

namespace contour_map {

using namespace common;

void TICK_RANGE(float lo, float hi, float TICK, long& na, long& ne, float& d1) {
  if (!(TICK > 0.0f)) {
    na = ne = 0;
    d1 = 0.0f;
    return;
  }
  // Truncation toward zero, one lower for a negative edge: a corner at a positive
  // multiple gets its tick at the upper or right edge, at a negative one at the lower or
  // left edge.
  na = INT(lo / TICK, "tick count");
  if (lo < 0.0f) --na;
  ne = INT(hi / TICK, "tick count");
  if (hi < 0.0f) --ne;
  if (ne < na) ne = na;
  if (kFuzzWorkLimits && ne - na > FUZZ_TICKS) ne = na + FUZZ_TICKS;
  d1 = static_cast<float>(na + 1) * TICK - lo;
}

void TICK_KIND(float V, float MAJ, bool& major, bool& labelled) {
  major = labelled = false;
  if (!(MAJ > 0.0f)) return;
  const float q = std::fabs(V / MAJ);
  const float r = std::fabs(q - static_cast<float>(INT(q + 0.001f, "tick value")));
  major = r < 0.01f;
  labelled = r < 0.00001f;
}

void READ_FRAME_RECORDS(SheetState& s) {
  READ(UNITS.PAR, s.HTX);
  READ(UNITS.PAR, s.HTT);
  READ(UNITS.PAR, s.NDEC);
  READ(UNITS.PAR, s.TICK);
  READ(UNITS.PAR, s.NLAB);
  // Without a positive label count no tick is major.
  s.MAJ = s.NLAB > 0 ? static_cast<float>(s.NLAB) * s.TICK : 0.0f;
}

void DRAW_TITLE(const Text& TITLE, const SheetState& s) {
  drawing::PUT_TEXT(0.0f, -(1.5f * (s.THT + s.HTT) + 3.0f * s.HTX), s.THT, TITLE.view(), 0.0f,
                    80);
}

namespace {

// One side of the frame: along runs from the side's start, across is the coordinate
// across it; `vertical` sides have x = across and y = along.
struct Side {
  bool vertical;
  float fixed;  // the side's coordinate across
  float sign;   // outward
  float length;
  float ANG;    // label angle, radians
  float lo, hi; // the side's edges in the turned map frame
};

void pen(const Side& side, float along, float across, int IPEN) {
  if (side.vertical) {
    drawing::PLOT_FAULT_GAP(across, along, IPEN);
  } else {
    drawing::PLOT_FAULT_GAP(along, across, IPEN);
  }
}

void draw_side(const Side& side, const SheetState& s) {
  const float SCALE = SCALEA.SCALE;
  float DLAST = 0.0f;
  pen(side, 0.0f, side.fixed, 3);
  long na = 0, ne = 0;
  float d1 = 0.0f;
  TICK_RANGE(side.lo, side.hi, s.TICK, na, ne, d1);
  const float label_across = side.fixed + side.sign * (2.5f * s.HTX + 0.5f * s.HTT);
  for (long k = 0; k <= ne - na - 1; ++k) {
    const float dk = static_cast<float>(k) * s.TICK + d1;
    const float p = SCALE * dk;
    const float V = dk + side.lo;
    pen(side, p, side.fixed, 2);
    pen(side, p, side.fixed + side.sign * s.HTX, 2);
    bool major = false, labelled = false;
    TICK_KIND(V, s.MAJ, major, labelled);
    if (major) pen(side, p, side.fixed + side.sign * 2.0f * s.HTX, 2);
    if (labelled) {
      if (side.vertical) {
        drawing::DRAW_NUMBER(V, s.HTT, label_across, p, s.NDEC, side.ANG, DLAST, p);
      } else {
        drawing::DRAW_NUMBER(V, s.HTT, p, label_across, s.NDEC, side.ANG, DLAST, p);
      }
    }
    pen(side, p, side.fixed, 3);
  }
  pen(side, side.length, side.fixed, 2);
}

}  // namespace

void DRAW_FRAME(const SheetState& s, const DriverState& d) {
  const float SCALE = SCALEA.SCALE;
  const float XW = SCALE * s.WXS;
  const float YW = SCALE * s.WYS;
  const float xlo = ORIGIN.X0 + d.XSH;
  const float ylo = ORIGIN.Y0 + d.YSH;
  const float xhi = xlo + s.WXS;
  const float yhi = ylo + s.WYS;
  const float ANGV = 1.570797f;
  const Side sides[4] = {
      {false, 0.0f, -1.0f, XW, 0.0f, xlo, xhi},
      {false, YW, 1.0f, XW, 0.0f, xlo, xhi},
      {true, 0.0f, -1.0f, YW, ANGV, ylo, yhi},
      {true, XW, 1.0f, YW, ANGV, ylo, yhi},
  };
  drawing::PLOT_FAULT_GAP(0.0f, 0.0f, 3);
  for (const Side& side : sides) draw_side(side, s);
  drawing::PLOT_FAULT_GAP(0.0f, 0.0f, 3);
}

}  // namespace contour_map
