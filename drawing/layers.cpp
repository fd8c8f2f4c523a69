// Layers, colours and the colour table of the sheet scripts. Every sheet defines the
// four drawing layers and switches them off; the driver then selects layers by kind.
// Pens (a colour number and a trace width) come from the colour table of the parameter
// file, read once on the first sheet; contours take theirs from their level. With the
// table switched off no colour record is ever written and every polyline stays a line.
#include "drawing/layers.hpp"

#include <cmath>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "drawing/script_writer.hpp"

namespace drawing {

namespace {

constexpr const char* kLayerNames[] = {"CONTO ", "FAULT ", "POINT ", "BOUND "};

// v right-justified in `width` columns, or `width` asterisks when it does not fit.
std::string int_field(int v, int width) {
  std::string digits = std::to_string(v);
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// The index-contour test: LEVEL is a whole multiple of CINTX within 0.001 of the
// quotient, truncated toward zero (so the tolerance lies on the far side from 0).
bool index_level(float LEVEL, float CINTX) {
  double q = double(LEVEL) / double(CINTX);
  if (std::isnan(q)) return LEVEL == 0.0f && CINTX == 0.0f;  // 0 / 0: level 0 is an index
  if (!(q > -2147483649.0 && q < 2147483648.0)) return false;  // no 32-bit quotient
  int k = static_cast<int>(q);
  return !(std::fabs(q - double(k)) > double(0.001f));
}

// One pen record of the colour table. A colour record holds at most 5 columns, so a
// colour from -99 to 99999 fits it; a trace width is written in the unsigned number
// form, which no negative width fits. A pen that would come out as asterisks, which a
// drawing program stops at, is refused as malformed where it is read.
void READ_PEN(int& ICOL, int& IWID, const char* pen) {
  common::TextFile& par = common::UNITS.PAR;
  common::READ(par, ICOL, IWID);
  if (ICOL < -99 || ICOL > 99999) {
    throw common::Failure(common::ERR_VALUE,
                          "colour " + std::to_string(ICOL) + " of the " + pen +
                              " does not fit a colour record (-99 to 99999)",
                          par.name(), par.record());
  }
  if (IWID < 0) {
    throw common::Failure(common::ERR_VALUE,
                          "trace width " + std::to_string(IWID) + " of the " + pen +
                              " is below 0 and does not fit a trace record",
                          par.name(), par.record());
  }
}

}  // namespace

void DEFINE_LAYERS() {
  common::TextFile& scr = common::UNITS.SCRIPT;
  for (const char* option : {"N", "OF"}) {
    for (const char* name : kLayerNames) {
      scr.write_record("LAYER");
      scr.write_record(option);
      scr.write_record(name);
    }
  }
}

void SET_LAYER(int KIND) {
  if (KIND < 0 || KIND > 4) return;
  common::TextFile& scr = common::UNITS.SCRIPT;
  scr.write_record("LAYER");
  scr.write_record("S");
  scr.write_record(KIND == 0 ? "0 " : kLayerNames[KIND - 1]);
}

void SET_COLOR(int ICOL, int IWID) {
  common::ScriptWriter& w = common::SCRIPTW;
  w.IWIDTH = IWID;
  w.WIDTH = static_cast<float>(double(IWID) / 100.0);
  if (w.LASTPEN == 2) {
    // Ends the open polyline as a move to its last point does: the closing record, the
    // pen up, and the next polyline starts where this one ended.
    common::UNITS.SCRIPT.write_record(script_number(w.XLAST) + "," + script_number(w.YLAST) +
                                      " ");
    w.LASTPEN = 3;
    w.XSTART = w.XLAST;
    w.YSTART = w.YLAST;
  }
  int width = ICOL < 10 ? 3 : ICOL < 100 ? 4 : 5;
  common::UNITS.SCRIPT.write_record("COLOR " + int_field(ICOL, width));
}

void SELECT_PEN(int KIND, float LEVEL) {
  common::ColourTable& t = common::COLTAB;
  if (KIND == 0) {
    common::TextFile& par = common::UNITS.PAR;
    common::READ(par, t.USECOL);
    if (t.USECOL != 1) return;
    READ_PEN(t.ICOLD, t.IWIDD, "normal pen");
    READ_PEN(t.ICOLZ, t.IWIDZ, "zero-contour pen");
    READ_PEN(t.ICOLP, t.IWIDP, "positive-contour pen");
    READ_PEN(t.ICOLM, t.IWIDM, "negative-contour pen");
    common::READ(par, t.CINTX);
    READ_PEN(t.ICOLI, t.IWIDI, "index-contour pen");
    SET_COLOR(t.ICOLD, t.IWIDD);
    READ_PEN(t.ICOLB, t.IWIDB, "boundary pen");
    READ_PEN(t.ICOLF, t.IWIDF, "fault pen");
    return;
  }
  if (t.USECOL != 1) return;
  switch (KIND) {
    case 1: {
      // Every test that holds writes its pen; the last one written is the contour's.
      if (LEVEL <= -0.00001f) SET_COLOR(t.ICOLM, t.IWIDM);
      if (LEVEL >= 0.00001f) SET_COLOR(t.ICOLP, t.IWIDP);
      if (index_level(LEVEL, t.CINTX)) SET_COLOR(t.ICOLI, t.IWIDI);
      if (std::fabs(LEVEL) < 0.00001f) SET_COLOR(t.ICOLZ, t.IWIDZ);
      break;
    }
    case 2: SET_COLOR(t.ICOLD, t.IWIDD); break;
    case 3: SET_COLOR(t.ICOLB, t.IWIDB); break;
    case 4: SET_COLOR(t.ICOLF, t.IWIDF); break;
    default: break;
  }
}

}  // namespace drawing
